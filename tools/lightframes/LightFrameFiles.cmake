# The light-frame store is generated from the shipped layouts at build time
# into the module folder's db/ and installed beside the program.
add_executable(make_light_frames ${CMAKE_CURRENT_LIST_DIR}/MakeLightFrames.cpp)
target_link_libraries(make_light_frames PRIVATE orva_definitions orva_store)
set_target_properties(make_light_frames PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

file(GLOB ORVA_SHIPPED_LAYOUTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/layouts/*.xml)
list(SORT ORVA_SHIPPED_LAYOUTS)
set(ORVA_LIGHT_FRAME_STORE ${ORVA_MODULE_DIR}/db/lightlayer_v1.data)
add_custom_command(
  OUTPUT ${ORVA_LIGHT_FRAME_STORE}
  COMMAND make_light_frames ${ORVA_MODULE_DIR} ${ORVA_SHIPPED_LAYOUTS}
  DEPENDS make_light_frames ${ORVA_SHIPPED_LAYOUTS}
  COMMENT "Building the light-frame store")
add_custom_target(orva_light_frames ALL DEPENDS ${ORVA_LIGHT_FRAME_STORE})
install(FILES ${ORVA_LIGHT_FRAME_STORE} DESTINATION ${ORVA_INSTALL_MODULE_DIR}/db)
