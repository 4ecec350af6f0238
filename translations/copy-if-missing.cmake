# cmake -DSRC=file -DDST=file -P copy-if-missing.cmake
# Copies SRC to DST only when DST does not exist yet.
if(NOT EXISTS "${DST}")
  get_filename_component(_dir "${DST}" DIRECTORY)
  file(MAKE_DIRECTORY "${_dir}")
  configure_file("${SRC}" "${DST}" COPYONLY)
endif()
