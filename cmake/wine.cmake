# Windows executables built here run under Wine: ctest uses the emulator for
# every test, and the prefix lives in the build tree so that a build never
# touches the user's own ~/.wine.
set(WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix for the tests")
find_program(WINE_EXECUTABLE NAMES wine REQUIRED)
find_program(WINEBOOT_EXECUTABLE NAMES wineboot REQUIRED)
find_program(WINESERVER_EXECUTABLE NAMES wineserver PATHS /usr/lib/wine REQUIRED)

set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${WINE_PREFIX} WINEDEBUG=-all ${WINE_EXECUTABLE})

# The first start of a prefix takes seconds and prints set-up messages; do it
# in the build, not inside test discovery.
add_custom_command(
  OUTPUT ${WINE_PREFIX}/system.reg
  COMMAND env WINEPREFIX=${WINE_PREFIX} WINEDEBUG=-all ${WINEBOOT_EXECUTABLE} -i
  COMMAND env WINEPREFIX=${WINE_PREFIX} ${WINESERVER_EXECUTABLE} -w
  COMMENT "Creating the Wine prefix"
  VERBATIM)
add_custom_target(wine_prefix ALL DEPENDS ${WINE_PREFIX}/system.reg)
