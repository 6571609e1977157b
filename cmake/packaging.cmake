# Installation and the Debian package.
#
#   cmake --install build --prefix DIR [--strip]
#                                        DIR/bin/hiscat, DIR/share/man/man1/hiscat.1
#   (cd build && cpack -G DEB)           hiscat_<version>_<arch>.deb, with
#                                        usr/share/doc/hiscat/{copyright,changelog.gz}
#
# The package carries the manual page gzipped, as Debian policy asks; a plain
# install keeps it as written. Each has its own install component, and CPack
# is told which components go into the package.

include(GNUInstallDirs)
set(HISCAT_MAINTAINER "HISCAT maintainers <maintainers@hiscat.invalid>")

# The page names the project's version, filled into the template here.
set(HISCAT_MAN_PAGE ${PROJECT_BINARY_DIR}/man/hiscat.1)
configure_file(${PROJECT_SOURCE_DIR}/man/hiscat.1.in ${HISCAT_MAN_PAGE} @ONLY)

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

# The package's copyright file, in Debian's machine-readable format, holds
# the licence of LICENSE: the text after its copyright line, each line
# indented by one blank and an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE HISCAT_LICENSE)
string(REGEX REPLACE "^[^\n]*\n\n" "" HISCAT_LICENSE_TEXT "${HISCAT_LICENSE}")
string(REGEX REPLACE "\n+$" "" HISCAT_LICENSE_TEXT "${HISCAT_LICENSE_TEXT}")
string(REPLACE "\n\n" "\n.\n" HISCAT_LICENSE_TEXT "${HISCAT_LICENSE_TEXT}")
string(REPLACE "\n" "\n " HISCAT_LICENSE_TEXT "${HISCAT_LICENSE_TEXT}")
set(HISCAT_COPYRIGHT ${PROJECT_BINARY_DIR}/doc/copyright)
file(CONFIGURE OUTPUT ${HISCAT_COPYRIGHT} @ONLY CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: hiscat
Upstream-Contact: @HISCAT_MAINTAINER@

Files: *
Copyright: 2026 the HISCAT maintainers
License: 0BSD

License: 0BSD
 @HISCAT_LICENSE_TEXT@
]])
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${HISCAT_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT PackagedDocs EXCLUDE_FROM_ALL)

# The package's changelog is NEWS.md in Debian's changelog format, gzipped.
if(HISCAT_GZIP)
  set(HISCAT_CHANGELOG ${PROJECT_BINARY_DIR}/doc/changelog)
  add_custom_command(OUTPUT ${HISCAT_CHANGELOG}.gz
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.sh ${PROJECT_SOURCE_DIR}/NEWS.md hiscat
            ${HISCAT_MAINTAINER} ${HISCAT_CHANGELOG}
    COMMAND ${HISCAT_GZIP} -9nf ${HISCAT_CHANGELOG}
    DEPENDS ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.sh
    COMMENT "Writing the package changelog from NEWS.md"
    VERBATIM)
  add_custom_target(hiscat_changelog ALL DEPENDS ${HISCAT_CHANGELOG}.gz)
  install(FILES ${HISCAT_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT PackagedDocs EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME hiscat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "HISCAT")
set(CPACK_PACKAGE_CONTACT ${HISCAT_MAINTAINER})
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
set(CPACK_COMPONENTS_ALL Runtime ${HISCAT_PACKAGED_MANUAL} PackagedDocs)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_checks.cmake)
# For package_checks.cmake: how the program links the C++ runtime.
set(CPACK_HISCAT_STATIC_RUNTIME ${HISCAT_STATIC_RUNTIME})

set(CPACK_DEBIAN_PACKAGE_NAME hiscat)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies as dpkg-shlibdeps (from dpkg-dev) finds them in the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
