# Bitmaps and icons compiled into the executable as a GResource.
# The pictures are drawn by glyphgen (with cairo) at build time; it also writes
# the resource list, so the list and the pictures cannot disagree.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)

set(VELNOR_RESOURCE_DIR ${CMAKE_BINARY_DIR}/resources)
add_executable(velnor_glyphgen ${CMAKE_SOURCE_DIR}/resources/glyphgen.cpp)
target_compile_options(velnor_glyphgen PRIVATE ${VELNOR_WARNINGS})
target_link_libraries(velnor_glyphgen PRIVATE PkgConfig::CAIRO)

add_custom_command(
  OUTPUT ${VELNOR_RESOURCE_DIR}/velnor.gresource.xml ${VELNOR_RESOURCE_DIR}/velnor-resources.c
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELNOR_RESOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:velnor_glyphgen> ${VELNOR_RESOURCE_DIR}
  COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir=${VELNOR_RESOURCE_DIR} --generate-source
          --c-name velnor --target=${VELNOR_RESOURCE_DIR}/velnor-resources.c
          ${VELNOR_RESOURCE_DIR}/velnor.gresource.xml
  DEPENDS velnor_glyphgen
  COMMENT "Drawing the glyphs and bundling the resources")

set(VELNOR_RESOURCE_SOURCES ${VELNOR_RESOURCE_DIR}/velnor-resources.c)
set_source_files_properties(${VELNOR_RESOURCE_SOURCES} PROPERTIES GENERATED TRUE)

# The desktop entry and the application icon, so the desktop can list Velnor
# and offer it as the web browser.
install(FILES ${CMAKE_SOURCE_DIR}/resources/velnor.desktop DESTINATION share/applications)
foreach(size 16 32 48 128)
  install(FILES ${VELNOR_RESOURCE_DIR}/png/velnor-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME velnor.png)
endforeach()
