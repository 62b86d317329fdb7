# Build helpers shared by every subsystem.
#
# kw_subsystem(NAME DEPS ... PRIVATE_DEPS ...) makes the static library kw_NAME
# from every .cpp in the calling folder (an interface library while the folder
# has none yet), with the project root on the include path, and adds it to
# kw_all. DEPS reach the library's users; PRIVATE_DEPS (include paths and
# compile settings) stay inside the library and only its link reaches them.
#
# kw_add_tests(SUB) builds tests/SUB/*.cpp into test_SUB and tests/SUB/gl/*.cpp
# into test_SUB_gl, which is labelled "gl" and needs a display (Xvfb).
# KWENDO_TEST_ONLY and KWENDO_TEST_SKIP (lists of such suite names, empty by
# default) choose the suites a configuration builds: only those named in the
# first when it is set, never those named in the second. A suite
# links kw_SUB when that library exists, else kw_all; a gl suite also links
# kw_platform for its window and context. KWENDO_DISPLAY_TESTS=OFF leaves the
# gl suites out (for configurations that only run the tests without a display).
# Every suite compiles with one shared precompiled header of GoogleTest and the
# standard headers the tests use most (KWENDO_PCH=OFF compiles without it), and
# without optimisation whatever the build type.

if(NOT TARGET kw_all)
  add_library(kw_all INTERFACE)
endif()

function(kw_subsystem name)
  cmake_parse_arguments(KW "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(srcs)
    add_library(kw_${name} STATIC ${srcs})
    target_include_directories(kw_${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(kw_${name} PUBLIC ${KW_DEPS} PRIVATE ${KW_PRIVATE_DEPS})
    if(KWENDO_FUZZ)
      # Coverage feedback for the fuzz targets (see the top-level CMakeLists).
      target_compile_options(kw_${name} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  else()
    add_library(kw_${name} INTERFACE)
    target_include_directories(kw_${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(kw_${name} INTERFACE ${KW_DEPS})
  endif()
  target_link_libraries(kw_all INTERFACE kw_${name})
endfunction()

# The suites share one set of compile flags, so one precompiled header, made
# by a small object library, serves them all.
function(kw_test_pch)
  if(TARGET kw_test_pch OR NOT KWENDO_PCH)
    return()
  endif()
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/kw_test_pch.cpp"
    CONTENT "// Holds the tests' precompiled header.\n")
  add_library(kw_test_pch OBJECT "${PROJECT_BINARY_DIR}/kw_test_pch.cpp")
  target_link_libraries(kw_test_pch PRIVATE GTest::gtest)
  kw_test_settings(kw_test_pch)
  target_precompile_headers(kw_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstdlib>
    <cstring> <filesystem> <fstream> <map> <sstream> <string> <thread> <vector>)
endfunction()

# Include paths and definitions every suite is compiled with.
function(kw_test_settings target)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${target} PRIVATE
    KWENDO_CORPUS_DIR="${KWENDO_CORPUS_DIR}"
    KWENDO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KWENDO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The suites' own code only drives and checks the libraries, which keep the
  # build type's optimisation: compiled without it, the suites build in about
  # a third less time and run nearly as fast.
  target_compile_options(${target} PRIVATE -O0)
  # GCC 12 reports false -Warray-bounds and -Wstringop-overflow in the
  # standard library's inlined string code (the short-string buffer) of suites
  # compiled with the precompiled header; whether they fire depends on the
  # optimisation level and on lengths such as the build folder's path.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
endfunction()

function(kw_add_tests sub)
  kw_test_pch()
  set(dir "${PROJECT_SOURCE_DIR}/tests/${sub}")
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  file(GLOB glsrcs CONFIGURE_DEPENDS "${dir}/gl/*.cpp")
  foreach(kind plain gl)
    if(kind STREQUAL "plain")
      set(files ${srcs})
      set(exe test_${sub})
    else()
      set(files ${glsrcs})
      set(exe test_${sub}_gl)
    endif()
    if(NOT files OR (kind STREQUAL "gl" AND NOT KWENDO_DISPLAY_TESTS))
      continue()
    endif()
    if((KWENDO_TEST_ONLY AND NOT exe IN_LIST KWENDO_TEST_ONLY) OR exe IN_LIST KWENDO_TEST_SKIP)
      continue()
    endif()
    add_executable(${exe} ${files})
    # A suite links its own subsystem when there is one, else everything.
    if(TARGET kw_${sub})
      target_link_libraries(${exe} PRIVATE kw_${sub} GTest::gtest GTest::gtest_main)
    else()
      target_link_libraries(${exe} PRIVATE kw_all GTest::gtest GTest::gtest_main)
    endif()
    kw_test_settings(${exe})
    if(KWENDO_PCH)
      target_precompile_headers(${exe} REUSE_FROM kw_test_pch)
    endif()
    if(kind STREQUAL "gl")
      # Suites that draw need a window and a context from the platform layer.
      if(TARGET kw_platform AND NOT sub STREQUAL "platform")
        target_link_libraries(${exe} PRIVATE kw_platform)
      endif()
      # tests/on_display.sh starts each test on an X display no other test
      # holds when scripts/test runs two servers side by side.
      set_property(TARGET ${exe} PROPERTY CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/tests/on_display.sh")
      gtest_discover_tests(${exe} PROPERTIES LABELS gl DISCOVERY_TIMEOUT 60)
    else()
      gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60)
    endif()
  endforeach()
endfunction()
