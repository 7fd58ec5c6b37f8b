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

add_executable(zq_setup_tests
  tests/crash/child_process.cc
  tests/e2e/host_process.cc
  tests/setup/check_e2e_test.cc
  tests/setup/install_e2e_test.cc
  tests/setup/setup_tree.cc
  tools/frame_pipe.cc
)
target_include_directories(zq_setup_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(zq_setup_tests PRIVATE PkgConfig::JSONCPP GTest::gtest GTest::gtest_main Threads::Threads)
target_compile_definitions(zq_setup_tests PRIVATE
  ZQ_SETUP_TOOL_PATH="$<TARGET_FILE:zq_ext_chrome_setup>"
  ZQ_HOST_PATH="$<TARGET_FILE:zq_ext_chrome>"
  ZQ_TEST_AGENT_PATH="$<TARGET_FILE:zq_test_agent>")
add_dependencies(zq_setup_tests zq_ext_chrome_setup zq_ext_chrome zq_bug_handler zq_test_agent)
gtest_discover_tests(zq_setup_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
