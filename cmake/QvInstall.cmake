# Installing on a Linux desktop: the program and its per-game links, a menu
# entry per game, the icon, AppStream metadata, the manual page and the
# package documentation; and the Debian package of the same files.
#
# Included from the top CMakeLists once the program's target exists.

if(NOT (UNIX AND NOT APPLE) OR NOT TARGET quillvane-setup OR NOT TARGET SDL2::SDL2)
  return()
endif()

include(GNUInstallDirs)
find_program(QV_GZIP gzip REQUIRED)

set(QV_GAMES doom heretic hexen strife)
set(QV_DIST_DIR ${PROJECT_SOURCE_DIR}/dist/linux)
set(QV_DIST_OUT ${PROJECT_BINARY_DIR}/dist)
set(QV_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillvane-setup)
set(QV_PACKAGE_MAINTAINER "The Quillvane developers <setup@quillvane.org>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")
file(MAKE_DIRECTORY ${QV_DIST_OUT})

# The program and the links that pick the game by their name.
install(TARGETS quillvane-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(game ${QV_GAMES})
  install(PROGRAMS ${PROJECT_BINARY_DIR}/quillvane-${game}-setup
          DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# One menu entry per game.
set(QV_TITLE_doom Doom)
set(QV_TITLE_heretic Heretic)
set(QV_TITLE_hexen Hexen)
set(QV_TITLE_strife Strife)
set(QV_KEYWORDS_doom "doom;freedoom;chex;hacx;")
set(QV_KEYWORDS_heretic "heretic;")
set(QV_KEYWORDS_hexen "hexen;")
set(QV_KEYWORDS_strife "strife;")
foreach(game ${QV_GAMES})
  set(QV_GAME ${game})
  set(QV_GAME_TITLE ${QV_TITLE_${game}})
  # Quoted: unquoted, the list would lose its separators.
  set(QV_GAME_KEYWORDS "${QV_KEYWORDS_${game}}")
  set(desktop ${QV_DIST_OUT}/org.quillvane.${QV_GAME_TITLE}Setup.desktop)
  configure_file(${QV_DIST_DIR}/setup.desktop.in ${desktop} @ONLY)
  install(FILES ${desktop} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
endforeach()

configure_file(${QV_DIST_DIR}/org.quillvane.Setup.metainfo.xml.in
               ${QV_DIST_OUT}/org.quillvane.Setup.metainfo.xml @ONLY)
install(FILES ${QV_DIST_OUT}/org.quillvane.Setup.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The icon, written from the pixels the program gives its window.
add_executable(qv_iconpng ${PROJECT_SOURCE_DIR}/tools/iconpng/iconpng.cpp)
qv_apply_warnings(qv_iconpng)
target_link_libraries(qv_iconpng PRIVATE qv_setup SDL2::SDL2 SDL2_image::SDL2_image)
set(QV_ICON_PNG ${QV_DIST_OUT}/quillvane-setup.png)
add_custom_command(OUTPUT ${QV_ICON_PNG}
  COMMAND qv_iconpng ${QV_ICON_PNG}
  DEPENDS qv_iconpng
  COMMENT "Writing the 128x128 icon"
  VERBATIM)

# The manual page, compressed as Debian wants it, with one link per game name.
configure_file(${QV_DIST_DIR}/quillvane-setup.6.in ${QV_DIST_OUT}/quillvane-setup.6 @ONLY)
set(QV_MAN_GZ ${QV_DIST_OUT}/quillvane-setup.6.gz)
add_custom_command(OUTPUT ${QV_MAN_GZ}
  COMMAND ${QV_GZIP} -9 -n -c ${QV_DIST_OUT}/quillvane-setup.6 > ${QV_MAN_GZ}
  DEPENDS ${QV_DIST_OUT}/quillvane-setup.6
  COMMENT "Compressing the manual page")
foreach(game ${QV_GAMES})
  file(CREATE_LINK quillvane-setup.6.gz ${QV_DIST_OUT}/quillvane-${game}-setup.6.gz SYMBOLIC)
  install(FILES ${QV_DIST_OUT}/quillvane-${game}-setup.6.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()

# The package's documentation: licence terms and change log.
configure_file(${QV_DIST_DIR}/changelog.in ${QV_DIST_OUT}/changelog @ONLY)
set(QV_CHANGELOG_GZ ${QV_DIST_OUT}/changelog.gz)
add_custom_command(OUTPUT ${QV_CHANGELOG_GZ}
  COMMAND ${QV_GZIP} -9 -n -c ${QV_DIST_OUT}/changelog > ${QV_CHANGELOG_GZ}
  DEPENDS ${QV_DIST_OUT}/changelog
  COMMENT "Compressing the change log")

add_custom_target(qv_dist_files ALL DEPENDS ${QV_ICON_PNG} ${QV_MAN_GZ} ${QV_CHANGELOG_GZ})
install(FILES ${QV_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/128x128/apps)
install(FILES ${QV_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${QV_DIST_DIR}/copyright ${QV_CHANGELOG_GZ} DESTINATION ${QV_DOC_DIR})

# The Debian package (cpack -G DEB, or make package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillvane-setup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillvane developers")
set(CPACK_PACKAGE_CONTACT ${QV_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "setup and configuration program of the Quillvane game engines")
# CPack puts the summary in front of this text.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quillvane Setup configures the Quillvane engines, which run Doom, Heretic,
Hexen and Strife, and the Doom-based Chex Quest, Hacx and Freedoom. In a
text-mode window it edits the display, sound, keyboard, mouse, gamepad and
compatibility settings of one game, saves its configuration files, launches
the game, and starts, joins and finds network games.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": that section is for the games themselves, installed in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.quillvane.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# speech-dispatcher speaks the screen aloud (-speech); without it the setup
# stays silent.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "freedoom, speech-dispatcher")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
