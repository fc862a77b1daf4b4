# The build takes any name a checkout's folders may have: the source tree, copied into a folder
# whose path holds an apostrophe, spaces and Chinese, is configured there (its tests included)
# and builds what goes through the shell with paths: the shipped database file made and laid
# beside the program, the help pages and the print templates. The copy lies under WORK_DIR
# only; it is made anew at each run and taken away when everything held.
# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DMAKE_PROGRAM=... -DCXX_COMPILER=...
#       -P build_at_any_path.cmake
cmake_minimum_required(VERSION 3.25)
set(source "${WORK_DIR}/the clerk's files/工资 程序/kavlor")
set(build "${source}/build")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${source}")

# The source folders and files; not the hidden ones (.git), nor a build tree (a folder holding a
# CMakeCache.txt), nor the folder this copy is made in.
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(copied "")
foreach(entry IN LISTS entries)
  string(FIND "${WORK_DIR}/" "${SOURCE_DIR}/${entry}/" inside)
  if(entry MATCHES "^\\." OR EXISTS "${SOURCE_DIR}/${entry}/CMakeCache.txt" OR inside EQUAL 0)
    continue()
  endif()
  file(COPY "${SOURCE_DIR}/${entry}" DESTINATION "${source}")
  list(APPEND copied "${entry}")
endforeach()
if(NOT EXISTS "${source}/CMakeLists.txt")
  message(FATAL_ERROR "the source tree was not copied from ${SOURCE_DIR} (copied: ${copied})")
endif()

# A cheap build of the same kind: the same generator and compiler, no optimisation.
set(configure ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0)
if(MAKE_PROGRAM)
  list(APPEND configure "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
# A failing step's output is shown as it came (a FATAL_ERROR would wrap its lines).
execute_process(COMMAND ${configure} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(NOTICE "${out}")
  message(FATAL_ERROR "configuring at ${source} failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}" -j 4
                        --target kavlor_program_db kavlor_help kavlor_cel
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(NOTICE "${out}")
  message(FATAL_ERROR "building at ${build} failed (${rc})")
endif()

# What the build lays in the program folder: the database file it made, and every help page and
# print template as it stands in the source.
set(program "${build}/program")
if(NOT EXISTS "${program}/jbk.mdb")
  message(NOTICE "${out}")
  message(FATAL_ERROR "no database file was laid at ${program}/jbk.mdb")
endif()
file(SIZE "${program}/jbk.mdb" size)
file(SHA256 "${program}/jbk.mdb" laid)
file(SHA256 "${build}/data/jbk.mdb" made)
if(size EQUAL 0 OR NOT laid STREQUAL made)
  message(FATAL_ERROR "${program}/jbk.mdb (${size} bytes) is not the database file the build made")
endif()
foreach(folder help cel)
  file(GLOB_RECURSE files RELATIVE "${source}/${folder}" "${source}/${folder}/*")
  if(NOT files)
    message(FATAL_ERROR "the copied source has nothing in ${folder}/")
  endif()
  foreach(name IN LISTS files)
    if(NOT EXISTS "${program}/${folder}/${name}")
      message(FATAL_ERROR "${folder}/${name} was not laid in ${program}")
    endif()
    file(SHA256 "${source}/${folder}/${name}" want)
    file(SHA256 "${program}/${folder}/${name}" got)
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "${program}/${folder}/${name} differs from the source's")
    endif()
  endforeach()
endforeach()
foreach(needed help/index.html cel/jgdb.cel)
  if(NOT EXISTS "${program}/${needed}")
    message(FATAL_ERROR "${needed} is missing from ${program}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
