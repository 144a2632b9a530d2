# Installation: the two commands and their man pages (where they are built),
# the plan library with its headers, a CMake package exporting
# synthplan::plan, and a pkg-config file. A Cortex-M build installs the
# library's part, for firmware projects of its CPU.
if(SYNTHPLAN_COMMANDS)
  install(TARGETS synthplan synthplan-sweep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Linked to a shared libsynthplan, the installed commands find it beside
  # them, wherever the tree is moved: a RUNPATH relative to themselves.
  if(BUILD_SHARED_LIBS AND NOT WIN32)
    file(RELATIVE_PATH synthplan_lib_from_bin "/root/${CMAKE_INSTALL_BINDIR}" "/root/${CMAKE_INSTALL_LIBDIR}")
    set_target_properties(synthplan synthplan-sweep PROPERTIES INSTALL_RPATH "$ORIGIN/${synthplan_lib_from_bin}")
  endif()
endif()
install(TARGETS synthplan_plan EXPORT synthplanTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The public headers, as they lie under plan/include/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/plan/include/synthplan DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")

include(CMakePackageConfigHelpers)
set(SYNTHPLAN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/synthplan)
install(EXPORT synthplanTargets NAMESPACE synthplan:: DESTINATION ${SYNTHPLAN_CMAKE_DIR})
configure_package_config_file(cmake/synthplanConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/synthplanConfig.cmake
                              INSTALL_DESTINATION ${SYNTHPLAN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/synthplanConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/synthplanConfig.cmake
              ${PROJECT_BINARY_DIR}/synthplanConfigVersion.cmake
        DESTINATION ${SYNTHPLAN_CMAKE_DIR})

# pkg-config: the paths are relative to the .pc file, so they are right for
# whatever prefix the tree is installed under (cmake --install --prefix).
set(synthplan_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH SYNTHPLAN_PC_PREFIX "/root/${synthplan_pc_dir}" "/root")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(SYNTHPLAN_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(SYNTHPLAN_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(cmake/synthplan.pc.in ${PROJECT_BINARY_DIR}/synthplan.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/synthplan.pc DESTINATION ${synthplan_pc_dir})

# The license as Debian's machine-readable copyright file, and the
# changelog, where a distribution looks for them.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE synthplan_license)
string(REGEX REPLACE "\n+$" "" synthplan_license "${synthplan_license}")
string(REGEX REPLACE "\n\n" "\n.\n" synthplan_license "${synthplan_license}")
string(REGEX REPLACE "\n" "\n " synthplan_license "${synthplan_license}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: synthplan\n\n"
     "Files: *\nCopyright: 2026 the synthplan authors\nLicense: MIT\n ${synthplan_license}\n")
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(NOT SYNTHPLAN_COMMANDS)
  return()
endif()

# Man pages and the changelog, compressed without a time stamp as
# distributions ship them; man reads them as they are. Plain where there is
# no gzip. Each page's title line names the version, so that the source
# reads as the installed page does (man -l man/synthplan.1): it must be
# the project's.
find_program(SYNTHPLAN_GZIP gzip)
set(synthplan_docs_dir ${PROJECT_BINARY_DIR}/docs)
foreach(page synthplan.1 synthplan-sweep.1)
  file(STRINGS man/${page} title REGEX "^\\.TH " LIMIT_COUNT 1)
  if(NOT title MATCHES "\"synthplan ${PROJECT_VERSION}\"")
    message(FATAL_ERROR "man/${page} names another version than ${PROJECT_VERSION}: ${title}")
  endif()
  configure_file(man/${page} ${synthplan_docs_dir}/${page} COPYONLY)
endforeach()
configure_file(CHANGELOG.md ${synthplan_docs_dir}/changelog COPYONLY)
set(synthplan_docs_built)
foreach(doc IN ITEMS synthplan.1 synthplan-sweep.1 changelog)
  if(doc STREQUAL "changelog")
    set(dest ${CMAKE_INSTALL_DOCDIR})
  else()
    set(dest ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  if(SYNTHPLAN_GZIP)
    set(built ${synthplan_docs_dir}/${doc}.gz)
    add_custom_command(OUTPUT ${built}
                       COMMAND ${SYNTHPLAN_GZIP} -9nkf ${synthplan_docs_dir}/${doc}
                       DEPENDS ${synthplan_docs_dir}/${doc} VERBATIM)
    list(APPEND synthplan_docs_built ${built})
    install(FILES ${built} DESTINATION ${dest})
  else()
    install(FILES ${synthplan_docs_dir}/${doc} DESTINATION ${dest})
  endif()
endforeach()
if(synthplan_docs_built)
  add_custom_target(synthplan_docs ALL DEPENDS ${synthplan_docs_built})
endif()
