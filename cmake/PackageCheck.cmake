# Read by cpack: a Debian package installs into /usr, and its programs look
# for the registry store where they were built to look (/etc for /usr).
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_TESSALY_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "The package needs a build configured with -DCMAKE_INSTALL_PREFIX=/usr "
                      "(this one is for ${CPACK_TESSALY_PREFIX}); tools/build-deb makes one.")
endif()
