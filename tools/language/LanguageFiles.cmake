# The language files ship as UTF-16LE with byte-order mark, which reviews and
# diffs can't read; their UTF-8 sources live here and are converted into the
# module folder at build time.
add_executable(make_language_file ${CMAKE_CURRENT_LIST_DIR}/MakeLanguageFile.cpp)
target_link_libraries(make_language_file PRIVATE orva_base)
set_target_properties(make_language_file PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(ORVA_LANGUAGE_FILES)
foreach(language 1033 2052)
  set(output ${ORVA_MODULE_DIR}/language/${language}.lan)
  add_custom_command(
    OUTPUT ${output}
    COMMAND make_language_file ${CMAKE_CURRENT_LIST_DIR}/${language}.txt ${output}
    DEPENDS make_language_file ${CMAKE_CURRENT_LIST_DIR}/${language}.txt
    COMMENT "Building language file ${language}.lan")
  list(APPEND ORVA_LANGUAGE_FILES ${output})
endforeach()
add_custom_target(orva_language_files ALL DEPENDS ${ORVA_LANGUAGE_FILES})
install(FILES ${ORVA_LANGUAGE_FILES} DESTINATION ${ORVA_INSTALL_MODULE_DIR}/language)
