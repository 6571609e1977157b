# Installation and the Debian package.
#
#   cmake --install build --prefix DIR   DIR/bin/hiscat, DIR/share/man/man1/hiscat.1
#   (cd build && cpack -G DEB)           hiscat_<version>_<arch>.deb
#
# The package carries the manual page gzipped, as Debian policy asks; a plain
# install keeps it as written. Each has its own install component, and CPack
# is told which components go into the package.

include(GNUInstallDirs)

# The page names the project's version, filled in here.
set(HISCAT_MAN_PAGE ${PROJECT_BINARY_DIR}/man/hiscat.1)
configure_file(${PROJECT_SOURCE_DIR}/man/hiscat.1 ${HISCAT_MAN_PAGE} @ONLY)

install(TARGETS hiscat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(FILES ${HISCAT_MAN_PAGE}
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Manual)

find_program(HISCAT_GZIP gzip)
if(HISCAT_GZIP)
  set(HISCAT_MAN_GZ ${PROJECT_BINARY_DIR}/man/man1/hiscat.1.gz)
  # -n: no name or time stamp in the header, so the same page packs the same.
  add_custom_command(OUTPUT ${HISCAT_MAN_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man/man1
    COMMAND ${CMAKE_COMMAND} -E copy ${HISCAT_MAN_PAGE} ${PROJECT_BINARY_DIR}/man/man1/hiscat.1
    COMMAND ${HISCAT_GZIP} -9nf ${PROJECT_BINARY_DIR}/man/man1/hiscat.1
    DEPENDS ${HISCAT_MAN_PAGE}
    COMMENT "Compressing the manual page for the package"
    VERBATIM)
  add_custom_target(hiscat_man_gz ALL DEPENDS ${HISCAT_MAN_GZ})
  install(FILES ${HISCAT_MAN_GZ}
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT PackagedManual EXCLUDE_FROM_ALL)
  set(HISCAT_PACKAGED_MANUAL PackagedManual)
else()
  set(HISCAT_PACKAGED_MANUAL Manual)
endif()

set(CPACK_PACKAGE_NAME hiscat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "HISCAT")
set(CPACK_PACKAGE_CONTACT "HISCAT maintainers <maintainers@hiscat.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "histogram and scatter plot viewer for the terminal")
# The long description, wrapped as a control file wants it.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "HISCAT draws a histogram or a scatter plot of the numbers in a plain text"
  "file of one or two columns on an 80 x 25 character screen. Framed menus"
  "take typed, editable answers; each axis can be put on a log10, ln or power"
  "scale before plotting, and a panel shows the raw ranges and the row count."
  "It reads the file, the keyboard and the locale, and writes nothing but the"
  "screen.")
# One package of the chosen components.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime ${HISCAT_PACKAGED_MANUAL})
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_checks.cmake)

set(CPACK_DEBIAN_PACKAGE_NAME hiscat)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies as dpkg-shlibdeps (from dpkg-dev) finds them in the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
