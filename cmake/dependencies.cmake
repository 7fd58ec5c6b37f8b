# The libraries the build uses, from Debian's packages: installed for Linux,
# but jsoncpp, built from its Debian source package where it is given;
# built from source for Windows (jsoncpp, and GoogleTest from
# libgtest-dev), linked statically into every program. Either way the
# project names them ${ZQ_JSON_LIBRARY}, GTest::gtest and GTest::gtest_main.
find_package(Threads REQUIRED)

# jsoncpp's static library from its source tree ZQ_JSONCPP_SOURCE, without
# its tests, examples and install files: target jsoncpp_static.
macro(zq_add_jsoncpp_source)
  set(JSONCPP_WITH_TESTS OFF CACHE BOOL "" FORCE)
  set(JSONCPP_WITH_POST_BUILD_UNITTEST OFF CACHE BOOL "" FORCE)
  set(JSONCPP_WITH_PKGCONFIG_SUPPORT OFF CACHE BOOL "" FORCE)
  set(JSONCPP_WITH_CMAKE_PACKAGE OFF CACHE BOOL "" FORCE)
  set(JSONCPP_WITH_EXAMPLE OFF CACHE BOOL "" FORCE)
  set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
  set(BUILD_STATIC_LIBS ON CACHE BOOL "" FORCE)
  set(BUILD_OBJECT_LIBS OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZQ_JSONCPP_SOURCE} jsoncpp EXCLUDE_FROM_ALL)
endmacro()

if(WIN32)
  enable_language(RC)
  set(ZQ_JSONCPP_SOURCE "" CACHE PATH "jsoncpp's source tree (Debian's source package, unpacked)")
  set(ZQ_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree (Debian's libgtest-dev)")
  if(NOT EXISTS ${ZQ_JSONCPP_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "ZQ_JSONCPP_SOURCE must name jsoncpp's unpacked source")
  endif()
  # Unicode Win32 calls, no min/max macros, Windows 7 and later.
  add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
  # Static runtime: the programs and their DLLs need nothing beside them.
  add_link_options(-static -static-libgcc -static-libstdc++)
  zq_add_jsoncpp_source()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZQ_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
  set(ZQ_JSON_LIBRARY jsoncpp_static)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBUNWIND REQUIRED IMPORTED_TARGET libunwind)
  find_package(X11 REQUIRED)
  find_package(CURL REQUIRED)
  find_package(GTest REQUIRED)
  # jsoncpp linked in, from the source of the packaged version, so that a
  # host binds none of its symbols at start; the installed library where
  # no source is given, and for sanitizer and fuzz builds, which want it
  # as the system has it.
  set(ZQ_JSONCPP_SOURCE "" CACHE PATH "jsoncpp's source tree (Debian's source package, unpacked)")
  if(EXISTS "${ZQ_JSONCPP_SOURCE}/CMakeLists.txt" AND NOT ZQ_SANITIZE AND NOT ZQ_FUZZ)
    zq_add_jsoncpp_source()
    # Into shared libraries too, and hardened as Debian builds it.
    set_target_properties(jsoncpp_static PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(jsoncpp_static PRIVATE -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    target_compile_definitions(jsoncpp_static PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    set(ZQ_JSON_LIBRARY jsoncpp_static)
    set(ZQ_STATIC_RUNTIME ON)
  else()
    pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
    set(ZQ_JSON_LIBRARY PkgConfig::JSONCPP)
    set(ZQ_STATIC_RUNTIME OFF)
  endif()
endif()
