# Shared by the Linux cross toolchain files: Debian's cross compiler for
# SYNTHPLAN_TRIPLE, and qemu-user to run what it builds (tests and CTest's
# end-to-end runs alike), so no binfmt registration is needed. Set
# CMAKE_SYSTEM_PROCESSOR, SYNTHPLAN_TRIPLE, SYNTHPLAN_QEMU and optionally
# SYNTHPLAN_CPU_FLAGS first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${SYNTHPLAN_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SYNTHPLAN_TRIPLE}-g++)
set(CMAKE_C_FLAGS_INIT "${SYNTHPLAN_CPU_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${SYNTHPLAN_CPU_FLAGS}")
# -L: where qemu finds the target's dynamic loader and libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR ${SYNTHPLAN_QEMU} -L /usr/${SYNTHPLAN_TRIPLE})
# Libraries and packages of the target only: the host's GoogleTest would not
# link, so the tests build GoogleTest for the target from its sources.
set(CMAKE_FIND_ROOT_PATH /usr/${SYNTHPLAN_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
