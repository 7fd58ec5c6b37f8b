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
target_compile_options(zq_bug_handler PRIVATE -fno-exceptions -fno-rtti)
target_link_options(zq_bug_handler PRIVATE -Wl,-z,now -Wl,--no-undefined)
target_link_libraries(zq_bug_handler PRIVATE PkgConfig::LIBUNWIND)
add_dependencies(zq_ext_chrome zq_bug_handler)
