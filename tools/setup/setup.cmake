# zq_ext_chrome_setup: registers the host with the browsers (install,
# uninstall, check) and lists its crash reports (reports); and its tests.
if(WIN32)
  add_executable(zq_ext_chrome_setup
    tools/setup/browsers.cc
    tools/setup/check_command_win.cc
    tools/setup/check_findings.cc
    tools/setup/host_probe.cc
    tools/setup/host_probe_win.cc
    tools/setup/install_command_win.cc
    tools/setup/manifest.cc
    tools/setup/manifest_files_win.cc
    tools/setup/registration_win.cc
    tools/setup/reports_command_win.cc
    tools/setup/setup_main.cc
    tools/setup/setup_main_win.cc
    tools/setup/setup_options.cc
  )
  target_link_libraries(zq_ext_chrome_setup PRIVATE zq_platform ${ZQ_JSON_LIBRARY} shell32 advapi32)
else()
  add_executable(zq_ext_chrome_setup
    tools/setup/browser_folders.cc
    tools/setup/browsers.cc
    tools/setup/check_command.cc
    tools/setup/check_findings.cc
    tools/setup/host_probe.cc
    tools/setup/host_probe_posix.cc
    tools/setup/install_command.cc
    tools/setup/manifest.cc
    tools/setup/manifest_files.cc
    tools/setup/reports_command.cc
    tools/setup/setup_environment.cc
    tools/setup/setup_main.cc
    tools/setup/setup_main_posix.cc
    tools/setup/setup_options.cc
  )
  target_link_libraries(zq_ext_chrome_setup PRIVATE zq_policy zq_env zq_bridge zq_platform_linux zq_bug_handler_core
    zq_frame_pipe ${ZQ_JSON_LIBRARY})
endif()
target_include_directories(zq_ext_chrome_setup PRIVATE ${ZQ_ROOT})
