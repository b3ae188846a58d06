# tessaly_add_fuzzer(NAME SOURCES harness.cpp LIBS tessaly::engine_core CORPUS dir)
#
# A libFuzzer target and the replay of its seed corpus. The harness defines
# LLVMFuzzerTestOneInput. In every build with tests, NAME_replay runs the
# harness once over each file of the corpus (ctest NAME_replay), so the saved
# inputs keep passing through the real code. With TESSALY_FUZZ (clang), NAME
# is the fuzzer itself: it and every library of the project under it are
# built with AddressSanitizer and UndefinedBehaviorSanitizer and with the
# coverage libFuzzer needs. Run it on a copy of the corpus:
#   build-fuzz/fuzz/engine/NAME -max_total_time=1800 corpus-copy/ fuzz/engine/corpus/
set(TESSALY_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

# Instruments the project's own libraries under `targets` for fuzzing, once each.
function(_tessaly_instrument_for_fuzzing)
  foreach(lib ${ARGN})
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(aliased ${lib} ALIASED_TARGET)
    if(aliased)
      set(lib ${aliased})
    endif()
    get_target_property(imported ${lib} IMPORTED)
    get_target_property(done ${lib} TESSALY_FUZZ_INSTRUMENTED)
    if(imported OR done)
      continue()
    endif()
    set_target_properties(${lib} PROPERTIES TESSALY_FUZZ_INSTRUMENTED TRUE)
    get_target_property(type ${lib} TYPE)
    set(deps "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      target_compile_options(${lib} PRIVATE ${TESSALY_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link)
      # Whatever links an instrumented library needs the sanitizer runtimes.
      target_link_options(${lib} INTERFACE -fsanitize=address,undefined)
      get_target_property(deps ${lib} LINK_LIBRARIES)
    endif()
    get_target_property(interfaceDeps ${lib} INTERFACE_LINK_LIBRARIES)
    foreach(dep ${deps} ${interfaceDeps})
      if(dep MATCHES "^tessaly")
        _tessaly_instrument_for_fuzzing(${dep})
      endif()
    endforeach()
  endforeach()
endfunction()

function(tessaly_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT IS_ABSOLUTE "${F_CORPUS}")
    set(F_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/${F_CORPUS})
  endif()
  if(TESSALY_TESTS)
    add_executable(${name}_replay ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS unit TIMEOUT 300)
  endif()
  if(TESSALY_FUZZ)
    _tessaly_instrument_for_fuzzing(${F_LIBS})
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE ${TESSALY_FUZZ_SANITIZERS} -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
  endif()
endfunction()
