# What the browser tests share: opening the page in headless Chromium and
# reading its elements from the DOM that Chromium serializes.

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

# Opens address in a fresh profile under WORK, once the page's script has
# run, and sets dom to the page as Chromium serialized it. Chromium runs as
# root only without its sandbox.
function(open_page address dom)
  file(REMOVE_RECURSE "${WORK}/profile")
  set(flags --headless --disable-gpu --no-first-run --no-default-browser-check --disable-background-networking
            --disable-component-update --disable-sync --disable-extensions "--user-data-dir=${WORK}/profile"
            --virtual-time-budget=10000)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    list(APPEND flags --no-sandbox)
  endif()
  execute_process(COMMAND "${CHROMIUM}" ${flags} --dump-dom "${address}" RESULT_VARIABLE status OUTPUT_VARIABLE text
                  ERROR_VARIABLE log TIMEOUT 120)
  if(NOT status EQUAL 0 OR NOT text MATCHES "<html[^>]* data-state=\"ready\"")
    fail("the page did not get ready (Chromium status ${status}) at ${address}\n" "${text}\n${log}")
  endif()
  set(${dom} "${text}" PARENT_SCOPE)
endfunction()

# The text of the element with the given tag and id.
function(element_text dom tag id out)
  if(NOT dom MATCHES "<${tag} id=\"${id}\"[^>]*>([^<]*)</${tag}>")
    fail("the page has no <${tag} id=\"${id}\">")
  endif()
  set(text "${CMAKE_MATCH_1}")
  string(REPLACE "&lt;" "<" text "${text}")
  string(REPLACE "&gt;" ">" text "${text}")
  string(REPLACE "&quot;" "\"" text "${text}")
  string(REPLACE "&amp;" "&" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
