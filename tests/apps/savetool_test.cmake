# The save tool reads and writes as the game does (cmake -P):
#   -DSAVETOOL=<hideseek-save> -DWORK=<empty folder for its files>
# Each step runs the tool and checks its exit code and what it printed.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Runs the tool with the arguments after `expected_rc`; sets OUT and ERR.
function(run expected_rc)
  execute_process(COMMAND "${SAVETOOL}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "hideseek-save ${ARGN}: exit ${rc}, expected ${expected_rc}\nstdout: ${out}\nstderr: ${err}")
  endif()
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
endfunction()

function(expect_in text fragment what)
  string(FIND "${text}" "${fragment}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: expected to find '${fragment}' in:\n${text}")
  endif()
endfunction()

# An index the game never writes: written as the game would read it, with one line saying so,
# and show then reads it back without a word.
run(0 write "${WORK}/odd.txt" [[{"Money":7,"mat":99}]])
expect_in("${ERR}" "mat 99 -> 0" "write of an index out of range")
run(0 show "${WORK}/odd.txt")
expect_in("${OUT}" [["Money":7,]] "show after write")
expect_in("${OUT}" [["mat":0,]] "show after write")
if(NOT ERR STREQUAL "")
  message(FATAL_ERROR "show of a save the tool wrote said: ${ERR}")
endif()

# Progress one past the end (every skin owned) is a value the game writes: kept as it is.
run(0 write "${WORK}/owner.txt" [[{"skinno":10,"props_no":6}]])
if(NOT ERR STREQUAL "")
  message(FATAL_ERROR "write of skinno 10 said: ${ERR}")
endif()
run(0 show "${WORK}/owner.txt")
expect_in("${OUT}" [["skinno":10,"props_no":6,]] "show of skinno 10")

# What show prints writes the same file again, byte for byte.
string(STRIP "${OUT}" shown)
run(0 write "${WORK}/again.txt" "${shown}")
file(SHA256 "${WORK}/owner.txt" first)
file(SHA256 "${WORK}/again.txt" second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "show then write did not give the same file")
endif()

# Refusals say why.
file(WRITE "${WORK}/damaged.txt" "not a save")
run(1 show "${WORK}/damaged.txt")
expect_in("${ERR}" "is unreadable: not a record stream" "show of a damaged file")
run(1 show "${WORK}/missing.txt")
expect_in("${ERR}" "cannot read ${WORK}/missing.txt: no such file" "show of a missing file")
execute_process(COMMAND truncate -s 16777217 "${WORK}/large.txt" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not make a large file")
endif()
run(1 show "${WORK}/large.txt")
expect_in("${ERR}" "too large (16777217 bytes, the limit is 16777216)" "show of a large file")
run(1 write "${WORK}/bad.txt" [[{"Money":"5"}]])
expect_in("${ERR}" "Money: expected an integer" "write of a wrong type")
if(EXISTS "${WORK}/bad.txt")
  message(FATAL_ERROR "a refused write left a file")
endif()
