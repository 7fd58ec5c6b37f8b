# The Windows installer, built in the Windows build folder with
# `cpack -G NSIS` (scripts/package-windows.sh). Included from the top
# CMakeLists.txt after every target it installs.
#
# The host, its crash reporter (which the host loads from its own folder),
# the setup program and the defaults file go to one folder, by default
# "Program Files (x86)\Quorrel Network\zq_ext_chrome". The installer
# (packaging/win/NSIS.template.in) then has the setup program register the
# host with each browser, for every user, or for the current user only when
# installed per user; the uninstaller has it take the registrations back
# before it removes the files.

include(${CMAKE_CURRENT_LIST_DIR}/package_settings.cmake)

# Only what is installed in this component goes into the installer, not the
# install rules of the libraries built from source beside the project.
set(zq_component host)
install(TARGETS zq_ext_chrome zq_ext_chrome_setup RUNTIME DESTINATION . COMPONENT ${zq_component})
install(FILES $<TARGET_FILE:zq_bug_handler> ${zq_staging}/zq_ext_chrome.defaults
        DESTINATION . COMPONENT ${zq_component})

# One line per browser registered at install time, each allowed to fail as
# the Debian package does: a browser that cannot be set up stops no other.
set(CPACK_ZQ_NSIS_REGISTER "")
set(zq_browser_options "")
foreach(browser IN LISTS ZQ_PACKAGED_BROWSERS)
  string(APPEND CPACK_ZQ_NSIS_REGISTER "  !insertmacro RegisterWith ${browser}\n")
  string(APPEND zq_browser_options " --browser ${browser}")
endforeach()
set(CPACK_ZQ_NSIS_BROWSER_OPTIONS "${zq_browser_options}")

set(CPACK_GENERATOR NSIS)
set(CPACK_SYSTEM_NAME win32)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};${zq_component};/")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Quorrel Network\\\\zq_ext_chrome")
# The uninstall entry's key, the same for every version, so that an upgrade
# replaces it.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY zq_ext_chrome)
set(CPACK_NSIS_PACKAGE_NAME "Quorrel browser integration")
set(CPACK_NSIS_DISPLAY_NAME "Quorrel browser integration (zq_ext_chrome)")
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# Debian's makensis, from PATH: CMake 3.25 looks only there, later
# versions take this setting.
set(CPACK_NSIS_EXECUTABLE makensis)
# The template of our own: the stock one also edits PATH, makes Start menu
# entries and keeps a vendor key, none of which the host wants.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/win)
include(CPack)
