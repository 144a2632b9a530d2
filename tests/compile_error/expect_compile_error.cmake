# Compiles a file that includes <synthplan/plan.hpp> with CXX and FLAGS, and
# passes only when the compile fails with EXPECT in its messages.
#   cmake -DCXX=... -DINCLUDE=plan/include -DFLAGS=... -DEXPECT=... -DWORK=dir -P this
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/plan_user.cpp" "#include <synthplan/plan.hpp>\nint main() { return 0; }\n")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
execute_process(COMMAND "${CXX}" -std=c++17 ${flags} "-I${INCLUDE}" -fsyntax-only "${WORK}/plan_user.cpp"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "compiled, though it must not: ${CXX} ${FLAGS}")
endif()
string(FIND "${output}" "${EXPECT}" at)
if(at LESS 0)
  message(FATAL_ERROR "failed, but without \"${EXPECT}\":\n${output}")
endif()
message(STATUS "refused, as it must be: ${EXPECT}")
