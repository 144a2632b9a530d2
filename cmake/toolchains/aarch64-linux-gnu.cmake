# aarch64-linux-gnu: 64-bit ARM, where GCC would contract multiply-adds by
# default. Runs under qemu-aarch64-static.
#   cmake -S . -B build-aarch64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SYNTHPLAN_TRIPLE aarch64-linux-gnu)
set(SYNTHPLAN_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-qemu.cmake)
