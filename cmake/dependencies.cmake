# The libraries the build uses, from Debian's packages: installed for Linux,
# but jsoncpp, built from its Debian source package where it is given;
# built from source for Windows (jsoncpp, and GoogleTest from
# libgtest-dev), linked statically into every program. Either way the
# project names them ${ZQ_JSON_LIBRARY}, ${ZQ_UNWIND_LIBRARY} (Linux),
# GTest::gtest and GTest::gtest_main.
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
  # libunwind linked into the crash library, from the source of the
  # packaged version: the packaged archive is not position-independent.
  # Built for local unwinding only, without the compressed debug sections
  # it would need liblzma for.
  set(ZQ_LIBUNWIND_SOURCE "" CACHE PATH "libunwind's source tree (Debian's source package, unpacked)")
  if(EXISTS "${ZQ_LIBUNWIND_SOURCE}/configure" AND NOT ZQ_SANITIZE AND NOT ZQ_FUZZ)
    include(ExternalProject)
    set(zq_unwind_build ${CMAKE_BINARY_DIR}/libunwind)
    ExternalProject_Add(zq_libunwind_build
      SOURCE_DIR ${ZQ_LIBUNWIND_SOURCE}
      BINARY_DIR ${zq_unwind_build}
      # configure's temporary files go beside its output: the caller's
      # TMPDIR may not exist yet.
      CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${zq_unwind_build} <SOURCE_DIR>/configure --quiet --disable-shared --enable-static --with-pic
        --disable-minidebuginfo --disable-zlibdebuginfo --disable-documentation --disable-tests
        --disable-coredump --disable-ptrace --disable-setjmp --disable-debug
        CC=${CMAKE_C_COMPILER} "CFLAGS=-O2 -g -fstack-protector-strong -fstack-clash-protection -fcf-protection"
      BUILD_COMMAND make --silent -C src libunwind.la
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${zq_unwind_build}/src/.libs/libunwind.a
      LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)
    # The generated headers are there only once configured.
    file(MAKE_DIRECTORY ${zq_unwind_build}/include)
    add_library(zq_libunwind STATIC IMPORTED)
    set_target_properties(zq_libunwind PROPERTIES
      IMPORTED_LOCATION ${zq_unwind_build}/src/.libs/libunwind.a
      INTERFACE_INCLUDE_DIRECTORIES "${zq_unwind_build}/include;${ZQ_LIBUNWIND_SOURCE}/include")
    add_dependencies(zq_libunwind zq_libunwind_build)
    set(ZQ_UNWIND_LIBRARY zq_libunwind)
  else()
    pkg_check_modules(LIBUNWIND REQUIRED IMPORTED_TARGET libunwind)
    set(ZQ_UNWIND_LIBRARY PkgConfig::LIBUNWIND)
  endif()
  find_package(X11 REQUIRED)
  find_package(CURL REQUIRED)
  find_package(GTest REQUIRED)
  # jsoncpp linked in, from the source of the packaged version, so that a
  # host binds none of its symbols at start; the installed library where
  # no source is given, and for sanitizer and fuzz builds, which want it
  # as the system has it.
  set(ZQ_JSONCPP_SOURCE "" CACHE PATH "jsoncpp's source tree (Debian's source package, unpacked)")
  if(EXISTS "${ZQ_JSONCPP_SOURCE}/CMakeLists.txt" AND NOT ZQ_SANITIZE AND NOT ZQ_FUZZ)
    # A section per function and object, everywhere from here on, so that
    # the host's link leaves out whatever it never calls of jsoncpp and its
    # own libraries; and objects that carry the compiler's own form beside
    # the machine code, so that the host's link can optimise across jsoncpp
    # and its layers while every other program links as it always did.
    add_compile_options(-ffunction-sections -fdata-sections -flto=auto -ffat-lto-objects)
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
