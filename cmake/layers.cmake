# The layers every build shares, and their unit tests. Included by the
# Linux build (the top CMakeLists.txt) and the Windows build
# (cmake/windows/CMakeLists.txt). Before including it, set:
#   ZQ_ROOT          the source tree
#   ZQ_JSON_LIBRARY  the jsoncpp target
# and define the zq_platform layer (the interfaces with the portable
# helpers).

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

# The portable part of the platform layer: the interfaces' helpers.
set(ZQ_PLATFORM_PORTABLE_SOURCES
  platform/bug_handler_library.cc
  platform/loop_main_window.cc
  platform/profile_cache.cc
  platform/profile_files.cc
  platform/profile_text.cc
  platform/sysfs_hardware.cc
)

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

# In-memory stand-ins for the platform, for unit tests only.
zq_layer(zq_test_support PUBLIC zq_platform zq_base SOURCES
  platform/memory/memory_automation.cc
  platform/memory/memory_files.cc
)

# Unit tests of the shared code; each build adds those of its platform.
set(ZQ_PORTABLE_UNIT_TESTS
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
list(TRANSFORM ZQ_PORTABLE_UNIT_TESTS PREPEND ${ZQ_ROOT}/)
