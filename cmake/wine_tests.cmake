# Tests of the Windows build run under Wine, each case its own process.
# The "wine" fixture starts the session first (a private X screen, the prefix's
# server and system services, kept warm for the whole run: each test process then
# costs a fraction of a second) and stops it after the last test.
add_test(NAME wine.session_start COMMAND sh ${WENDLOFT_WINE_SESSION} start ${CMAKE_BINARY_DIR})
add_test(NAME wine.session_stop COMMAND sh ${WENDLOFT_WINE_SESSION} stop ${CMAKE_BINARY_DIR})
set_tests_properties(wine.session_start PROPERTIES FIXTURES_SETUP wine LABELS wine TIMEOUT 60)
set_tests_properties(wine.session_stop PROPERTIES FIXTURES_CLEANUP wine LABELS wine TIMEOUT 60)

# Test sources that check Linux backends or drive Linux-only peers (X11 screens,
# D-Bus, the local server in-process or as a child process) are left out of the
# Windows programs; the Windows backends' own tests are in tests/windows.
set(WENDLOFT_LINUX_ONLY_TESTS_unit browser/process_identity_test platform/instance_lock_test
  platform/runtime_folder_test platform/user_registry_test program_folder_test stats/linux_system_figures_test
  token/device_token_test webhost/)
# Of the integration tests, those whose peers run under Wine: the ONNX Runtime. They
# are built, not yet run: under Wine the runtime's DLL now and then crashes the
# process as it ends, after the test has passed.
set(WENDLOFT_WINDOWS_TESTS_integration onnx/)
set(WENDLOFT_WINE_NOT_RUN integration)
function(wendloft_windows_test_sources list_name folder)
  set(sources ${${list_name}})
  foreach(path ${WENDLOFT_LINUX_ONLY_TESTS_${folder}})
    list(FILTER sources EXCLUDE REGEX "/${folder}/${path}")
  endforeach()
  if(DEFINED WENDLOFT_WINDOWS_TESTS_${folder})
    string(JOIN "|" kept ${WENDLOFT_WINDOWS_TESTS_${folder}})
    list(FILTER sources INCLUDE REGEX "/${folder}/(${kept})")
  endif()
  set(${list_name} ${sources} PARENT_SCOPE)
endfunction()
