# Opens the built page in headless Chromium with ?desired=ARG (or with no
# desired, for GIVEN=0) and checks it against the commands run on the host:
# the report byte for byte against synthplan's standard output, the message
# against its standard error, the settings and error against the sweep's
# row, and that the plot has drawn.
#   cmake -DCHROMIUM=… -DPAGE=…/index.html -DSYNTHPLAN=… -DSWEEP=… -DWORK=dir
#         -DGIVEN=0|1 -DARG=text -P report_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/page.cmake")

# Percent-encodes all but the unreserved characters, so "+" and spaces reach
# the page as they are.
function(percent_encode text out)
  set(encoded "")
  string(LENGTH "${text}" length)
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${text}" ${at} 1 char)
    if(char MATCHES "^[A-Za-z0-9._~-]$")
      string(APPEND encoded "${char}")
    else()
      string(HEX "${char}" hex)
      string(TOUPPER "${hex}" hex)
      string(REGEX REPLACE "(..)" "%\\1" hex "${hex}")
      string(APPEND encoded "${hex}")
    endif()
    math(EXPR at "${at} + 1")
  endwhile()
  set(${out} "${encoded}" PARENT_SCOPE)
endfunction()

# The argument is passed even when empty: "" is an argument that reads as 0.
if(GIVEN)
  percent_encode("${ARG}" query)
  set(address "file://${PAGE}?desired=${query}")
  execute_process(COMMAND "${SYNTHPLAN}" "${ARG}" RESULT_VARIABLE status OUTPUT_VARIABLE expected_report
                  ERROR_VARIABLE expected_message)
else()
  set(address "file://${PAGE}")
  execute_process(COMMAND "${SYNTHPLAN}" RESULT_VARIABLE status OUTPUT_VARIABLE expected_report
                  ERROR_VARIABLE expected_message)
endif()

open_page("${address}" dom)

element_text("${dom}" pre report report)
if(NOT report STREQUAL expected_report)
  fail("#report differs from synthplan's standard output for ${address}\n--- page:\n${report}\n--- command:\n"
       "${expected_report}")
endif()
element_text("${dom}" p message message)
if(report STREQUAL "")
  if(NOT message MATCHES "^Negative frequencies are rejected")
    fail("no note on a negative frequency: \"${message}\"")
  endif()
else()
  string(REGEX REPLACE "\n$" "" expected_message "${expected_message}")
  if(NOT message STREQUAL expected_message)
    fail("the message \"${message}\" is not synthplan's \"${expected_message}\"")
  endif()
endif()

element_text("${dom}" dd ndiv ndiv)
element_text("${dom}" dd ftw ftw)
element_text("${dom}" dd ftw-hex ftw_hex)
element_text("${dom}" span error-hz error_hz)
element_text("${dom}" span error-ppm error_ppm)
if(NOT status EQUAL 0)
  foreach(value ndiv ftw ftw_hex error_hz error_ppm)
    if(NOT ${value} STREQUAL "—")
      fail("${value} is \"${${value}}\" where synthplan found no plan")
    endif()
  endforeach()
  return()
endif()

# The settings and error, as synthplan-sweep writes them for the desired
# frequency that the command planned.
if(NOT expected_report MATCHES "\\(desired = ([0-9]+)\\.000000 Hz\\)")
  fail("no desired frequency in synthplan's report:\n${expected_report}")
endif()
set(desired "${CMAKE_MATCH_1}")
execute_process(COMMAND "${SWEEP}" ${desired} ${desired} RESULT_VARIABLE sweep_status OUTPUT_VARIABLE rows)
if(NOT sweep_status EQUAL 0 OR NOT rows MATCHES "\n${desired},([0-9]+),([0-9]+),[^,]*,[^,]*,([-0-9.]+)\n")
  fail("synthplan-sweep ${desired} ${desired} gave no row (status ${sweep_status}):\n${rows}")
endif()
set(row_ndiv "${CMAKE_MATCH_1}")
set(row_ftw "${CMAKE_MATCH_2}")
set(row_error "${CMAKE_MATCH_3}")
math(EXPR row_ftw_hex "${row_ftw}" OUTPUT_FORMAT HEXADECIMAL)
string(TOUPPER "${row_ftw_hex}" row_ftw_hex)
string(REGEX REPLACE "^0X0*" "" row_ftw_hex "${row_ftw_hex}")
string(REGEX REPLACE "^0x0*" "" page_ftw_hex "${ftw_hex}")
if(NOT ndiv STREQUAL row_ndiv OR NOT ftw STREQUAL row_ftw OR NOT page_ftw_hex STREQUAL row_ftw_hex
   OR NOT error_hz STREQUAL row_error)
  fail("the page's settings (ndiv ${ndiv}, ftw ${ftw} = ${ftw_hex}, error ${error_hz} Hz) are not the sweep's row:\n"
       "${rows}")
endif()
if(NOT error_ppm MATCHES "^-?[0-9]+\\.[0-9][0-9][0-9][0-9][0-9][0-9]$")
  fail("the relative error \"${error_ppm}\" is not six decimals of ppm")
endif()

# The plot: every band around a planned frequency is at least half planned
# (1,000 of its 2,001 points) and crosses a divider step, as the divider steps
# about every 463 kHz.
string(REGEX MATCHALL "<polyline [^>]*points=\"[^\"]*\"" traces "${dom}")
set(points 0)
foreach(trace IN LISTS traces)
  string(REGEX MATCHALL "[-0-9.]+,[-0-9.]+" pairs "${trace}")
  list(LENGTH pairs count)
  math(EXPR points "${points} + ${count}")
endforeach()
string(REGEX MATCHALL "<line class=\"step\"" steps "${dom}")
list(LENGTH steps step_count)
if(points LESS 1000 OR step_count LESS 1)
  fail("the plot has ${points} points and ${step_count} divider steps")
endif()
