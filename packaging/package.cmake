# The Debian package, built in the build folder with `cpack -G DEB`. Included
# from the top CMakeLists.txt after every target it installs.
#
# Everything goes to /usr/lib/zq_ext_chrome: the host, its crash reporter
# (which the host loads from its own folder), the download agent where the
# build has it, the setup program (also as /usr/bin/zq_ext_chrome_setup) and
# the defaults file naming the extensions the manifests allow. The agent is
# not registered by the package: each user does that with
# "zq_ext_chrome_setup agent install", which finds it beside the program. The maintainer scripts have the setup program write
# the machine-wide manifests on configure and remove them before removal, so
# that nothing is left in /etc once the package is gone.

include(${CMAKE_CURRENT_LIST_DIR}/package_settings.cmake)

set(zq_package_dir lib/zq_ext_chrome)

string(REPLACE ";" " " ZQ_PACKAGED_BROWSER_WORDS "${ZQ_PACKAGED_BROWSERS}")
foreach(script postinst prerm)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${script}.in ${zq_staging}/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

# Debian wants the changelog compressed without a time stamp.
file(READ ${CMAKE_SOURCE_DIR}/packaging/changelog zq_changelog)
file(WRITE ${zq_staging}/changelog "${zq_changelog}")
execute_process(COMMAND gzip -9nf ${zq_staging}/changelog)
file(COPY ${CMAKE_SOURCE_DIR}/packaging/zq_ext_chrome_setup.1 DESTINATION ${zq_staging})
execute_process(COMMAND gzip -9nf ${zq_staging}/zq_ext_chrome_setup.1)
file(CREATE_LINK ../${zq_package_dir}/zq_ext_chrome_setup ${zq_staging}/zq_ext_chrome_setup SYMBOLIC)

install(TARGETS zq_ext_chrome zq_ext_chrome_setup RUNTIME DESTINATION ${zq_package_dir})
install(TARGETS zq_bug_handler LIBRARY DESTINATION ${zq_package_dir})
if(TARGET zq_aria2_agent)
  install(TARGETS zq_aria2_agent LIBRARY DESTINATION ${zq_package_dir})
  # Suggests, not Depends: the host works without aria2, handing no downloads over.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS aria2)
  set(zq_agent_description "
Its download agent hands the extension's downloads to aria2 once a user runs
\"zq_ext_chrome_setup agent install\".")
endif()
install(FILES ${zq_staging}/zq_ext_chrome.defaults DESTINATION ${zq_package_dir})
install(FILES ${zq_staging}/zq_ext_chrome_setup DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${zq_staging}/changelog.gz
        DESTINATION share/doc/zq-ext-chrome)
install(FILES ${zq_staging}/zq_ext_chrome_setup.1.gz DESTINATION share/man/man1)
if(ZQ_STATIC_RUNTIME)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides DESTINATION share/lintian/overrides
          RENAME zq-ext-chrome)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DESCRIPTION "The native messaging host that the download manager's browser extension
starts in Chromium, Google Chrome, Brave, Microsoft Edge, Vivaldi, Opera and
Firefox, with its crash reporter and zq_ext_chrome_setup, which sets the host
up per user and tells why a browser cannot start it.${zq_agent_description}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${zq_staging}/postinst ${zq_staging}/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_ZQ_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/cpack_project.cmake)
include(CPack)
