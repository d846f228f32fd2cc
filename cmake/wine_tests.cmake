# Tests of the Windows build run under Wine, each case its own process.
# The "wine" fixture starts the prefix's server and its system services first and
# keeps them warm for the whole run (the server ends by itself two minutes after its
# last client): each test process then costs a fraction of a second. Started here,
# the services hold no test's output open (ctest would wait for them to end).
set(wine_start "wineserver -p120 < /dev/null > /dev/null 2>&1 || [ $? -eq 2 ]")  # 2: it already runs
string(APPEND wine_start " && wine wineboot < /dev/null > /dev/null 2>&1")
add_test(NAME wine.server COMMAND sh -c "${wine_start}")
set_tests_properties(wine.server PROPERTIES FIXTURES_SETUP wine LABELS wine
  ENVIRONMENT "WINEPREFIX=${WENDLOFT_WINEPREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
set(WENDLOFT_WINE_TEST_ENVIRONMENT "WINEPREFIX=${WENDLOFT_WINEPREFIX};WINEDEBUG=-all")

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
