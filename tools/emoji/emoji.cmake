# The emoji tables and pictures, generated from the pinned npm data sets in node_modules
# (package-lock.json): @unicode/unicode-15.0.0 for the sequences, emoji-datasource-google for the
# Noto pictures. Generated when the build is configured, again whenever the lock file or the
# generator changes.
find_program(NODE_EXECUTABLE node REQUIRED)
set(emoji_modules ${PROJECT_SOURCE_DIR}/node_modules)
set(emoji_out ${CMAKE_CURRENT_BINARY_DIR}/emoji)
if(NOT EXISTS ${emoji_modules}/emoji-datasource-google OR NOT EXISTS ${emoji_modules}/@unicode/unicode-15.0.0)
    message(FATAL_ERROR "The emoji data sets are missing: run 'npm ci' in ${PROJECT_SOURCE_DIR}")
endif()
execute_process(
    COMMAND ${NODE_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/emoji/generate.mjs ${emoji_modules} ${emoji_out}
    RESULT_VARIABLE emoji_result)
if(NOT emoji_result EQUAL 0)
    message(FATAL_ERROR "Generating the emoji tables failed")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tools/emoji/generate.mjs ${PROJECT_SOURCE_DIR}/package-lock.json)

target_sources(parlora_app PRIVATE ${emoji_out}/EmojiData.cpp ${emoji_out}/EmojiPickerData.cpp)
# Some 3,900 pictures (20 MB of PNG): linked as a binary resource object, not compiled as C++.
qt_add_big_resources(emoji_resources ${emoji_out}/smiles.qrc OPTIONS -no-compress)
target_sources(parlora_app PRIVATE ${emoji_resources})
