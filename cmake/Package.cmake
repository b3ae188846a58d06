# The Debian package, built by CPack from a build configured for /usr:
#   tools/build-deb    (cmake -DCMAKE_INSTALL_PREFIX=/usr ..., then cpack)
# It holds what `cmake --install` puts in place, with the registry store at
# /etc/tessaly/registry.ini as a conffile: dpkg keeps a person's edits over an
# upgrade and removes it on purge.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaly)
set(CPACK_PACKAGE_VENDOR "Orlenvik")
set(CPACK_PACKAGE_CONTACT "Tessaly developers <tessaly@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "repairs damaged Word 97-2003 documents")
set(CPACK_PACKAGE_DESCRIPTION "Tessaly repairs damaged Microsoft Word 97-2003 documents (.doc) into a
repaired Word document or plain text, in a desktop window (tessaly) or from
the command line (tessaly-repair). Its own engine restores the compound
file and, when needed, recovers text, tables, hyperlinks and pictures from
the damaged bytes; LibreOffice, run headless and privately, writes the
repaired document. tessaly-inspect reports what the engine finds in a file.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps; what they load or
# start at run time is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(_depends)
if(TESSALY_HAVE_WORDSERVER)
  # The Word server starts the office's soffice.bin; a desktop LibreOffice does too.
  list(APPEND _depends "libreoffice-writer-nogui | libreoffice-writer")
endif()
if(TARGET tessaly)
  # The window's platform plugin, its SVG icons, the preview's web and PDF views.
  list(APPEND _depends libqt6widgets6 qt6-qpa-plugins libqt6svg6 libqt6webenginewidgets6 libqt6pdfwidgets6)
endif()
list(JOIN _depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The store lies outside the prefix (/etc), so the package is staged with DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles "${TESSALY_SYSTEM_REGISTRY_FILE}\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/PackageCheck.cmake)
set(CPACK_TESSALY_PREFIX "${CMAKE_INSTALL_PREFIX}")
include(CPack)
