# What the Debian package (package.cmake) and the Windows installer
# (windows_installer.cmake) share: the extensions the packaged manifests
# allow, written to the defaults file beside the setup program, the browsers
# registered machine-wide, and the package's name and maker.

set(ZQ_CHROME_EXTENSION_IDS "kdfmnmcnfhcfkmgkhmhgekbdbejnbmap" CACHE STRING
    "Chromium extension IDs that the packaged manifests allow (a CMake list)")
set(ZQ_FIREFOX_ADDON_IDS "zq_ext_chrome@quorrel.example" CACHE STRING
    "Firefox add-on IDs that the packaged manifests allow (a CMake list)")
# The browsers whose machine-wide manifest folder (Linux) or key (Windows) is
# standard; Brave and Vivaldi read Chrome's and Chromium's.
set(ZQ_PACKAGED_BROWSERS chrome chromium edge firefox)

set(zq_staging ${CMAKE_BINARY_DIR}/packaging)

set(zq_defaults "# Extensions that \"zq_ext_chrome_setup install\" allows when it is given none.\n")
foreach(id IN LISTS ZQ_CHROME_EXTENSION_IDS)
  string(APPEND zq_defaults "chrome-extension = ${id}\n")
endforeach()
foreach(id IN LISTS ZQ_FIREFOX_ADDON_IDS)
  string(APPEND zq_defaults "firefox-addon = ${id}\n")
endforeach()
file(WRITE ${zq_staging}/zq_ext_chrome.defaults "${zq_defaults}")

set(CPACK_PACKAGE_NAME zq-ext-chrome)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorrel Network")
set(CPACK_PACKAGE_CONTACT "Quorrel Network <packages@quorrel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browser integration host of the Quorrel download manager")
set(CPACK_STRIP_FILES ON)
