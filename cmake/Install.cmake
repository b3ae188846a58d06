# Installation. Each program's folder installs its own target into bin/; this
# file puts the rest in place:
#   share/tessaly/                the installation folder (SourcePath): first.htm,
#                                 help/, icons/
#   share/applications/           tessaly.desktop
#   share/icons/hicolor/*/apps/   the application icon
#   <sysconfdir>/tessaly/registry.ini
#                                 the system-wide registry store with the keys the
#                                 programs read (see src/platform/registry.h)
# and the package (cmake/Package.cmake) and an `uninstall` target.
set(TESSALY_INSTALL_FOLDER ${CMAKE_INSTALL_DATADIR}/tessaly)

if(EXISTS ${CMAKE_SOURCE_DIR}/res/first.htm)
  install(FILES ${CMAKE_SOURCE_DIR}/res/first.htm DESTINATION ${TESSALY_INSTALL_FOLDER})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/help/ DESTINATION ${TESSALY_INSTALL_FOLDER}/help)
# The pages of the installation folder show the icon from icons/ beside them.
install(FILES ${CMAKE_SOURCE_DIR}/res/icons/tessaly.svg DESTINATION ${TESSALY_INSTALL_FOLDER}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/res/tessaly.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/res/icons/tessaly.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
file(GLOB _png_sizes RELATIVE ${CMAKE_SOURCE_DIR}/res/icons/hicolor ${CMAKE_SOURCE_DIR}/res/icons/hicolor/*)
foreach(size ${_png_sizes})
  install(FILES ${CMAKE_SOURCE_DIR}/res/icons/hicolor/${size}/tessaly.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()

# The registry store is written when installing, for the prefix installed to:
# SourcePath names the installation folder there, and the Word server's keys
# are written only when the server is built and its office is installed.
install(CODE "
  set(TESSALY_CONFIGURED_PREFIX \"${CMAKE_INSTALL_PREFIX}\")
  set(TESSALY_CONFIGURED_STORE \"${TESSALY_SYSTEM_REGISTRY_FILE}\")
  set(TESSALY_INSTALL_SYSCONFDIR \"${CMAKE_INSTALL_SYSCONFDIR}\")
  set(TESSALY_INSTALL_FOLDER \"${TESSALY_INSTALL_FOLDER}\")
  set(TESSALY_WORD_SERVER \"${TESSALY_HAVE_WORDSERVER}\")
  set(TESSALY_OFFICE_PROGRAM \"${TESSALY_OFFICE_PROGRAM_DIR}/soffice.bin\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/WriteSystemRegistry.cmake\")
")

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt -P ${CMAKE_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing the files the last install put in place")

include(${CMAKE_SOURCE_DIR}/cmake/Package.cmake)
