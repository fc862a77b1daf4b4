# Lays the shipped database file beside the program unless one is there already: a clerk's
# data are never overwritten by a build. A jbk.mdb that is a link to a file not there now (the
# shared disk it lies on not connected) is left as it stands: a file laid through it or in its
# place would take the clerk's next work away from the shared file. The program says so when it
# starts.
if(IS_SYMLINK "${DST}")
  if(NOT EXISTS "${DST}")
    file(READ_SYMLINK "${DST}" target)
    message(WARNING "${DST} is a link to ${target}, which is not there (a disk not connected?): "
                    "it is left as it stands, and no database file is laid.")
  endif()
elseif(NOT EXISTS "${DST}")
  get_filename_component(dir "${DST}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SRC}" "${DST}")
  message(STATUS "Laid ${DST}")
endif()
