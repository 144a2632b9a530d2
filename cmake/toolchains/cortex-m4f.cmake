# Cortex-M4F: a single-precision FPU, so doubles are still done in software.
# Run under QEMU's MPS2 AN386.
#   cmake -S . -B build-m4f --toolchain cmake/toolchains/cortex-m4f.cmake
set(SYNTHPLAN_CPU_FLAGS "-mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16")
set(SYNTHPLAN_QEMU_MACHINE mps2-an386 CACHE STRING "QEMU machine that runs the firmware check")
# The CPU that installed files and packages are named for.
set(SYNTHPLAN_CPU cortex-m4f)
include(${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake)
