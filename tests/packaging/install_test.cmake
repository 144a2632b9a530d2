# Installs the build into a fresh prefix, checks the installed tree, then
# builds and runs a user's project against it: with find_package, and with
# nothing but the compiler and pkg-config, from C++ and from C.
# Run with BUILD_DIR, the install directories BINDIR, INCLUDEDIR, LIBDIR,
# MANDIR and DOCDIR as configured, SHARED (a shared library build), and what
# tests/packaging/consumer/common.cmake needs.
cmake_minimum_required(VERSION 3.20)
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
include(${SOURCE_DIR}/tests/packaging/consumer/common.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})

file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)

# The README's Installing section names every header installed, by its
# path under include/synthplan/, so that its list follows the install rules.
file(READ ${SOURCE_DIR}/README.md readme)
string(REGEX MATCH "\n## Installing\n.*" installing "${readme}")
string(REGEX REPLACE "^\n## Installing\n" "" installing "${installing}")
string(REGEX REPLACE "\n## .*" "" installing "${installing}")
string(REPLACE "\n" " " installing "${installing}")
foreach(file IN LISTS installed)
  if(file MATCHES "^${INCLUDEDIR}/synthplan/(.*)$")
    set(header "${CMAKE_MATCH_1}")
    string(FIND "${installing}" "`${header}`" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the README's Installing section does not name ${header}, which is installed")
    endif()
  endif()
endforeach()
string(TOLOWER "${CONFIG}" config)
set(expected
    ${BINDIR}/synthplan
    ${BINDIR}/synthplan-sweep
    ${INCLUDEDIR}/synthplan/board.hpp
    ${INCLUDEDIR}/synthplan/calibration.hpp
    ${INCLUDEDIR}/synthplan/detail/elementary.hpp
    ${INCLUDEDIR}/synthplan/detail/exact_double.hpp
    ${INCLUDEDIR}/synthplan/detail/wide_integer.hpp
    ${INCLUDEDIR}/synthplan/export.h
    ${INCLUDEDIR}/synthplan/nearest.hpp
    ${INCLUDEDIR}/synthplan/ordinary.hpp
    ${INCLUDEDIR}/synthplan/plan.h
    ${INCLUDEDIR}/synthplan/plan.hpp
    ${INCLUDEDIR}/synthplan/search.hpp
    ${INCLUDEDIR}/synthplan/spur.hpp
    ${INCLUDEDIR}/synthplan/alias.hpp
    ${INCLUDEDIR}/synthplan/hop.hpp
    ${INCLUDEDIR}/synthplan/load.hpp
    ${INCLUDEDIR}/synthplan/settle.hpp
    ${INCLUDEDIR}/synthplan/text.hpp
    ${INCLUDEDIR}/synthplan/version.h
    ${LIBDIR}/cmake/synthplan/synthplanConfig.cmake
    ${LIBDIR}/cmake/synthplan/synthplanConfigVersion.cmake
    ${LIBDIR}/cmake/synthplan/synthplanTargets-${config}.cmake
    ${LIBDIR}/cmake/synthplan/synthplanTargets.cmake
    ${LIBDIR}/pkgconfig/synthplan.pc
    ${MANDIR}/man1/synthplan-sweep.1.gz
    ${MANDIR}/man1/synthplan.1.gz
    ${DOCDIR}/changelog.gz
    ${DOCDIR}/copyright)
# The library, static or shared with its soname and development links.
if(SHARED)
  list(APPEND expected ${LIBDIR}/libsynthplan.so ${LIBDIR}/libsynthplan.so.${major}
       ${LIBDIR}/libsynthplan.so.${version})
  # The installed commands find it by their RUNPATH, with no help.
  unset(ENV{LD_LIBRARY_PATH})
  run(${prefix}/${BINDIR}/synthplan 60000000)
  if(NOT output MATCHES "pllout = 59999999.985423 Hz")
    message(FATAL_ERROR "the installed synthplan: ${output}")
  endif()
  # Python's ctypes takes it from the installed tree, as the README shows.
  find_program(python NAMES python3)
  if(python)
    run(${python} -c "import ctypes\nlib = ctypes.CDLL('${prefix}/${LIBDIR}/libsynthplan.so.1')\nlib.synthplan_version.restype = ctypes.c_char_p\nprint(lib.synthplan_version())")
    if(NOT output STREQUAL "b'${version}'\n")
      message(FATAL_ERROR "ctypes from the installed tree: ${output}")
    endif()
  endif()
  # The programs built against it find it where it was installed.
  set(ENV{LD_LIBRARY_PATH} ${prefix}/${LIBDIR})
else()
  list(APPEND expected ${LIBDIR}/libsynthplan.a)
endif()
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed tree:\n${installed}\nexpected:\n${expected}")
endif()

build_consumer(-DHOW=package -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=${CONFIG})

# pkg-config, as a Makefile would use it: the flags, then the compiler.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run(pkg-config --modversion synthplan)
if(NOT output STREQUAL "${version}\n")
  message(FATAL_ERROR "pkg-config --modversion synthplan: ${output}")
endif()
run(pkg-config --cflags --libs synthplan)
separate_arguments(pc_flags UNIX_COMMAND "${output}")
if(NOT "-ffp-contract=off" IN_LIST pc_flags)
  message(FATAL_ERROR "pkg-config gives no -ffp-contract=off: ${output}")
endif()
separate_arguments(cxx_flags UNIX_COMMAND "${CXXFLAGS}")
separate_arguments(c_flags UNIX_COMMAND "${CFLAGS}")
# C++17, which g++ 11 and later take by default and clang 14 does not.
run(${CXX} -std=c++17 ${cxx_flags} ${SOURCE_DIR}/tests/packaging/consumer/main.cpp ${pc_flags} -o ${WORK_DIR}/pc_app)
expect_output(${WORK_DIR}/pc_app "${expected_cxx}")
# The C compiler driver links no C++ runtime: the library must not need one.
run(${CC} -std=c99 -Wall -Wextra -Wpedantic -Werror ${c_flags} ${SOURCE_DIR}/tests/packaging/consumer/main.c
    ${pc_flags} -o ${WORK_DIR}/pc_app_c)
expect_output(${WORK_DIR}/pc_app_c "${expected_c}")
message(STATUS "installed and used: ${prefix}")
