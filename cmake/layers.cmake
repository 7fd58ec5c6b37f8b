# The host's layers, lowest first, with the platform of the system the
# build targets, and their unit tests. The programs link what they need.

# One library per layer; each names only the layers below it, privately
# where its headers do not need them. scripts/check_layers.py keeps the
# includes to the same rule.
function(zq_layer name)
  cmake_parse_arguments(LAYER "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  list(TRANSFORM LAYER_SOURCES PREPEND ${ZQ_ROOT}/)
  add_library(${name} STATIC ${LAYER_SOURCES})
  target_include_directories(${name} PUBLIC ${ZQ_ROOT})
  target_link_libraries(${name} PUBLIC ${LAYER_PUBLIC} PRIVATE ${LAYER_PRIVATE})
endfunction()

# Shared vocabulary: UTF-16, paths, decimals, little-endian lengths.
zq_layer(zq_base SOURCES
  base/decimal.cc
  base/path_append.cc
  base/utf16.cc
)

# What every thread the host starts sets up first, for the system the
# build targets: apart, so that every layer that starts a thread has it
# through the platform's interfaces.
if(WIN32)
  zq_layer(zq_thread_guard SOURCES platform/win/thread_guard_win.cc)
else()
  zq_layer(zq_thread_guard PUBLIC Threads::Threads SOURCES platform/linux/thread_guard_linux.cc)
endif()

# The facilities the programs use, as interfaces, and the portable helpers
# built on them (INI text and files, the message loop, a sysfs tree's
# hardware).
zq_layer(zq_platform PUBLIC zq_base zq_thread_guard Threads::Threads SOURCES
  platform/bug_handler_library.cc
  platform/loop_main_window.cc
  platform/profile_cache.cc
  platform/profile_files.cc
  platform/profile_text.cc
  platform/sysfs_hardware.cc
)

# The only code that calls the operating system: the facilities of the
# system the build targets.
if(WIN32)
  zq_layer(zq_platform_win PUBLIC zq_platform
    PRIVATE ole32 oleaut32 uuid shell32 user32 comctl32 wininet version iphlpapi SOURCES
    platform/win/automation_win.cc
    platform/win/browser_channel_win.cc
    platform/win/crash_reporter_win.cc
    platform/win/files_win.cc
    platform/win/folder_maker_win.cc
    platform/win/hardware_queries_win.cc
    platform/win/http_client_win.cc
    platform/win/key_state_win.cc
    platform/win/known_folders_win.cc
    platform/win/launcher_win.cc
    platform/win/main_window_win.cc
    platform/win/platform_win.cc
    platform/win/process_info_win.cc
    platform/win/profile_encoding.cc
    platform/win/random_source_win.cc
    platform/win/registry_win.cc
    platform/win/system_info_win.cc
    platform/win/win_status.cc
  )
  set(ZQ_SYSTEM_PLATFORM zq_platform_win)
else()
  # The only library that links libdl: libcurl and Xlib are opened by their sonames when first
  # needed, so only their headers are used here (the package depends on
  # libcurl4 and libx11-6).
  zq_layer(zq_platform_linux PUBLIC zq_platform PRIVATE ${CMAKE_DL_LIBS} SOURCES
    platform/linux/automation_linux.cc
    platform/linux/browser_channel_linux.cc
    platform/linux/crash_reporter_linux.cc
    platform/linux/elf_version_note.cc
    platform/linux/files_linux.cc
    platform/linux/folder_maker_linux.cc
    platform/linux/device_tree_linux.cc
    platform/linux/http_client_linux.cc
    platform/linux/key_state_linux.cc
    platform/linux/known_folders_linux.cc
    platform/linux/launcher_linux.cc
    platform/linux/platform_linux.cc
    platform/linux/proc_stat.cc
    platform/linux/process_info_linux.cc
    platform/linux/random_source_linux.cc
    platform/linux/read_link.cc
    platform/linux/registry_linux.cc
    platform/linux/system_info_linux.cc
  )
  target_include_directories(zq_platform_linux PRIVATE ${X11_INCLUDE_DIR} ${CURL_INCLUDE_DIRS})
  set(ZQ_SYSTEM_PLATFORM zq_platform_linux)
endif()

# The subsystems, lowest first.
zq_layer(zq_peerid PUBLIC zq_platform SOURCES
  peerid/bencoding.cc
  peerid/bencoding_var.cc
  peerid/fuzzy_codec.cc
  peerid/hardware_ids.cc
  peerid/hex_codec.cc
  peerid/peer_id.cc
  peerid/serial_text.cc
  peerid/store_text.cc
)
zq_layer(zq_bridge PUBLIC zq_platform SOURCES
  bridge/agent_client.cc
  bridge/download_handoff.cc
  bridge/task_text.cc
)
zq_layer(zq_env PUBLIC zq_platform PRIVATE zq_bridge SOURCES
  env/app_data_folder.cc
  env/browser_process.cc
  env/file_version.cc
  env/manager_version.cc
  env/os_version.cc
  env/quorrel_info.cc
)
zq_layer(zq_policy PUBLIC zq_platform PRIVATE zq_env SOURCES
  policy/bho_folder.cc
  policy/black_list.cc
  policy/config_commands.cc
  policy/host_settings.cc
  policy/ini_access.cc
  policy/monitor_config.cc
  policy/monitor_filter.cc
  policy/switch_file.cc
  policy/wildcard_match.cc
)
zq_layer(zq_report PUBLIC zq_platform PRIVATE zq_bridge zq_env SOURCES
  report/feedback.cc
  report/stat_reporter.cc
  report/stat_url.cc
)
zq_layer(zq_host PUBLIC zq_peerid zq_policy zq_report ${ZQ_JSON_LIBRARY} PRIVATE zq_bridge zq_env SOURCES
  host/command_table.cc
  host/crash_reporter_setup.cc
  host/dispatcher.cc
  host/framing.cc
  host/host_context.cc
  host/json_writer.cc
  host/main_frame.cc
  host/reader_thread.cc
  host/replies.cc
  host/request_text.cc
)

# A program started with its standard input and output as pipes, and the
# browser's side of the frames over it: for the setup program's probe,
# zq_client and the tests. Apart from the platform, so that a test links
# no more than it drives.
if(WIN32)
  zq_layer(zq_child_process PUBLIC zq_base SOURCES platform/win/child_process_win.cc)
else()
  zq_layer(zq_child_process PUBLIC zq_base SOURCES platform/linux/child_process_linux.cc)
endif()
zq_layer(zq_frame_client PUBLIC zq_child_process zq_base SOURCES platform/frame_client.cc)

# In-memory stand-ins for the platform, for unit tests only.
zq_layer(zq_test_support PUBLIC zq_platform zq_base SOURCES
  platform/memory/memory_automation.cc
  platform/memory/memory_files.cc
)

# Unit tests of the layers, in one program.
set(ZQ_UNIT_TESTS
  base/decimal_test.cc
  base/path_append_test.cc
  base/utf16_test.cc
  bridge/download_handoff_test.cc
  env/browser_process_test.cc
  env/file_version_test.cc
  env/manager_version_test.cc
  env/os_version_test.cc
  env/quorrel_info_test.cc
  host/crash_reporter_setup_test.cc
  host/dispatcher_test.cc
  host/framing_test.cc
  host/json_writer_test.cc
  peerid/bencoding_test.cc
  peerid/bencoding_var_test.cc
  peerid/fuzzy_codec_test.cc
  peerid/hardware_ids_test.cc
  peerid/hex_codec_test.cc
  peerid/peer_id_test.cc
  peerid/serial_text_test.cc
  platform/profile_cache_test.cc
  platform/profile_text_test.cc
  policy/black_list_test.cc
  policy/host_settings_test.cc
  policy/ini_access_test.cc
  policy/monitor_filter_test.cc
  policy/switch_file_test.cc
  policy/wildcard_match_test.cc
  report/feedback_test.cc
  report/stat_reporter_test.cc
  report/stat_url_test.cc
)
if(WIN32)
  list(APPEND ZQ_UNIT_TESTS
    platform/win/files_win_test.cc
    platform/win/folder_maker_win_test.cc
    platform/win/known_folders_win_test.cc
    platform/win/main_window_win_test.cc
    platform/win/hardware_queries_win_test.cc
    platform/win/profile_encoding_test.cc
    platform/win/thread_guard_win_test.cc
  )
else()
  list(APPEND ZQ_UNIT_TESTS
    platform/linux/elf_version_note_test.cc
    platform/linux/proc_stat_test.cc
    platform/linux/files_linux_test.cc
    platform/linux/files_linux_rewrite_test.cc
    platform/linux/folder_maker_linux_test.cc
    platform/linux/http_client_linux_test.cc
    platform/linux/optional_libraries_test.cc
    platform/linux/process_info_linux_test.cc
    platform/linux/registry_linux_test.cc
    platform/linux/system_info_linux_test.cc
    platform/linux/thread_guard_linux_test.cc
  )
endif()
list(TRANSFORM ZQ_UNIT_TESTS PREPEND ${ZQ_ROOT}/)
add_executable(zq_unit_tests ${ZQ_UNIT_TESTS})
target_link_libraries(zq_unit_tests PRIVATE
  zq_host zq_bridge zq_env ${ZQ_SYSTEM_PLATFORM} zq_test_support GTest::gtest GTest::gtest_main)
if(WIN32)
  zq_add_gtest(zq_unit_tests)
else()
  target_link_libraries(zq_unit_tests PRIVATE zq_http_proxy)
  # A unit test that hangs fails after a minute instead of stalling the run.
  zq_add_gtest(zq_unit_tests TIMEOUT 60)
endif()

