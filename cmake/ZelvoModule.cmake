# zelvo_module(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [PCH QT|FFMPEG ...])
#   One static library per source folder. Headers are included from src/ ("platform/core/MediaTime.h").
# zelvo_test(<name> SOURCES ... DEPS ... [LABEL unit|integration|slow] [LOCK <resource>])
#   LOCK keeps the program's tests from running beside others holding the same resource: tests that
#   show windows on, capture or send input to the shared display, or play into and listen on the
#   shared sound server's sink, would see or hear each other (they take the lock "desktop").
#   A GoogleTest program whose cases CTest discovers when the tests run. Its main (tests/support)
#   selects Qt's offscreen platform unless the environment chose one.

set(ZELVO_SOURCE_ROOT "${PROJECT_SOURCE_DIR}/src")

set(ZELVO_PCH_QT <QtCore/QObject> <QtCore/QString> <QtCore/QVector> <QtCore/QTimer>
                 <QtGui/QImage> <QtGui/QPainter>)
set(ZELVO_PCH_FFMPEG "${PROJECT_SOURCE_DIR}/cmake/pch/FFmpegPch.h")

function(zelvo_apply_warnings target)
  target_compile_options(${target} PRIVATE ${ZELVO_WARNINGS})
endfunction()

function(zelvo_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS;PCH" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${ZELVO_SOURCE_ROOT}")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
  zelvo_apply_warnings(${name})
  set(headers "")
  foreach(kind IN LISTS ARG_PCH)
    if(kind STREQUAL "QT")
      list(APPEND headers ${ZELVO_PCH_QT})
    elseif(kind STREQUAL "FFMPEG")
      list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${ZELVO_PCH_FFMPEG}>")
    endif()
  endforeach()
  if(headers)
    target_precompile_headers(${name} PRIVATE ${headers})
  endif()
endfunction()

function(zelvo_test name)
  cmake_parse_arguments(ARG "" "LABEL;LOCK" "SOURCES;DEPS" ${ARGN})
  if(NOT ZELVO_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zelvo_test_support)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  zelvo_apply_warnings(${name})
  set(label unit)
  if(ARG_LABEL)
    set(label ${ARG_LABEL})
  endif()
  set(properties LABELS ${label})
  if(ARG_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties}
    TEST_PREFIX "${name}.")
endfunction()

# zelvo_fuzzer(<name> SOURCES ... DEPS ... [CORPUS <dir>])
#   A libFuzzer target (LLVMFuzzerTestOneInput). With clang and ZELVO_FUZZ=ON it links libFuzzer
#   (and is listed in <build>/fuzzers.txt for scripts/fuzz);
#   otherwise it links a replay main, and CTest feeds it every file of the seed corpus so the
#   entry point is built and exercised in every test run.
function(zelvo_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(NOT ZELVO_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  zelvo_apply_warnings(${name})
  if(ZELVO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # scripts/fuzz reads the list: name, program and seed corpus of every target.
    set_property(GLOBAL APPEND PROPERTY ZELVO_FUZZERS "${name}|$<TARGET_FILE:${name}>|${ARG_CORPUS}")
  else()
    target_link_libraries(${name} PRIVATE zelvo_fuzz_replay)
    if(ARG_CORPUS)
      add_test(NAME ${name}.replay COMMAND ${name} "${ARG_CORPUS}")
      set_tests_properties(${name}.replay PROPERTIES LABELS unit)
    endif()
  endif()
endfunction()
