# The JSON library that board layouts are read with: nlohmann/json,
# header-only (Debian's nlohmann-json3-dev). Its own header folder is
# copied into the build tree and only that folder is added, so that a
# cross, Windows or WebAssembly build takes the library's headers and
# nothing else of the host's include folder. SYNTHPLAN_JSON_INCLUDE_DIR
# names another folder that holds nlohmann/json.hpp.
find_path(SYNTHPLAN_JSON_INCLUDE_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT SYNTHPLAN_JSON_INCLUDE_DIR)
  message(FATAL_ERROR "synthplan reads board layouts with nlohmann/json: install nlohmann-json3-dev, "
                      "or set SYNTHPLAN_JSON_INCLUDE_DIR to the folder that holds nlohmann/json.hpp")
endif()
set(synthplan_json_dir ${CMAKE_BINARY_DIR}/json-include)
file(COPY ${SYNTHPLAN_JSON_INCLUDE_DIR}/nlohmann DESTINATION ${synthplan_json_dir})
add_library(synthplan_json INTERFACE)
target_include_directories(synthplan_json SYSTEM INTERFACE ${synthplan_json_dir})
# No implicit conversions out of a JSON value (every read says its type),
# and no file system: the page's libc++ has none, and layouts come as text.
target_compile_definitions(synthplan_json INTERFACE JSON_USE_IMPLICIT_CONVERSIONS=0 JSON_HAS_FILESYSTEM=0
                                                     JSON_HAS_EXPERIMENTAL_FILESYSTEM=0)
