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

# The installer (make package-windows, or the package-msi target): the same
# files installed stripped into a stage, then wixl from Debian's msitools
# makes the MSI of them.
find_program(QV_WIXL wixl)
set(QV_MSI_WXS ${QV_WINDOWS_DIST_OUT}/quillvane-setup.wxs)
configure_file(${PROJECT_SOURCE_DIR}/dist/windows/quillvane-setup.wxs.in ${QV_MSI_WXS} @ONLY)
if(QV_WIXL)
  set(QV_MSI_STAGE ${PROJECT_BINARY_DIR}/msi-stage)
  set(QV_MSI ${PROJECT_BINARY_DIR}/quillvane-setup-${PROJECT_VERSION}-windows-x64.msi)
  set(programs quillvane-setup)
  foreach(game ${QV_GAMES})
    list(APPEND programs quillvane-${game}-setup)
  endforeach()
  # wixl takes the files' paths relative to the folder it runs in; the
  # icon the installer shows goes into the stage beside them.
  add_custom_target(package-msi
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${QV_MSI_STAGE}
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${QV_MSI_STAGE} --strip
    COMMAND ${CMAKE_COMMAND} -E copy ${QV_RC_ICON} ${QV_MSI_STAGE}/quillvane-setup.ico
    COMMAND ${QV_WIXL} --arch x64 -D Stage=msi-stage -o ${QV_MSI} ${QV_MSI_WXS}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    DEPENDS ${programs}
    COMMENT "Making ${QV_MSI}"
    VERBATIM)
endif()
