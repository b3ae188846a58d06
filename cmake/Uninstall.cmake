# cmake -DMANIFEST=build/install_manifest.txt -P cmake/Uninstall.cmake
# Removes every file the last `cmake --install` put in place (DESTDIR is
# honoured as when installing), then the folders of our own that are left
# empty: share/tessaly/..., etc/tessaly. Shared folders (bin, share/applications,
# share/icons/...) stay.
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
foreach(_dir IN LISTS _dirs)
  # Climb while the folder is one of ours (a "tessaly" folder or below one)
  # and empty.
  while(_dir MATCHES "/tessaly(/|$)" AND IS_DIRECTORY "${_dir}")
    file(GLOB _left "${_dir}/*" "${_dir}/.*")
    if(_left)
      break()
    endif()
    message(STATUS "Removing folder: ${_dir}")
    file(REMOVE_RECURSE "${_dir}")
    get_filename_component(_dir "${_dir}" DIRECTORY)
  endwhile()
endforeach()
