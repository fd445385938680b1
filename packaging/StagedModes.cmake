# Run by cpack between installing into its staging folder and packing it
# (CPACK_PRE_BUILD_SCRIPTS). The install gives files their modes, but the folders it creates keep
# the packager's umask (700 under 077), and the package would carry them.
# Never through a link to a folder outside.
cmake_policy(SET CMP0009 NEW)
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}" OR CPACK_TEMPORARY_DIRECTORY STREQUAL "/")
  message(FATAL_ERROR "no staging folder to set the modes in: \"${CPACK_TEMPORARY_DIRECTORY}\"")
endif()
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                 GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
