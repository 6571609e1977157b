# Read by cpack for each generator. Without dpkg-shlibdeps CPack would make
# a Debian package that declares no dependencies; refuse instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(HISCAT_SHLIBDEPS dpkg-shlibdeps)
  if(NOT HISCAT_SHLIBDEPS)
    message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps for its dependencies: apt-get install dpkg-dev")
  endif()
endif()
