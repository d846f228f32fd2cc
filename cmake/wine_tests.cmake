# Tests of the Windows build run under Wine, each case its own process.
# The "wine" fixture starts the session first (a private X screen, the prefix's
# server and system services, kept warm for the whole run: each test process then
# costs a fraction of a second) and stops it after the last test.
add_test(NAME wine.session_start COMMAND sh ${WENDLOFT_WINE_SESSION} start ${CMAKE_BINARY_DIR})
add_test(NAME wine.session_stop COMMAND sh ${WENDLOFT_WINE_SESSION} stop ${CMAKE_BINARY_DIR})
set_tests_properties(wine.session_start PROPERTIES FIXTURES_SETUP wine LABELS wine TIMEOUT 60)
set_tests_properties(wine.session_stop PROPERTIES FIXTURES_CLEANUP wine LABELS wine TIMEOUT 60)

# Test sources that check Linux backends or drive Linux-only peers (X11 screens,
# D-Bus, the local server as a child process) are left out of the Windows programs.
function(wendloft_windows_test_sources list_name folder)
  set(sources ${${list_name}})
  set(excluded ${WENDLOFT_LINUX_ONLY_TESTS_${folder}})
  foreach(path ${excluded})
    list(FILTER sources EXCLUDE REGEX "/${folder}/${path}")
  endforeach()
  set(${list_name} ${sources} PARENT_SCOPE)
endfunction()
