# Chromium and Firefox as the host's clients: browser_test.py registers the
# built host with a browser, starts it headless with a test extension, and
# checks the conversation the extension reports. The browsers are not among
# the build's dependencies, so these tests are added only when asked for;
# scripts/test-browsers.sh installs both browsers and runs the same script.
# Included from the top CMakeLists.txt.

option(ZQ_BROWSER_TESTS "Add the tests that run the host under Chromium and Firefox" OFF)

if(ZQ_BROWSER_TESTS)
  foreach(browser chromium firefox)
    add_test(NAME Browser.${browser}
      COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/browser_test.py ${browser}
              --host $<TARGET_FILE:zq_ext_chrome> --setup $<TARGET_FILE:zq_ext_chrome_setup>)
    # 77: the browser is not installed. Serial: each starts a whole browser.
    set_tests_properties(Browser.${browser} PROPERTIES
      SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL ON LABELS browser)
  endforeach()
endif()
