# The rest of zq_ext_chrome_setup (declared with the crash reporter, whose
# reports it lists): install, uninstall and check, and their tests.
# Included from the top CMakeLists.txt after the crash reporter.

target_sources(zq_ext_chrome_setup PRIVATE
  tools/frame_pipe.cc
  tools/setup/browser_folders.cc
  tools/setup/browsers.cc
  tools/setup/check_command.cc
  tools/setup/check_findings.cc
  tools/setup/host_probe.cc
  tools/setup/host_probe_posix.cc
  tools/setup/install_command.cc
  tools/setup/manifest.cc
  tools/setup/manifest_files.cc
  tools/setup/setup_environment.cc
  tools/setup/setup_main_posix.cc
  tools/setup/setup_options.cc
)
target_link_libraries(zq_ext_chrome_setup PRIVATE zq_policy zq_env zq_bridge zq_platform_linux PkgConfig::JSONCPP)
