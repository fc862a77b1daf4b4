# The build lays the shipped database file beside the program only where nothing stands at its
# name: a clerk's file, or a link to one, is never replaced nor written through, also when the
# link leads to a file not there now (the shared disk it lies on not connected).
# cmake -DSCRIPT=.../copy_if_missing.cmake -DWORK_DIR=... -P lay_database.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/shared")
set(shipped "${WORK_DIR}/shipped.mdb")
file(WRITE "${shipped}" "the shipped file")

# case name; what stands at jbk.mdb before ("none", "file", "link", "missing-link"); the program
# folder under WORK_DIR; what it reads after
set(cases
  "nothing there|none|none|the shipped file"
  "a clerk's file|file|file|the clerk's file"
  "a link to a clerk's file|link|link|the clerk's file"
  "a link to a file not there|missing-link|missing-link|"
  "a link to a file not there, in a folder named with spaces and Chinese|missing-link|工资 程序/缺 的 链接|")
# The same link in folders one short word longer each time: CMake wraps the warning's lines at
# spaces, and the series moves the end of a line over every word of what it says, wherever the
# checkout lies.
set(words "")
foreach(i RANGE 1 40)
  string(APPEND words " a")
  list(APPEND cases "a link to a file not there, in a folder of ${i} more words|missing-link|missing-link/x${words}|")
endforeach()
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 before)
  list(GET parts 2 folder)
  list(LENGTH parts n)
  set(expected "")
  if(n GREATER 3)
    list(GET parts 3 expected)
  endif()
  set(program "${WORK_DIR}/${folder}")
  file(MAKE_DIRECTORY "${program}")
  set(dst "${program}/jbk.mdb")
  set(target "${WORK_DIR}/shared/${before}.mdb")
  if(before STREQUAL "file")
    file(WRITE "${dst}" "the clerk's file")
  elseif(before STREQUAL "link")
    file(WRITE "${target}" "the clerk's file")
    file(CREATE_LINK "${target}" "${dst}" SYMBOLIC)
  elseif(before STREQUAL "missing-link")
    file(CREATE_LINK "${target}" "${dst}" SYMBOLIC)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${shipped} -DDST=${dst} -P ${SCRIPT}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: laying the file failed: ${out}")
  endif()
  if(before MATCHES "link")
    if(NOT IS_SYMLINK "${dst}")
      message(FATAL_ERROR "${name}: the link was replaced")
    endif()
    file(READ_SYMLINK "${dst}" now)
    if(NOT now STREQUAL target)
      message(FATAL_ERROR "${name}: the link leads to ${now} now")
    endif()
  endif()
  if(before STREQUAL "missing-link")
    if(EXISTS "${target}")
      message(FATAL_ERROR "${name}: a file was laid through the link")
    endif()
    # CMake wraps a warning's lines at spaces wherever the paths before the words end, so the
    # words are looked for with every space and line break taken out of both sides.
    string(REGEX REPLACE "[ \t\r\n]" "" said "${out}")
    foreach(phrase IN ITEMS "${dst} is a link to ${target}, which is not there" "no database file is laid")
      string(REGEX REPLACE "[ \t\r\n]" "" phrase "${phrase}")
      string(FIND "${said}" "${phrase}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "${name}: nothing said why no file was laid: ${out}")
      endif()
    endforeach()
  else()
    file(READ "${dst}" now)
    if(NOT now STREQUAL expected)
      message(FATAL_ERROR "${name}: jbk.mdb reads '${now}', not '${expected}'")
    endif()
  endif()
endforeach()
