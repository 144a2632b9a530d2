# The shared library's dynamic symbols: every one it defines is part of its
# interface (synthplan_*, and synthplan::write_fixed6 and synthplan::version),
# and all of the C interface is there.
#   cmake -DNM=nm -DLIBRARY=libsynthplan.so.1 -P shared_exports_test.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} -D ${LIBRARY} failed")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(exported)
foreach(line IN LISTS lines)
  if(line MATCHES " [TDBRW] ([^ ]+)$")
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT exported)
set(expected _ZN9synthplan12write_fixed6EPcd _ZN9synthplan7versionEv synthplan_board_check
    synthplan_ftw_to_hz synthplan_hz_to_ftw synthplan_in_band synthplan_lowest_desired
    synthplan_calibrated_clock synthplan_calibrated_clock_nearest synthplan_make_nearest_plan
    synthplan_make_plan synthplan_make_plan_for synthplan_search_plan synthplan_search_plans
    synthplan_version synthplan_worst_spur synthplan_write_fixed6 synthplan_nearest_alias
    synthplan_make_hop_table synthplan_settle synthplan_pack_register)
list(SORT expected)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports:\n${exported}\nexpected:\n${expected}")
endif()
message(STATUS "${LIBRARY} exports its interface alone")
