# Installs the build into a fresh prefix, checks the installed tree, then
# configures, builds and runs a user's project against it.
# Run with -DBUILD_DIR, WORK_DIR, SOURCE_DIR, CXX, CXXFLAGS, CONFIG and the install
# directories BINDIR, INCLUDEDIR, LIBDIR and MANDIR as configured.
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})

file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
string(TOLOWER "${CONFIG}" config)
set(expected
    ${BINDIR}/synthplan
    ${BINDIR}/synthplan-sweep
    ${INCLUDEDIR}/synthplan/plan.hpp
    ${LIBDIR}/cmake/synthplan/synthplanConfig.cmake
    ${LIBDIR}/cmake/synthplan/synthplanConfigVersion.cmake
    ${LIBDIR}/cmake/synthplan/synthplanTargets-${config}.cmake
    ${LIBDIR}/cmake/synthplan/synthplanTargets.cmake
    ${LIBDIR}/libsynthplan.a
    ${MANDIR}/man1/synthplan-sweep.1
    ${MANDIR}/man1/synthplan.1)
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed tree:\n${installed}\nexpected:\n${expected}")
endif()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${WORK_DIR}/consumer
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXXFLAGS}"
    -DCMAKE_BUILD_TYPE=${CONFIG})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer --config ${CONFIG})
file(GLOB_RECURSE app ${WORK_DIR}/consumer/app ${WORK_DIR}/consumer/*/app)
run(${app})
if(NOT output STREQUAL "ndiv 129 ftw 574327022 ddsout 10697674.416006\n")
  message(FATAL_ERROR "the consumer printed: ${output}")
endif()
message(STATUS "installed and used: ${prefix}")
