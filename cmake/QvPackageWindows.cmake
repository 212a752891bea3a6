# The Windows archive (make package-windows, or cpack -G ZIP in the Windows
# build folder): the program, the per-game starters, the licence and a short
# README, in one folder a Windows user unpacks beside the game engines.
#
# Included from the top CMakeLists once the program's targets exist.

if(NOT WIN32 OR NOT TARGET quillvane-setup)
  return()
endif()

set(QV_WINDOWS_DIST_OUT ${PROJECT_BINARY_DIR}/dist-windows)
file(MAKE_DIRECTORY ${QV_WINDOWS_DIST_OUT})

# Plain text files for Windows: CRLF line ends, a .txt name that opens them.
configure_file(${PROJECT_SOURCE_DIR}/dist/windows/README.txt.in
               ${QV_WINDOWS_DIST_OUT}/README.txt @ONLY NEWLINE_STYLE CRLF)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REPLACE "\n" "\r\n" licence "${licence}")
file(WRITE ${QV_WINDOWS_DIST_OUT}/LICENSE.txt "${licence}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

install(TARGETS quillvane-setup RUNTIME DESTINATION .)
foreach(game ${QV_GAMES})
  install(TARGETS quillvane-${game}-setup RUNTIME DESTINATION .)
endforeach()
install(FILES ${QV_WINDOWS_DIST_OUT}/README.txt ${QV_WINDOWS_DIST_OUT}/LICENSE.txt
        DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quillvane-setup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillvane developers")
set(CPACK_PACKAGE_FILE_NAME quillvane-setup-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The debugging information would make the program several times larger.
set(CPACK_STRIP_FILES ON)
include(CPack)
