# Types into the page's field as a user does (one input event per change)
# and checks that the page and its address follow, so a plan can be linked:
# the text typed is in ?desired= and its report is synthplan's for it, and
# an emptied field drops desired and shows the default plan again.
#   cmake -DCHROMIUM=… -DPAGE=…/index.html -DSYNTHPLAN=… -DWORK=dir -P browser_typing_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/page.cmake")

set(typed " +60000000Hz")
set(typed_query "+%2B60000000Hz")

# The page itself, with its files found beside the original, and a script
# that types once the page is ready and writes what it saw into the DOM.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(READ "${PAGE}" html)
get_filename_component(page_dir "${PAGE}" DIRECTORY)
string(REPLACE "<head>" "<head><base href=\"file://${page_dir}/\">" html "${html}")
set(typing_script [=[<script>
  const typeAndRecord = (text, id) => {
    const field = document.getElementById("desired");
    field.value = text;
    field.dispatchEvent(new Event("input"));
    const record = document.createElement("pre");
    record.id = id;
    record.textContent = location.href + "\n" + document.getElementById("report").textContent;
    document.body.append(record);
  };
  const waiting = setInterval(() => {
    if (document.documentElement.dataset.state !== "ready") return;
    clearInterval(waiting);
    typeAndRecord("@TYPED@", "typed");
    typeAndRecord("", "emptied");
  }, 10);
</script>
</body>]=])
string(REPLACE "@TYPED@" "${typed}" typing_script "${typing_script}")
string(REPLACE "</body>" "${typing_script}" html "${html}")
file(WRITE "${WORK}/typing.html" "${html}")
set(address "file://${WORK}/typing.html")
open_page("${address}?desired=123" dom)

execute_process(COMMAND "${SYNTHPLAN}" "${typed}" OUTPUT_VARIABLE typed_report)
execute_process(COMMAND "${SYNTHPLAN}" OUTPUT_VARIABLE default_report)
element_text("${dom}" pre typed typed_record)
element_text("${dom}" pre emptied emptied_record)
set(expected_typed "${address}?desired=${typed_query}\n${typed_report}")
set(expected_emptied "${address}\n${default_report}")
if(NOT typed_record STREQUAL expected_typed)
  fail("after typing \"${typed}\" the page showed:\n${typed_record}\n--- where synthplan and the address give:\n"
       "${expected_typed}")
endif()
if(NOT emptied_record STREQUAL expected_emptied)
  fail("after emptying the field the page showed:\n${emptied_record}\n--- where it should show:\n"
       "${expected_emptied}")
endif()
