# Prepares or checks one scenario's data folder from its fixture files (cmake -P):
#   -DMODE=setup|check -DDATA=<data folder> -DFIXTURES=<dir> -DNAME=<scenario> -DSAVETOOL=<path>
#   -DGAME=<hideseek>
# setup: NAME.save.json becomes the save file (written by hideseek-save over the fresh-install
#        record); NAME.save.raw is copied as the save file byte for byte; NAME.first.txt is
#        played by the game in the same data folder first (a previous run of the app).
# check: a raw save must have been set aside unchanged as "<save file>.unreadable".
# The save file is the data folder path with the file name appended, no separator between.
set(save "${DATA}Nookery.txt")
if(MODE STREQUAL "setup")
  file(MAKE_DIRECTORY "${DATA}")
  if(EXISTS "${FIXTURES}/${NAME}.save.json")
    file(READ "${FIXTURES}/${NAME}.save.json" json)
    string(STRIP "${json}" json)
    execute_process(COMMAND "${SAVETOOL}" write "${save}" "${json}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "hideseek-save write failed (${rc})")
    endif()
  endif()
  if(EXISTS "${FIXTURES}/${NAME}.save.raw")
    file(COPY_FILE "${FIXTURES}/${NAME}.save.raw" "${save}")
  endif()
  if(EXISTS "${FIXTURES}/${NAME}.first.txt")
    execute_process(COMMAND "${GAME}" --headless --data-dir "${DATA}" --script "${FIXTURES}/${NAME}.first.txt"
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the first run (${NAME}.first.txt) failed (${rc})")
    endif()
  endif()
elseif(MODE STREQUAL "check")
  if(EXISTS "${FIXTURES}/${NAME}.save.raw")
    if(NOT EXISTS "${save}.unreadable")
      message(FATAL_ERROR "the damaged save was not set aside as ${save}.unreadable")
    endif()
    file(SHA256 "${FIXTURES}/${NAME}.save.raw" expected)
    file(SHA256 "${save}.unreadable" found)
    if(NOT expected STREQUAL found)
      message(FATAL_ERROR "the file set aside differs from the damaged save")
    endif()
  endif()
endif()
