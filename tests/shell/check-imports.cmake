# Fails when EXE imports a DLL that is not part of Windows itself, or a
# function that Windows 7 SP1 lacks:
#
#   cmake -DOBJDUMP=... -DCC=... -DEXE=... -DALLOWED=windows7-imports.txt -P check-imports.cmake
#
# Two lists decide about a function. NEWER: every function that the
# toolchain's own headers declare for Windows 10 but not for Windows 7
# (_WIN32_WINNT 0x0A00 against 0x0601), read from the compiler's list of the
# prototypes it saw; an import on it is newer than Windows 7 and fails. The
# headers are not enough on their own: they declare some newer functions
# without any version guard (GetSystemTimePreciseAsFileTime of Windows 8 is
# one), and the statically linked runtime was compiled long before us. So
# ALLOWED, the functions checked by hand to be in Windows 7 SP1, is the
# rule: an import not on it fails until someone has checked its minimum
# Windows version and added it.
cmake_minimum_required(VERSION 3.25)
# DLL names are compared in capitals: the linker writes them as the import
# libraries spell them, which differs between toolchains.
set(system_dlls ADVAPI32.DLL COMCTL32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL SHELL32.DLL USER32.DLL UXTHEME.DLL WS2_32.DLL)

execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump failed on ${EXE}")
endif()

# The import tables: a "DLL Name:" line, then one line per function (hint
# and name), up to an empty line.
string(REPLACE ";" "\\;" dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")
set(dll "")
set(imports "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    string(TOUPPER "${CMAKE_MATCH_1}" dll)
    if(NOT dll IN_LIST system_dlls)
      message(FATAL_ERROR "${EXE} imports ${dll}, which Windows does not ship")
    endif()
  elseif(dll AND line MATCHES "^[ \t]+[0-9a-f]+[ \t]+[0-9]+[ \t]+([A-Za-z_][A-Za-z0-9_@]*)[ \t]*$")
    list(APPEND imports "${dll}!${CMAKE_MATCH_1}")
  elseif(line MATCHES "^[ \t]*$")
    set(dll "")
  endif()
endforeach()
list(LENGTH imports count)
if(count LESS 20)
  message(FATAL_ERROR "only ${count} imports read from ${EXE}: is objdump's format still the one this script reads?")
endif()

# The functions the headers hold back below Windows 10, compiled here from
# the headers of every DLL above.
get_filename_component(work "${EXE}" DIRECTORY)
set(work "${work}/windows7-check")
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/headers.c" [=[
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <shellapi.h>
#include <commctrl.h>
#include <uxtheme.h>
#include <tlhelp32.h>
#include <shellscalingapi.h>
]=])
foreach(level 0x0601 0x0A00)
  execute_process(
    COMMAND ${CC} -D_WIN32_WINNT=${level} -DWINVER=${level} -DUNICODE -D_UNICODE -fsyntax-only
            -aux-info "${work}/prototypes-${level}.txt" "${work}/headers.c"
    RESULT_VARIABLE failed ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "cannot read the headers at ${level}: ${errors}")
  endif()
  file(STRINGS "${work}/prototypes-${level}.txt" prototypes REGEX "^/\\*")
  set(names_${level} "")
  foreach(prototype IN LISTS prototypes)
    # "/* file:line:NC */ extern RESULT NAME (ARGUMENTS);"
    if(prototype MATCHES "\\*/ extern [^(]*[ *]([A-Za-z_][A-Za-z0-9_]*) \\(")
      list(APPEND names_${level} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
set(newer ${names_0x0A00})
list(REMOVE_ITEM newer ${names_0x0601})
list(LENGTH newer newer_count)
if(newer_count LESS 50 OR NOT "GetDpiForWindow" IN_LIST newer)
  message(FATAL_ERROR "the headers held back ${newer_count} functions only: the list of newer ones cannot be read")
endif()

file(STRINGS "${ALLOWED}" allowed REGEX "^[^#]")
set(problems "")
foreach(import IN LISTS imports)
  string(REGEX REPLACE "^.*!" "" function "${import}")
  if(function IN_LIST newer)
    string(APPEND problems "\n  ${import}: newer than Windows 7 (its header declares it for later versions only)")
  elseif(NOT import IN_LIST allowed)
    string(APPEND problems "\n  ${import}: not on the list of functions checked to be in Windows 7 SP1 "
                           "(${ALLOWED}); check its minimum version, then add it there")
  endif()
endforeach()
foreach(entry IN LISTS allowed)
  string(REGEX REPLACE "^.*!" "" function "${entry}")
  if(function IN_LIST newer)
    string(APPEND problems "\n  ${entry} is on the list of Windows 7 functions, but the headers say it is newer")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${EXE}:${problems}")
endif()
message(STATUS "${EXE}: ${count} imports, all in Windows 7 SP1 (${newer_count} newer functions guarded against)")
