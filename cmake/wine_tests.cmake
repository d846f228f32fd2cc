# Tests of the Windows build run under Wine, each case its own process.
# The "wine" fixture starts the session first (a private X screen, the prefix's
# server and system services, kept warm for the whole run: each test process then
# costs a fraction of a second) and stops it after the last test.
add_test(NAME wine.session_start COMMAND sh ${WENDLOFT_WINE_SESSION} start ${CMAKE_BINARY_DIR})
add_test(NAME wine.session_stop COMMAND sh ${WENDLOFT_WINE_SESSION} stop ${CMAKE_BINARY_DIR})
set_tests_properties(wine.session_start PROPERTIES FIXTURES_SETUP wine LABELS wine TIMEOUT 60)
set_tests_properties(wine.session_stop PROPERTIES FIXTURES_CLEANUP wine LABELS wine TIMEOUT 60)
# A test that crashes ends at once with the exception, its address and a backtrace in
# its output (tests/windows/crash_report_test.cpp).
add_test(NAME wine.crash_report COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:wendloft_windows_tests>
  --gtest_filter=CrashReportChild.*)
set_tests_properties(wine.crash_report PROPERTIES FIXTURES_REQUIRED wine LABELS wine TIMEOUT 60
  ENVIRONMENT WENDLOFT_TEST_CRASH=1 PASS_REGULAR_EXPRESSION
  "Unhandled exception: page fault on write access to 0x0+ .*Backtrace:\n=>0 0x[0-9a-f]+ in wendloft_windows_tests")

# Test sources that check Linux backends or drive Linux-only peers (X11 screens,
# D-Bus, child processes) are left out of the Windows programs; the Windows
# backends' own tests are in tests/windows.
set(WENDLOFT_LINUX_ONLY_TESTS_unit browser/process_identity_test platform/instance_lock_test
  platform/runtime_folder_test platform/user_registry_test program_folder_test stats/linux_system_figures_test
  token/device_token_test webhost/)
# Of the integration tests, those whose peers run under Wine: the ONNX Runtime.
set(WENDLOFT_WINDOWS_TESTS_integration onnx/)
# And those against the local server in this process on loopback, through WinHTTP,
# the named pipe, DPAPI and files, and those that run the local server and the
# sign-in tool as programs. The others drive peers only Linux has here:
# X11 screens (capture/, window/, scan/scan_tick_x11_test, and the scan simulator's
# scan/scan_sim_test), Tesseract (ocr/), GLib and D-Bus (tray/),
# WebKit and GTK (settings/), Unix sockets and fork (pipe/pipe_socket_test,
# process_spawn_test), an OpenSSL server (http_tls_test).
list(APPEND WENDLOFT_WINDOWS_TESTS_integration api_client_server_test devserver_socket_calls_test devserver_test
  devserver_program_test devserver_crash_test tools/dev_signin_test
  http_transport_test localapi/account_notices_test localapi/agent_local_api_test modelsync/ sync/
  update/update_pass_test)
# And the hand-off runs, the pipe tool, the sign-in paths and the update pass as programs.
list(APPEND WENDLOFT_WINDOWS_TESTS_integration roles/handoff_program_test pipe/pipe_tool_test
  localapi/sign_in_devserver_test update/update_pass_program_test)
# And the scan tick and the closer look on the runtime over scripted displays, the
# scan timer and the metered-connection check.
list(APPEND WENDLOFT_WINDOWS_TESTS_integration network/ scan/budget_test scan/carry_over_test scan/confirmation_test
  scan/tick_frame_test scan/words_test scoring/ timer/)
# And the agent as its own program: started, asked through wendloft-pipe, quit from its tray.
list(APPEND WENDLOFT_WINDOWS_TESTS_integration agent/ localapi/agent_pipe_program_test roles/agent_quit_program_test)
# Cases not run under Wine (gtest names): a full disk is a write to /dev/full, which
# Wine has no counterpart of.
set(WENDLOFT_WINE_SKIPPED_integration SyncModelsTest.AFullDiskFailsTheSlot)
# Cases (gtest name patterns) that run one at a time: they start programs that take
# the names a Wine session has only once, the agent's named mutex and pipe.
set(WENDLOFT_WINE_ONE_AT_A_TIME_integration)
# The hand-off runs serve the agent's pipe name, take its mutex and change the
# user's entries; the pipe tool and the sign-in paths serve the pipe name.
list(APPEND WENDLOFT_WINE_ONE_AT_A_TIME_integration HandoffProgramTest.*)
list(APPEND WENDLOFT_WINE_ONE_AT_A_TIME_integration PipeToolTest.*)
list(APPEND WENDLOFT_WINE_ONE_AT_A_TIME_integration SignInDevServerTest.*)
# It reads the user's entries before and after (the hand-off runs change them).
list(APPEND WENDLOFT_WINE_ONE_AT_A_TIME_unit RegistryEntriesTest.AnUnknownProgramPathRegistersNothingThroughTheRealEntries)
# The agent as its own program holds its mutex and pipe and writes the user's entries.
list(APPEND WENDLOFT_WINE_ONE_AT_A_TIME_integration AgentProcessTest.* AgentSyncProcessTest.* AgentPipeProgramTest.*
  AgentQuitProgramTest.*)
# The mutexes' own tests look at the names while no agent may hold them (the agent's;
# the settings process an agent opens takes the other).
list(APPEND WENDLOFT_WINE_ONE_AT_A_TIME_windows WindowsInstanceLock.*)
set(WENDLOFT_WINE_NOT_RUN)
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
