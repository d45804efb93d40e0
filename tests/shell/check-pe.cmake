# Checks the header of a Windows executable without running it:
#
#   cmake -DOBJDUMP=... -DEXE=... -DMACHINE=i386|x86-64 -P check-pe.cmake
#
# the processor it is built for, a GUI program (no console window), and a
# subsystem and system version that Windows 7 (6.1) accepts: the loader
# refuses an executable that asks for a later one.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -f -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump failed on ${EXE}")
endif()
set(problems "")
if(NOT dump MATCHES "file format pei-${MACHINE}\n")
  string(APPEND problems "\n  not a ${MACHINE} executable")
endif()
if(NOT dump MATCHES "Subsystem[ \t]+00000002[ \t]+\\(Windows GUI\\)")
  string(APPEND problems "\n  not a Windows GUI program")
endif()
foreach(kind Subsystem OSystem)
  string(REGEX MATCH "Major${kind}Version[ \t]+([0-9]+)" found "${dump}")
  set(major ${CMAKE_MATCH_1})
  string(REGEX MATCH "Minor${kind}Version[ \t]+([0-9]+)" found "${dump}")
  set(minor ${CMAKE_MATCH_1})
  if(major STREQUAL "" OR minor STREQUAL "")
    string(APPEND problems "\n  no ${kind} version in the header")
  elseif(major GREATER 6 OR (major EQUAL 6 AND minor GREATER 1))
    string(APPEND problems "\n  ${kind} version ${major}.${minor} is above Windows 7's 6.1")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${EXE}:${problems}")
endif()
message(STATUS "${EXE}: ${MACHINE}, Windows GUI, loads on Windows 7")
