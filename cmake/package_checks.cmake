# Read by cpack for each generator. Without dpkg-shlibdeps CPack would make
# a Debian package that declares no dependencies; refuse instead. A Debian
# package links the libraries Debian ships as shared ones, libstdc++ too.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(CPACK_HISCAT_STATIC_RUNTIME)
    message(FATAL_ERROR "The Debian package links the C++ runtime as a shared library: build it with "
                        "-DHISCAT_STATIC_RUNTIME=OFF (cmake --preset package && cmake --build --preset package)")
  endif()
  find_program(HISCAT_SHLIBDEPS dpkg-shlibdeps)
  if(NOT HISCAT_SHLIBDEPS)
    message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps for its dependencies: apt-get install dpkg-dev")
  endif()
endif()
