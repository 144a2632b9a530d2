# s390x-linux-gnu: big-endian. Runs under qemu-s390x-static.
#   cmake -S . -B build-s390x --toolchain cmake/toolchains/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(SYNTHPLAN_TRIPLE s390x-linux-gnu)
set(SYNTHPLAN_QEMU qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-qemu.cmake)
