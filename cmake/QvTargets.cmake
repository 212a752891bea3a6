# How the project's targets are declared: the subsystem libraries, their
# GoogleTest suites and the Python test scripts.

# A subsystem library: sources relative to the calling folder, public include root is src/.
# A folder with no sources yet becomes an interface library so dependants still link.
function(qv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    qv_apply_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# A GoogleTest executable registered with CTest. UI tests run headless on SDL's
# offscreen driver with the plain software renderer.
function(qv_add_test name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QV_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    QV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  qv_apply_warnings(${name})
  # Under an emulator (Wine) the test list is read when the tests run: at
  # build time Wine's helper processes would keep the build's pipe open.
  # Tests that share one outside resource (under Wine: the prefix's one
  # registry) take turns with it.
  set(lock)
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  # The discovered tests' properties are written out as one flat list, where
  # a list-valued property would fall apart (and take the lock with it): the
  # environment is one variable, and the UI harness sets the rest.
  set(discovery_mode POST_BUILD)
  if(CMAKE_CROSSCOMPILING)
    set(discovery_mode PRE_TEST)
  endif()
  # Under Wine a program that Wine did not start is said as such and started
  # once more (scripts/wine-test-program.sh).
  if(CMAKE_CROSSCOMPILING AND QV_WINE)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "sh;${PROJECT_SOURCE_DIR}/scripts/wine-test-program.sh;${QV_WINE}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE ${discovery_mode}
    PROPERTIES ENVIRONMENT SDL_VIDEODRIVER=offscreen ${lock})
endfunction()

# A Python unittest module run as one CTest test, from the folder that holds
# it: qv_add_python_test(NAME test MODULE module DIRECTORY folder
#   [TIMEOUT seconds] [RESOURCE_LOCK lock] [ENVIRONMENT VAR=value...]).
# No bytecode is written into the source tree.
function(qv_add_python_test)
  cmake_parse_arguments(ARG "" "NAME;MODULE;DIRECTORY;TIMEOUT;RESOURCE_LOCK" "ENVIRONMENT" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME ${ARG_NAME}
    COMMAND ${Python3_EXECUTABLE} -m unittest -v ${ARG_MODULE}
    WORKING_DIRECTORY ${ARG_DIRECTORY})
  set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT};PYTHONDONTWRITEBYTECODE=1")
  if(ARG_TIMEOUT)
    set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_RESOURCE_LOCK)
    set_tests_properties(${ARG_NAME} PROPERTIES RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
endfunction()
