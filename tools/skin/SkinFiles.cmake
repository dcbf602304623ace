# The dark theme's skin is rendered at build time into the module folder, the
# program's icon into a hicolor icon theme folder.
add_executable(make_skin ${CMAKE_CURRENT_LIST_DIR}/MakeSkin.cpp)
target_link_libraries(make_skin PRIVATE Qt6::Gui)
set_target_properties(make_skin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(ORVA_SKIN_DIR ${ORVA_MODULE_DIR}/skins/dark)
set(ORVA_ICON_THEME_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(ORVA_SKIN_STAMP ${CMAKE_BINARY_DIR}/tools/skin.stamp)
add_custom_command(
  OUTPUT ${ORVA_SKIN_STAMP}
  COMMAND make_skin ${ORVA_SKIN_DIR} ${ORVA_ICON_THEME_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${ORVA_SKIN_STAMP}
  DEPENDS make_skin
  COMMENT "Rendering the dark skin")
add_custom_target(orva_skin ALL DEPENDS ${ORVA_SKIN_STAMP})
install(DIRECTORY ${ORVA_MODULE_DIR}/skins DESTINATION ${ORVA_INSTALL_MODULE_DIR})
