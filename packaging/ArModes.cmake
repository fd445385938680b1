# Run by cpack after it has written the package (CPACK_POST_BUILD_SCRIPTS). CPack gives each
# member of the .deb's ar archive the mode of the temporary file it packed, which follows the
# packager's umask; dpkg-deb writes 100644 whatever the umask, and so does this.
set(mode "100644  ") # the header's field is 8 characters
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(WRITE ${deb}.mode "${mode}")
  file(SIZE ${deb} size)
  set(offset 8) # after "!<arch>\n"
  while(offset LESS size)
    # A member's header: name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n".
    file(READ ${deb} header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 58 2 end)
    string(SUBSTRING "${header}" 48 10 memberSize)
    string(STRIP "${memberSize}" memberSize)
    if(NOT end STREQUAL "`\n" OR NOT memberSize MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no ar member header at byte ${offset}")
    endif()
    math(EXPR modeAt "${offset} + 40")
    execute_process(COMMAND dd of=${deb} bs=1 seek=${modeAt} conv=notrunc status=none
                    INPUT_FILE ${deb}.mode COMMAND_ERROR_IS_FATAL ANY)
    # Members start at even offsets.
    math(EXPR offset "${offset} + 60 + ${memberSize} + ${memberSize} % 2")
  endwhile()
  file(REMOVE ${deb}.mode)
endforeach()
