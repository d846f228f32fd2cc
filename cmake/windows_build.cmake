# The Windows build (cmake/mingw-w64.cmake): header-only libraries from the host,
# the cross-built ones from third_party/mingw, a Wine prefix in the build tree in
# which the programs and tests run.
set(WENDLOFT_GUI OFF CACHE BOOL "" FORCE)  # the settings window is the WebView2 backend's
# wendloft.exe, the tools and the unit and integration test programs (OFF: the
# libraries and the Windows backends' tests alone).
option(WENDLOFT_WINDOWS_PROGRAMS "Link wendloft.exe, the tools and the unit and integration tests" ON)

# fmt header-only, nlohmann-json: the host's headers, linked into third_party/mingw/include
# by scripts/setup-windows.sh (the rest of /usr/include must stay out of reach).
set(mingw_include ${WENDLOFT_MINGW_ROOT}/include)
foreach(header fmt nlohmann)
  if(NOT EXISTS ${mingw_include}/${header})
    message(FATAL_ERROR "${mingw_include}/${header} is missing: run scripts/setup-windows.sh")
  endif()
endforeach()
add_library(fmt::fmt INTERFACE IMPORTED)
set_target_properties(fmt::fmt PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${mingw_include}
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${mingw_include})

# Unicode "W" functions throughout; no min/max macros from <windows.h>; Windows 10 APIs.
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0A00)

# The Wine prefix: made once per build tree by the test session's script, without the
# .NET and HTML engine prompts. Every Windows program of the build runs through the
# session's runner.
set(WENDLOFT_WINE_SESSION ${CMAKE_SOURCE_DIR}/cmake/wine_session.sh)
set(WENDLOFT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
if(NOT EXISTS ${WENDLOFT_WINEPREFIX}/system.reg)
  message(STATUS "Creating the Wine prefix ${WENDLOFT_WINEPREFIX}")
  execute_process(COMMAND sh ${WENDLOFT_WINE_SESSION} prefix ${CMAKE_BINARY_DIR} RESULT_VARIABLE prefix_result
    OUTPUT_QUIET)
  if(NOT prefix_result EQUAL 0)
    message(FATAL_ERROR "Making the Wine prefix failed (${prefix_result})")
  endif()
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${WENDLOFT_WINE_SESSION} run ${CMAKE_BINARY_DIR})
