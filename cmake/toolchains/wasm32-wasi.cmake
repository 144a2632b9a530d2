# WebAssembly for the page: clang's own wasm32 target with wasi-libc and
# libc++, for memory and the sweep's strings. Debian:
# clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libclang-rt-14-dev-wasm32.
#   cmake -S . -B build-wasm --toolchain cmake/toolchains/wasm32-wasi.cmake
# A host build with -DSYNTHPLAN_WEB=ON configures and builds this itself.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

if(NOT CMAKE_C_COMPILER)
  find_program(CMAKE_C_COMPILER NAMES clang-14 clang-15 clang-16 clang REQUIRED)
endif()
if(NOT CMAKE_CXX_COMPILER)
  find_program(CMAKE_CXX_COMPILER NAMES clang++-14 clang++-15 clang++-16 clang++ REQUIRED)
endif()
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# Archives of wasm objects need an index that only LLVM's tools write.
find_program(CMAKE_AR NAMES llvm-ar-14 llvm-ar-15 llvm-ar-16 llvm-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-14 llvm-ranlib-15 llvm-ranlib-16 llvm-ranlib REQUIRED)

# No program can be run to check the compiler; a library proves it.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No exceptions or type information, which need a runtime the module has not.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -fno-rtti")
