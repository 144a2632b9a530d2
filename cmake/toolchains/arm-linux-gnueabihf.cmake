# arm-linux-gnueabihf: 32-bit ARM (hard float), with no 128-bit integer type.
# Runs under qemu-arm-static.
#   cmake -S . -B build-arm --toolchain cmake/toolchains/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(SYNTHPLAN_TRIPLE arm-linux-gnueabihf)
set(SYNTHPLAN_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-qemu.cmake)
