# Packages of the installed tree through CPack, from a build directory:
#   cpack -G DEB   a Debian package, installing under /usr
#   cpack -G TGZ   a tarball of the same tree
set(CPACK_PACKAGE_NAME synthplan)
set(CPACK_PACKAGE_VENDOR "the synthplan authors")
set(CPACK_PACKAGE_CONTACT "the synthplan authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plan the DDS and PLL settings of a frequency synthesizer")
# Wrapped for Debian's control file, which shows it as it stands.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "synthplan plans a two-stage frequency synthesizer: a direct digital"
       "synthesizer with a 32-bit phase accumulator clocked at 80 MHz, driving a"
       "phase-locked loop with reference divider 23. For a desired PLL output in"
       "whole hertz it chooses the feedback divider and the DDS tuning word, and"
       "reports the frequencies those settings really give, to the microhertz,"
       "the same on every platform. The package holds the commands synthplan and"
       "synthplan-sweep, and the plan as a C and C++ library with its headers,"
       "CMake package and pkg-config file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Named for what the package holds: the system and CPU, or for firmware the
# Cortex-M CPU that its library is built for.
if(SYNTHPLAN_BARE_METAL AND SYNTHPLAN_CPU)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${SYNTHPLAN_CPU})
else()
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_GENERATOR TGZ)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Debian architecture of the CPU built for: a cross build's package
# holds the target's executables, not the build machine's.
set(synthplan_debian_architectures
    x86_64=amd64 aarch64=arm64 arm=armhf armv7=armhf armv7l=armhf i386=i386 i686=i386 s390x=s390x
    riscv64=riscv64)
foreach(pair IN LISTS synthplan_debian_architectures)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 processor)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL processor)
    list(GET pair 1 CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  endif()
endforeach()
# The dependencies dpkg-shlibdeps finds (none for static executables), and
# for a shared library the shlibs file that lets others depend on it. A
# cross build's executables are not the build machine's to inspect.
if(NOT CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
