# A user's project that takes synthplan's source tree in with HOW
# (subdirectory or fetchcontent), with no build type of its own: it gets the
# library as synthplan::plan, and nothing else of synthplan's.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})
include(${SOURCE_DIR}/tests/packaging/consumer/common.cmake)
build_consumer(-DHOW=${HOW} -DSYNTHPLAN_SOURCE_DIR=${SOURCE_DIR}
               -DFETCHCONTENT_FULLY_DISCONNECTED=ON)
message(STATUS "taken in by ${HOW}: ${WORK_DIR}")
