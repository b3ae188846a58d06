# Runs at install time (from cmake/Install.cmake): writes the system-wide
# registry store with the keys the programs read.
#
# The store goes where the programs look for it when the prefix is the one
# the build was configured with (/usr/local/etc/tessaly, or /etc/tessaly for
# /usr); an install into another prefix (`cmake --install build --prefix DIR`)
# keeps it inside DIR, at DIR/etc/tessaly, where TESSALY_SYSTEM_REGISTRY can
# name it.
if(CMAKE_INSTALL_PREFIX STREQUAL TESSALY_CONFIGURED_PREFIX)
  set(_store "${TESSALY_CONFIGURED_STORE}")
else()
  set(_store "${CMAKE_INSTALL_PREFIX}/${TESSALY_INSTALL_SYSCONFDIR}/tessaly/registry.ini")
endif()

# The installation folder as a program path: C: is the root file system. The
# program appends file names to it directly, so it ends with a backslash.
string(REPLACE "/" "\\\\" _source_path "C:${CMAKE_INSTALL_PREFIX}/${TESSALY_INSTALL_FOLDER}/")
string(REGEX REPLACE "(\\\\\\\\)+" "\\\\\\\\" _source_path "${_source_path}")

set(_text "; Tessaly system-wide registry, written by the install step.
; Every user's programs read it; their own changes go to
; ~/.config/tessaly/registry.ini, which takes precedence.

[HKEY_LOCAL_MACHINE\\Software\\Orlenvik\\Tessaly]
SourcePath=REG_SZ:${_source_path}
")
if(TESSALY_WORD_SERVER AND EXISTS "${TESSALY_OFFICE_PROGRAM}")
  # The Word version the "Word.Application" server emulates, and the class of
  # its documents, which the preview marks as safe to show.
  string(APPEND _text "
[HKEY_CLASSES_ROOT\\Word.Application\\CurVer]
@=REG_SZ:Word.Application.11

[HKEY_CLASSES_ROOT\\Word.Document\\CurVer]
@=REG_SZ:Word.Document.8

[HKEY_CLASSES_ROOT\\Word.Document.8]
@=REG_SZ:Microsoft Word 97 - 2003 Document
")
else()
  message(STATUS "No Word server or no office at ${TESSALY_OFFICE_PROGRAM}: the Word keys are not written")
endif()

set(_target "$ENV{DESTDIR}${_store}")
message(STATUS "Installing: ${_target}")
file(WRITE "${_target}" "${_text}")
# The manifest lists installed paths without DESTDIR, as file(INSTALL) does.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_store}")
