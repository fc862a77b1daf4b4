# Lays the shipped database file beside the program unless one is there already: a clerk's
# data are never overwritten by a build.
if(NOT EXISTS "${DST}")
  get_filename_component(dir "${DST}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SRC}" "${DST}")
  message(STATUS "Laid ${DST}")
endif()
