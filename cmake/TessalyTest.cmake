# tessaly_add_test(NAME SOURCES a.cpp b.cpp LIBS tessaly::engine LABELS unit [TIMEOUT s] [QTEST])
# One GoogleTest executable registered with ctest; the corpus folder and the
# source tree are handed to the tests through the environment. With QTEST it
# is a Qt Test program instead (its own main, Qt6::Test found by the caller),
# run on the offscreen platform; append to its ENVIRONMENT for more.
set(TESSALY_CORPUS_DIR "${CMAKE_SOURCE_DIR}/../shared/corpus/doc" CACHE PATH "Folder of real Word documents for tests")

function(tessaly_add_test name)
  cmake_parse_arguments(T "QTEST" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QTEST)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    TESSALY_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TESSALY_CORPUS_DIR="${TESSALY_CORPUS_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
  if(T_QTEST)
    # The browser of the preview pane as well: no GPU, and its sandbox off,
    # which it refuses to start without as root.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")
  endif()
endfunction()

# tessaly_test_loads_browser(test...): tests that start the preview pane's
# browser (QtWebEngine, with Chromium inside) and Qt's PDF view. Those
# libraries are not built with the sanitizers: Chromium's sized deletes look
# like type mismatches to AddressSanitizer, and both keep objects until the
# process ends, which LeakSanitizer reports. In a sanitized build these tests
# run with every other check on but those two.
function(tessaly_test_loads_browser)
  if(TESSALY_SANITIZE)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0")
  endif()
endfunction()
