# i686-linux-gnu: 32-bit x86, with double arithmetic in SSE2 rather than the
# x87 unit, whose extended precision would change the digits (the plan
# refuses to compile without it). Runs under qemu-i386-static.
#   cmake -S . -B build-i686 --toolchain cmake/toolchains/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SYNTHPLAN_TRIPLE i686-linux-gnu)
set(SYNTHPLAN_QEMU qemu-i386-static)
set(SYNTHPLAN_CPU_FLAGS "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-qemu.cmake)
