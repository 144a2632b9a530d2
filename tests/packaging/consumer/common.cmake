# Shared by the consumer checks: running a step, and building and running
# tests/packaging/consumer. Needs SOURCE_DIR, WORK_DIR, CC, CXX, CFLAGS, CXXFLAGS,
# CONFIG and GENERATOR.
file(STRINGS ${SOURCE_DIR}/plan/include/synthplan/version.h version_lines REGEX "^#define SYNTHPLAN_VERSION_[A-Z]+ ")
string(REGEX MATCHALL "[0-9]+" version_parts "${version_lines}")
list(JOIN version_parts "." version)
list(GET version_parts 0 major)
set(expected_cxx "ndiv 129 ftw 574327022 ddsout 10697674.416006 synthplan ${version}\n")
set(expected_c "ndiv 129 ftw 574327022 pllout 59999999.985423 synthplan ${version}\n")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_output program expected)
  run(${program})
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${program} printed:\n${output}expected:\n${expected}")
  endif()
endfunction()

# Configures, builds, tests and installs tests/packaging/consumer into ${WORK_DIR}/app.
# Extra arguments go to the configure step.
function(build_consumer)
  set(build ${WORK_DIR}/consumer)
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/packaging/consumer -B ${build} -G ${GENERATOR}
      -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_C_FLAGS=${CFLAGS}"
      "-DCMAKE_CXX_FLAGS=${CXXFLAGS}" ${ARGN})
  run(${CMAKE_COMMAND} --build ${build} --config ${CONFIG} --parallel)
  # Only the library of synthplan's is built: none of its programs.
  foreach(program synthplan synthplan-sweep plan_check_host plan_exhaustive digits_exhaustive)
    file(GLOB_RECURSE built LIST_DIRECTORIES false ${build}/*/${program} ${build}/*/${program}.exe)
    if(built)
      message(FATAL_ERROR "taking synthplan in built its ${program}: ${built}")
    endif()
  endforeach()
  # The project's own two tests, and none of synthplan's.
  run(${CMAKE_CTEST_COMMAND} --test-dir ${build} -C ${CONFIG} --output-on-failure)
  if(NOT output MATCHES "100% tests passed, 0 tests failed out of 2\n")
    message(FATAL_ERROR "the consumer's ctest:\n${output}")
  endif()
  run(${CMAKE_COMMAND} --install ${build} --prefix ${WORK_DIR}/app --config ${CONFIG})
  file(GLOB_RECURSE installed RELATIVE ${WORK_DIR}/app ${WORK_DIR}/app/*)
  list(SORT installed)
  if(NOT installed STREQUAL "bin/app;bin/app_c")
    message(FATAL_ERROR "installing the consumer installed: ${installed}")
  endif()
  expect_output(${WORK_DIR}/app/bin/app "${expected_cxx}")
  expect_output(${WORK_DIR}/app/bin/app_c "${expected_c}")
endfunction()
