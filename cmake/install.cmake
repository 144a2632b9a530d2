# Installation: the two commands, their man pages, the plan library with its
# headers, a CMake package exporting synthplan::plan, and a pkg-config file.
install(TARGETS synthplan synthplan-sweep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS synthplan_plan EXPORT synthplanTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
list(TRANSFORM SYNTHPLAN_PUBLIC_HEADERS PREPEND plan/ OUTPUT_VARIABLE synthplan_headers)
install(FILES ${synthplan_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/synthplan)
install(FILES man/synthplan.1 man/synthplan-sweep.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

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
