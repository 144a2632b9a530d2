# Cortex-M0+: no FPU, no divide instruction. Run under QEMU's micro:bit.
#   cmake -S . -B build-m0plus --toolchain cmake/toolchains/cortex-m0plus.cmake
set(SYNTHPLAN_CPU_FLAGS "-mcpu=cortex-m0plus -mthumb")
set(SYNTHPLAN_QEMU_MACHINE microbit CACHE STRING "QEMU machine that runs the firmware check")
# The CPU that installed files and packages are named for.
set(SYNTHPLAN_CPU cortex-m0plus)
include(${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake)
