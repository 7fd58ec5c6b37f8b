# The crash reporter library, the tool that lists its reports, and their
# tests. Included from the top CMakeLists.txt.

pkg_check_modules(LIBUNWIND REQUIRED IMPORTED_TARGET libunwind)

# libZQBugHandler.so, beside zq_ext_chrome, which looks for it there first.
# Only the four entries of platform/bug_handler_abi.h are exported; every
# symbol is bound at load time, so that the signal handler never enters the
# dynamic linker.
add_library(zq_bug_handler SHARED
  platform/linux/bug_handler/bug_handler.cc
  platform/linux/bug_handler/crash_report.cc
  platform/linux/bug_handler/fixed_text.cc
  platform/linux/bug_handler/module_map.cc
  platform/linux/bug_handler/report_folder.cc
  platform/linux/bug_handler/report_name.cc
  platform/linux/bug_handler/report_pruner.cc
)
set_target_properties(zq_bug_handler PROPERTIES
  OUTPUT_NAME ZQBugHandler
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(zq_bug_handler PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(zq_bug_handler PRIVATE -fno-exceptions -fno-rtti)
target_link_options(zq_bug_handler PRIVATE -Wl,-z,now -Wl,--no-undefined)
target_link_libraries(zq_bug_handler PRIVATE PkgConfig::LIBUNWIND)
add_dependencies(zq_ext_chrome zq_bug_handler)

# zq_ext_chrome_setup: maintenance commands, for now "reports".
add_executable(zq_ext_chrome_setup
  tools/setup/setup_main.cc
  tools/setup/reports_command.cc
  platform/linux/bug_handler/fixed_text.cc
  platform/linux/bug_handler/report_name.cc
  platform/linux/known_folders_linux.cc
)
target_include_directories(zq_ext_chrome_setup PRIVATE ${CMAKE_SOURCE_DIR})

# Sets up the library as the host does, then crashes as told.
add_executable(zq_crash_victim
  tests/crash/crash_victim.cc
  platform/bug_handler_library.cc
  platform/linux/crash_reporter_linux.cc
  platform/linux/read_link.cc
)
target_compile_definitions(zq_crash_victim PRIVATE ZQ_BUG_HANDLER_PATH="$<TARGET_FILE:zq_bug_handler>")
target_link_libraries(zq_crash_victim PRIVATE zq_base ${CMAKE_DL_LIBS})
add_dependencies(zq_crash_victim zq_bug_handler)

add_executable(zq_crash_tests
  platform/linux/bug_handler/civil_time_test.cc
  platform/linux/bug_handler/fixed_text.cc
  platform/linux/bug_handler/report_name.cc
  platform/linux/bug_handler/report_name_test.cc
  platform/bug_handler_library.cc
  platform/linux/crash_reporter_linux.cc
  platform/linux/crash_reporter_linux_test.cc
  platform/linux/read_link.cc
  tests/crash/crash_e2e_test.cc
  tests/crash/reports_e2e_test.cc
)
target_link_libraries(zq_crash_tests PRIVATE zq_base GTest::gtest GTest::gtest_main Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(zq_crash_tests PRIVATE
  ZQ_BUG_HANDLER_PATH="$<TARGET_FILE:zq_bug_handler>"
  ZQ_CRASH_VICTIM_PATH="$<TARGET_FILE:zq_crash_victim>"
  ZQ_SETUP_TOOL_PATH="$<TARGET_FILE:zq_ext_chrome_setup>"
  ZQ_HOST_PATH="$<TARGET_FILE:zq_ext_chrome>")
add_dependencies(zq_crash_tests zq_bug_handler zq_crash_victim zq_ext_chrome_setup)
gtest_discover_tests(zq_crash_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# Stand-ins the host tests put beside a copy of the host: one that records
# the calls, one that lacks an entry.
foreach(kind recording partial)
  add_library(zq_${kind}_bug_handler SHARED tests/crash/recording_bug_handler.cc)
  target_include_directories(zq_${kind}_bug_handler PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(zq_${kind}_bug_handler PROPERTIES
    OUTPUT_NAME ZQBugHandler
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${kind}_bug_handler
    CXX_VISIBILITY_PRESET hidden)
endforeach()
target_compile_definitions(zq_recording_bug_handler PRIVATE ZQ_RECORD_ALL_ENTRIES)

# The host with a crash trigger that tests pull; built beside the real
# library, which it loads from its own folder.
add_executable(zq_ext_chrome_crashing tests/crash/crashing_host_main.cc host/host_main.cc
  platform/linux/version_note_linux.cc)
target_link_libraries(zq_ext_chrome_crashing PRIVATE zq_host zq_platform_linux)
target_compile_definitions(zq_ext_chrome_crashing PRIVATE
  ZQ_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} ZQ_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  ZQ_VERSION_PATCH=${PROJECT_VERSION_PATCH} ZQ_VERSION_TWEAK=${PROJECT_VERSION_TWEAK})
add_dependencies(zq_ext_chrome_crashing zq_bug_handler)

target_sources(zq_crash_tests PRIVATE tests/crash/host_crash_e2e_test.cc)
target_compile_definitions(zq_crash_tests PRIVATE
  ZQ_CRASHING_HOST_PATH="$<TARGET_FILE:zq_ext_chrome_crashing>"
  ZQ_RECORDING_BUG_HANDLER_PATH="$<TARGET_FILE:zq_recording_bug_handler>"
  ZQ_PARTIAL_BUG_HANDLER_PATH="$<TARGET_FILE:zq_partial_bug_handler>")
add_dependencies(zq_crash_tests zq_ext_chrome zq_ext_chrome_crashing zq_recording_bug_handler zq_partial_bug_handler)
