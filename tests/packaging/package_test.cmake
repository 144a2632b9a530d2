# Makes the Debian package and the tarball with CPack, checks that each holds
# exactly the installed tree with sound permissions, then unpacks the Debian
# package into a scratch root and runs its synthplan.
# Run with SOURCE_DIR, BUILD_DIR, WORK_DIR, CONFIG, SYNTHPLAN (the built command, whose
# default plan the packaged one must print), STATIC (whether it is linked
# statically) and DPKG_DEB (empty where the machine has none: then only the
# tarball is checked).
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})

# run(), as the consumer checks have it.
include(${SOURCE_DIR}/tests/packaging/consumer/common.cmake)

# The files of a directory, relative to it and sorted.
function(files_under dir out_var)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
  list(SORT found)
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

function(expect_same what got expected)
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "${what}:\n${got}\nthe installed tree:\n${expected}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/tree --config ${CONFIG})
files_under(${WORK_DIR}/tree installed)
run(${SYNTHPLAN})
set(default_plan "${output}")

set(generators TGZ)
if(DPKG_DEB)
  list(APPEND generators DEB)
endif()
foreach(generator IN LISTS generators)
  run(${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -G ${generator} -C ${CONFIG}
      -B ${WORK_DIR}/packages)
endforeach()

# The tarball: one top folder holding the installed tree.
file(GLOB tarball ${WORK_DIR}/packages/*.tar.gz)
list(LENGTH tarball count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one tarball, found: ${tarball}")
endif()
file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${WORK_DIR}/tgz)
get_filename_component(top ${tarball} NAME)
string(REGEX REPLACE "\\.tar\\.gz$" "" top "${top}")
files_under(${WORK_DIR}/tgz/${top} in_tarball)
expect_same("the tarball ${tarball} holds" "${in_tarball}" "${installed}")

if(NOT DPKG_DEB)
  message(STATUS "no dpkg-deb: the Debian package is not checked")
  return()
endif()
file(GLOB deb ${WORK_DIR}/packages/*.deb)
list(LENGTH deb count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one Debian package, found: ${deb}")
endif()

# Its fields, as dpkg reads them.
foreach(field Package Version Architecture Maintainer Section Description)
  run(${DPKG_DEB} --field ${deb} ${field})
  if(output STREQUAL "" OR output STREQUAL "\n")
    message(FATAL_ERROR "${deb} has no ${field} field")
  endif()
endforeach()
# Static executables: no dependencies on shared libraries. Dynamic ones
# depend on the C library at least, as dpkg-shlibdeps finds.
run(${DPKG_DEB} --field ${deb} Depends)
if(STATIC AND NOT output MATCHES "^\n?$")
  message(FATAL_ERROR "${deb} has static executables but depends on: ${output}")
elseif(NOT STATIC AND NOT output MATCHES "libc6")
  message(FATAL_ERROR "${deb} has dynamic executables but depends on: \"${output}\"")
endif()

# Its contents, under /usr, owned by root: executables 0755, the rest 0644.
run(${DPKG_DEB} --contents ${deb})
string(REPLACE "\n" ";" lines "${output}")
set(in_deb)
foreach(line IN LISTS lines)
  if(line MATCHES "^-([rwx-]+) ([^ ]+) +[0-9]+ [^ ]+ [^ ]+ \\./usr/(.*)$")
    set(mode ${CMAKE_MATCH_1})
    set(owner ${CMAKE_MATCH_2})
    set(path ${CMAKE_MATCH_3})
    if(path MATCHES "^bin/")
      set(want rwxr-xr-x)
    else()
      set(want rw-r--r--)
    endif()
    if(NOT mode STREQUAL want OR NOT owner STREQUAL "root/root")
      message(FATAL_ERROR "${deb}: ${line}")
    endif()
    list(APPEND in_deb ${path})
  elseif(line MATCHES "^l[rwx-]+ root/root +0 [^ ]+ [^ ]+ \\./usr/([^ ]*) -> ")
    list(APPEND in_deb ${CMAKE_MATCH_1}) # a shared library's links
  elseif(line MATCHES "^[-l]")
    message(FATAL_ERROR "${deb} holds a file outside /usr: ${line}")
  endif()
endforeach()
list(SORT in_deb)
expect_same("the Debian package ${deb} holds" "${in_deb}" "${installed}")

# Unpacked as dpkg would install it, its synthplan plans as the built one.
run(${DPKG_DEB} -x ${deb} ${WORK_DIR}/root)
file(GLOB shared_library ${WORK_DIR}/root/usr/*/libsynthplan.so.*)
if(shared_library)
  list(GET shared_library 0 shared_library)
  get_filename_component(library_dir "${shared_library}" DIRECTORY)
  set(ENV{LD_LIBRARY_PATH} ${library_dir})
endif()
run(${WORK_DIR}/root/usr/bin/synthplan)
if(NOT output STREQUAL default_plan OR NOT output MATCHES "\\(desired = 55000002\\.000000 Hz\\)")
  message(FATAL_ERROR "the packaged synthplan printed:\n${output}the built one:\n${default_plan}")
endif()
message(STATUS "packages checked: ${tarball} ${deb}")
