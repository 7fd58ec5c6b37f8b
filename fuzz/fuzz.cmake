# Fuzz targets: clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer. Built by scripts/fuzz.sh into a folder of its
# own (-DZQ_FUZZ=ON with clang), which instruments every layer for coverage.
set(ZQ_FUZZ_TARGETS
  black_list
  frame_reader
  peer_store
  profile_text
  store_codec
  task_text
  wildcard_match
)
add_custom_target(zq_fuzzers)
foreach(target ${ZQ_FUZZ_TARGETS})
  add_executable(${target}_fuzzer fuzz/${target}_fuzzer.cc)
  target_link_libraries(${target}_fuzzer PRIVATE zq_host zq_bridge zq_test_support)
  target_link_options(${target}_fuzzer PRIVATE -fsanitize=fuzzer)
  add_dependencies(zq_fuzzers ${target}_fuzzer)
endforeach()
