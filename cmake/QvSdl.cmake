# SDL2, SDL2_net and SDL2_image, under the names the targets link to. A
# static-only install (the Windows cross-build's) names SDL2_net and
# SDL2_image only with a "-static" suffix.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_net REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)

foreach(lib SDL2_net SDL2_image)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()
