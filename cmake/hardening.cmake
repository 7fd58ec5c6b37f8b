# Hardening: stack protector everywhere, fortified libc calls wherever the
# optimiser runs (they need it to see buffer sizes), and on each system what
# its linker offers: full RELRO and position-independent code on Linux,
# ASLR and DEP on Windows.
add_compile_options(-fstack-protector-strong)
# Keyed on the flags, not the build type: a configure without one gets no
# optimisation, and fortification without it only warns.
string(TOUPPER "${CMAKE_BUILD_TYPE}" zq_build_type)
if("${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${zq_build_type}}" MATCHES "-O[1-3sz]")
  add_compile_definitions(_FORTIFY_SOURCE=2)
endif()
if(WIN32)
  add_link_options(-Wl,--dynamicbase -Wl,--nxcompat -Wl,--large-address-aware)
  link_libraries(ssp)
else()
  add_compile_options(-fstack-clash-protection -fcf-protection)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_link_options(-Wl,-z,relro,-z,now)
endif()
