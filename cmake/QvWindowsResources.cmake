# The resources of every Windows program: the program's icon (the picture
# the Linux desktop entries show), version information from project(VERSION)
# and a manifest (per-monitor DPI awareness, the UTF-8 code page, Windows 7
# to 11, long paths, the user's own rights).
#
# Included from the top CMakeLists; qv_windows_resources(target description)
# gives a program its resources.

if(NOT WIN32)
  function(qv_windows_resources)
  endfunction()
  return()
endif()

enable_language(RC)

set(QV_RC_ICON ${PROJECT_SOURCE_DIR}/dist/windows/quillvane-setup.ico)
set(QV_RC_VERSION_DOTS ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(QV_RC_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)

function(qv_windows_resources target description)
  set(QV_RC_NAME ${target})
  set(QV_RC_DESCRIPTION ${description})
  set(out ${PROJECT_BINARY_DIR}/resources/${target})
  set(QV_RC_MANIFEST ${out}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/dist/windows/quillvane.manifest.in ${QV_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/dist/windows/program.rc.in ${out}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${out}/${target}.rc)
  # windres reads the icon and the manifest; a change to either rebuilds.
  set_source_files_properties(${out}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${QV_RC_ICON};${QV_RC_MANIFEST}")
endfunction()
