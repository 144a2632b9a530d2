# GoogleTest for the tests, from the first place that has it:
#   1. an installed package (find_package; turn it off with
#      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON);
#   2. GoogleTest sources: SYNTHPLAN_GTEST_SOURCE_DIR, or the ones Debian's
#      googletest package installs in /usr/src/googletest, built for the
#      target, which is what a cross build needs;
#   3. one short download of SYNTHPLAN_GTEST_URL (empty: never download).
# Defines GTest::gtest_main, or sets SYNTHPLAN_GTEST_MISSING to the reason.
set(SYNTHPLAN_GTEST_SOURCE_DIR "" CACHE PATH "GoogleTest sources to build the tests with")
set(SYNTHPLAN_GTEST_URL "https://github.com/google/googletest/archive/refs/tags/v1.14.0.tar.gz"
    CACHE STRING "Where to download GoogleTest when no other is found; empty to never download")
unset(SYNTHPLAN_GTEST_MISSING)

# Sources asked for by name must be there: falling back to others would
# test with a GoogleTest nobody chose.
if(SYNTHPLAN_GTEST_SOURCE_DIR AND NOT EXISTS "${SYNTHPLAN_GTEST_SOURCE_DIR}/googletest/CMakeLists.txt")
  message(FATAL_ERROR "SYNTHPLAN_GTEST_SOURCE_DIR is ${SYNTHPLAN_GTEST_SOURCE_DIR}, which holds no "
                      "GoogleTest sources (no googletest/CMakeLists.txt there)")
endif()

find_package(GTest QUIET)
if(GTest_FOUND)
  message(STATUS "GoogleTest: installed package")
  return()
endif()

set(_synthplan_gtest_sources "")
foreach(dir IN ITEMS "${SYNTHPLAN_GTEST_SOURCE_DIR}" /usr/src/googletest)
  if(dir AND EXISTS "${dir}/googletest/CMakeLists.txt")
    set(_synthplan_gtest_sources "${dir}")
    break()
  endif()
endforeach()

if(NOT _synthplan_gtest_sources AND SYNTHPLAN_GTEST_URL)
  # Tried once, briefly: a machine without the network learns it in seconds.
  set(_synthplan_gtest_archive "${PROJECT_BINARY_DIR}/_deps/googletest.tar.gz")
  if(NOT EXISTS "${_synthplan_gtest_archive}")
    message(STATUS "GoogleTest: downloading ${SYNTHPLAN_GTEST_URL}")
    file(DOWNLOAD "${SYNTHPLAN_GTEST_URL}" "${_synthplan_gtest_archive}.part" TIMEOUT 30
         INACTIVITY_TIMEOUT 10 STATUS _synthplan_gtest_status)
    list(GET _synthplan_gtest_status 0 _synthplan_gtest_code)
    if(_synthplan_gtest_code EQUAL 0)
      file(RENAME "${_synthplan_gtest_archive}.part" "${_synthplan_gtest_archive}")
    else()
      file(REMOVE "${_synthplan_gtest_archive}.part")
      message(STATUS "GoogleTest: download failed: ${_synthplan_gtest_status}")
    endif()
  endif()
  if(EXISTS "${_synthplan_gtest_archive}")
    file(ARCHIVE_EXTRACT INPUT "${_synthplan_gtest_archive}"
         DESTINATION "${PROJECT_BINARY_DIR}/_deps/googletest-src")
    file(GLOB _synthplan_gtest_sources "${PROJECT_BINARY_DIR}/_deps/googletest-src/*")
  endif()
endif()

if(_synthplan_gtest_sources)
  message(STATUS "GoogleTest: building the sources in ${_synthplan_gtest_sources}")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory("${_synthplan_gtest_sources}" "${PROJECT_BINARY_DIR}/_deps/googletest-build"
                   EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main) # older GoogleTest names it only gtest_main
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  return()
endif()

set(SYNTHPLAN_GTEST_MISSING
    "GoogleTest was not found, so synthplan's tests are not built. Install Debian's "
    "libgtest-dev or googletest package, or configure with "
    "-DSYNTHPLAN_GTEST_SOURCE_DIR=<GoogleTest sources> or -DGTest_DIR=<its CMake package>.")
string(CONCAT SYNTHPLAN_GTEST_MISSING ${SYNTHPLAN_GTEST_MISSING})
message(WARNING "${SYNTHPLAN_GTEST_MISSING}")
