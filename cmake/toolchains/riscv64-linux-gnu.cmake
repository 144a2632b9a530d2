# riscv64-linux-gnu: 64-bit RISC-V. Runs under qemu-riscv64-static.
#   cmake -S . -B build-riscv64 --toolchain cmake/toolchains/riscv64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(SYNTHPLAN_TRIPLE riscv64-linux-gnu)
set(SYNTHPLAN_QEMU qemu-riscv64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-qemu.cmake)
