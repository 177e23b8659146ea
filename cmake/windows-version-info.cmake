# yorl_windows_version_info(TARGET DESCRIPTION): gives the Windows program TARGET the version
# information of src/win32/version_info.rc.in, with its name, DESCRIPTION and the project's
# version.
function(yorl_windows_version_info yorl_program yorl_description)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${yorl_program}_version_info.rc)
  configure_file(${PROJECT_SOURCE_DIR}/src/win32/version_info.rc.in ${rc} @ONLY)
  target_sources(${yorl_program} PRIVATE ${rc})
endfunction()
