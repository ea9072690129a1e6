# The build-time bake (included where its outputs are linked): the glyph atlas of every
# character the game may show, the sound clips and the icon. The font is a Debian CJK font
# package's; HIDESEEK_FONT names another TrueType file or collection.
add_executable(hideseek_bake ${CMAKE_SOURCE_DIR}/apps/bake/bake.cpp ${CMAKE_SOURCE_DIR}/apps/bake/synth.cpp)
target_link_libraries(hideseek_bake PRIVATE ${STB_LIBRARY} Threads::Threads)

find_file(HIDESEEK_FONT NAMES wqy-microhei.ttc
  PATHS /usr/share/fonts/truetype/wqy /usr/share/fonts/truetype /usr/share/fonts
  DOC "The font the glyph atlas is baked from (fonts-wqy-microhei)" REQUIRED)

set(HIDESEEK_BAKED_DIR ${CMAKE_BINARY_DIR}/baked CACHE INTERNAL "Where the bake writes")
file(MAKE_DIRECTORY ${HIDESEEK_BAKED_DIR})

# Every file whose characters may reach the screen: the assets, the game's sources (their
# string literals) and the list of screen texts.
file(GLOB_RECURSE hideseek_text_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/*.json ${CMAKE_SOURCE_DIR}/assets/*.txt
  ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/game/*.h
  ${CMAKE_SOURCE_DIR}/levels/*.cpp ${CMAKE_SOURCE_DIR}/levels/*.h
  ${CMAKE_SOURCE_DIR}/actors/*.cpp ${CMAKE_SOURCE_DIR}/actors/*.h
  ${CMAKE_SOURCE_DIR}/progress/*.cpp ${CMAKE_SOURCE_DIR}/progress/*.h
  ${CMAKE_SOURCE_DIR}/sdk/*.cpp ${CMAKE_SOURCE_DIR}/sdk/*.h
  ${CMAKE_SOURCE_DIR}/scene/*.cpp ${CMAKE_SOURCE_DIR}/scene/*.h
  ${CMAKE_SOURCE_DIR}/util/*.cpp
  ${CMAKE_SOURCE_DIR}/apps/window/*.cpp ${CMAKE_SOURCE_DIR}/engine/render/*.cpp
  ${CMAKE_SOURCE_DIR}/tests/render/*.cpp ${CMAKE_SOURCE_DIR}/tests/render/*/*.cpp)
list(APPEND hideseek_text_files ${CMAKE_SOURCE_DIR}/apps/bake/game_texts.txt)
list(JOIN hideseek_text_files "\n" hideseek_text_list)
file(GENERATE OUTPUT ${HIDESEEK_BAKED_DIR}/font_sources.txt CONTENT "${hideseek_text_list}\n")

add_custom_command(
  OUTPUT ${HIDESEEK_BAKED_DIR}/font_atlas.cpp ${HIDESEEK_BAKED_DIR}/font_atlas.bin
  COMMAND hideseek_bake font ${HIDESEEK_FONT} 0 ${HIDESEEK_BAKED_DIR}/font_sources.txt
          ${HIDESEEK_BAKED_DIR}/font_atlas.cpp ${HIDESEEK_BAKED_DIR}/font_atlas.bin
  DEPENDS hideseek_bake ${HIDESEEK_FONT} ${hideseek_text_files} ${HIDESEEK_BAKED_DIR}/font_sources.txt
  COMMENT "Baking the glyph atlas"
  VERBATIM)
add_custom_command(
  OUTPUT ${HIDESEEK_BAKED_DIR}/sounds.cpp ${HIDESEEK_BAKED_DIR}/sounds.bin
  COMMAND hideseek_bake sounds ${HIDESEEK_BAKED_DIR}/sounds.cpp ${HIDESEEK_BAKED_DIR}/sounds.bin
  DEPENDS hideseek_bake
  COMMENT "Baking the sound clips"
  VERBATIM)
add_custom_command(
  OUTPUT ${HIDESEEK_BAKED_DIR}/hideseek.png
  COMMAND hideseek_bake icon ${HIDESEEK_BAKED_DIR}/hideseek.png
  DEPENDS hideseek_bake
  COMMENT "Drawing the icon"
  VERBATIM)
add_custom_target(hideseek_icon ALL DEPENDS ${HIDESEEK_BAKED_DIR}/hideseek.png)

# The generated sources pull the binary files in with .incbin: they rebuild when those change.
set_source_files_properties(${HIDESEEK_BAKED_DIR}/font_atlas.cpp PROPERTIES
  OBJECT_DEPENDS ${HIDESEEK_BAKED_DIR}/font_atlas.bin)
set_source_files_properties(${HIDESEEK_BAKED_DIR}/sounds.cpp PROPERTIES
  OBJECT_DEPENDS ${HIDESEEK_BAKED_DIR}/sounds.bin)
target_sources(engine_font PRIVATE ${HIDESEEK_BAKED_DIR}/font_atlas.cpp)
target_sources(engine_platform PRIVATE ${HIDESEEK_BAKED_DIR}/sounds.cpp)
