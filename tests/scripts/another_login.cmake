# The tests that act as another login, run again where TMPDIR is no place for that login: a folder
# it may not enter (PLACE=closed), or one on a RAM disk, where no backup may go (PLACE=ramdisk, when
# /dev/shm is one). The test programs run from a folder that login may not enter either, as from a
# checkout in a home, so nothing a test lays beside its program is reached by that login. Each such
# test lays its files in a folder that login reaches, or skips saying why. Only root acts as another
# login; run by any other login, the tests act as that login.
#
# The tests run are those whose body names what acting as another login goes through
# (tests/support/AnotherUser.h, SharedTempDir.h), found in the sources, so a new one is run too.
# cmake -DSOURCE_DIR=<tests> -DPROGRAMS=<program>|<program>... -DWORK_DIR=... -DPLACE=closed|ramdisk
#       -P another_login.cmake
cmake_minimum_required(VERSION 3.25)

# Every test (Suite.Name) whose body names one of the markers.
set(markers "SharedTempDir|SharedBackupDir|AnotherUser|SaidInAChild|SaidByLogin")
set(acting "")
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp")
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  string(PREPEND text "\n")
  # Each body runs from its TEST line to the first brace that closes at the start of a line.
  set(rest "${text}")
  string(FIND "${rest}" "\nTEST" at)
  while(at GREATER -1)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${rest}" ${from} -1 rest)
    string(FIND "${rest}" "\n}" end)
    string(SUBSTRING "${rest}" 0 ${end} body)
    string(FIND "${rest}" "\nTEST" at)
    # The name is matched last: each match sets CMAKE_MATCH_n anew.
    if(body MATCHES "${markers}" AND body MATCHES "^TEST(_F)?\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\)")
      list(APPEND acting "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
    endif()
  endwhile()
endforeach()
list(REMOVE_DUPLICATES acting)
message("the tests that act as another login: ${acting}")

if(PLACE STREQUAL "closed")
  set(tmpdir "${WORK_DIR}/closed/tmp")
elseif(PLACE STREQUAL "ramdisk")
  execute_process(COMMAND stat -f -c %T /dev/shm OUTPUT_VARIABLE kind OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed)
  if(failed OR NOT kind STREQUAL "tmpfs")
    message("TMPDIR on a RAM disk not tried: /dev/shm is no RAM disk here")
    return()
  endif()
  string(RANDOM LENGTH 8 tag)
  set(tmpdir "/dev/shm/kavlor-another-login-${tag}")
else()
  message(FATAL_ERROR "PLACE is closed or ramdisk, not '${PLACE}'")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
set(programs_dir "${WORK_DIR}/closed/programs")
file(MAKE_DIRECTORY "${programs_dir}")
file(CHMOD "${WORK_DIR}/closed" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# The usual mode of a folder one makes: every login may enter it, this one alone write it. What
# holds it decides whether another login reaches it.
file(MAKE_DIRECTORY "${tmpdir}")
file(CHMOD "${tmpdir}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)

set(failures "")
set(ran 0)
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name "${program}" NAME)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "${program}" --gtest_list_tests
                  OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
  if(failed)
    list(APPEND failures "${name}: its tests could not be listed")
    continue()
  endif()
  # "Suite." lines, then the suite's tests indented under it.
  string(REPLACE "\n" ";" lines "${listed}")
  set(filter "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z0-9_]+)\\.")
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([A-Za-z0-9_]+)")
      if("${suite}.${CMAKE_MATCH_1}" IN_LIST acting)
        string(APPEND filter ":${suite}.${CMAKE_MATCH_1}")
      endif()
    endif()
  endforeach()
  if(filter STREQUAL "")
    continue()
  endif()
  string(SUBSTRING "${filter}" 1 -1 filter)
  # A second name of the program in the closed folder: the program's own folder is that one.
  set(copy "${programs_dir}/${name}")
  file(CREATE_LINK "${program}" "${copy}" COPY_ON_ERROR)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${tmpdir}" QT_QPA_PLATFORM=offscreen
                          "${copy}" "--gtest_filter=${filter}" --gtest_brief=1
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE failed)
  string(REPLACE ":" ";" count "${filter}")
  list(LENGTH count count)
  math(EXPR ran "${ran} + ${count}")
  message("${name}, TMPDIR ${tmpdir}: ${count} tests")
  if(failed)
    message("${out}")
    list(APPEND failures "${name}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
if(PLACE STREQUAL "ramdisk")
  file(REMOVE_RECURSE "${tmpdir}")
endif()
if(failures)
  message(FATAL_ERROR "failed with TMPDIR ${tmpdir}: ${failures}")
endif()
if(ran EQUAL 0)
  message(FATAL_ERROR "no test that acts as another login was found in ${PROGRAMS}")
endif()
