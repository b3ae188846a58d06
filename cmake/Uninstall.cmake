# cmake -DMANIFEST=build/install_manifest.txt -P cmake/Uninstall.cmake
# Removes every file the last `cmake --install` put in place (DESTDIR is
# honoured as when installing), then the folders left empty by that.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (install first)")
endif()
file(STRINGS "${MANIFEST}" _files)
set(_dirs)
foreach(_file IN LISTS _files)
  set(_path "$ENV{DESTDIR}${_file}")
  if(EXISTS "${_path}" OR IS_SYMLINK "${_path}")
    message(STATUS "Removing: ${_path}")
    file(REMOVE "${_path}")
  endif()
  get_filename_component(_dir "${_path}" DIRECTORY)
  list(APPEND _dirs "${_dir}")
endforeach()
list(REMOVE_DUPLICATES _dirs)
# The folders the install made for these files go too when nothing else is
# left in them (share/tessaly/help, share/icons/hicolor/48x48/apps, ...),
# up to the prefix's own bin, etc, share and lib, which stay.
foreach(_dir IN LISTS _dirs)
  get_filename_component(_name "${_dir}" NAME)
  while(IS_DIRECTORY "${_dir}" AND NOT _name MATCHES "^(bin|sbin|etc|share|lib|lib64|libexec)$"
        AND NOT _dir STREQUAL "$ENV{DESTDIR}" AND NOT _dir STREQUAL "/")
    file(GLOB _left "${_dir}/*" "${_dir}/.*")
    if(_left)
      break()
    endif()
    message(STATUS "Removing folder: ${_dir}")
    file(REMOVE_RECURSE "${_dir}")
    get_filename_component(_dir "${_dir}" DIRECTORY)
    get_filename_component(_name "${_dir}" NAME)
  endwhile()
endforeach()
