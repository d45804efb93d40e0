# Builds one setup: stages the executable, the icon and the finish page's
# picture, gives them fixed times, and runs makensis.
#   cmake -DMAKENSIS=... -DTARGET=amd64-unicode|x86-unicode -DVERSION=a.b.c.d
#         -DPROGRAM=balance.exe -DICON=balance.ico -DSCRIPT=setup.nsi
#         -DSTAGE=folder -DOUTFILE=setup.exe [-DSIGN_TOOL=...] -P make-setup.cmake
# With SOURCE_DATE_EPOCH in the environment (the release sets the last
# commit's time), the staged files get that time, which the setup stores and
# the install gives them: two builds of one commit then write the same bytes.
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY_FILE "${PROGRAM}" "${STAGE}/balance.exe")
file(COPY_FILE "${ICON}" "${STAGE}/balance.ico")

# Signing (SIGN_TOOL: a command that signs Windows files in place, given by
# tools/make-release --sign): the staged program is signed before the setup
# packs it, and so are the NSIS plug-in DLLs that the setup unpacks into its
# temporary folder, where Windows checks them as it loads them. makensis
# takes its plug-ins from NSISDIR, so it is pointed at a copy of its own
# folder whose plug-ins are signed copies; setup.nsi signs the uninstaller
# and the setup. Without SIGN_TOOL nothing here changes the build.
set(makensis_sign_define)
if(SIGN_TOOL)
  execute_process(COMMAND "${SIGN_TOOL}" "${STAGE}/balance.exe" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${MAKENSIS}" -HDRINFO OUTPUT_VARIABLE nsis_info COMMAND_ERROR_IS_FATAL ANY)
  if(NOT nsis_info MATCHES "NSISDIR=([^,\n]+)")
    message(FATAL_ERROR "makensis -HDRINFO names no NSISDIR")
  endif()
  set(nsis_dir "${CMAKE_MATCH_1}")
  set(signed_nsis_dir "${STAGE}/nsis")
  file(MAKE_DIRECTORY "${signed_nsis_dir}")
  file(GLOB nsis_parts RELATIVE "${nsis_dir}" "${nsis_dir}/*")
  foreach(part IN LISTS nsis_parts)
    if(NOT part STREQUAL "Plugins")
      file(CREATE_LINK "${nsis_dir}/${part}" "${signed_nsis_dir}/${part}" SYMBOLIC)
    endif()
  endforeach()
  file(GLOB plugins "${nsis_dir}/Plugins/${TARGET}/*.dll")
  file(COPY ${plugins} DESTINATION "${signed_nsis_dir}/Plugins/${TARGET}")
  file(GLOB signed_plugins "${signed_nsis_dir}/Plugins/${TARGET}/*.dll")
  execute_process(COMMAND "${SIGN_TOOL}" ${signed_plugins} COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{NSISDIR} "${signed_nsis_dir}")
  set(makensis_sign_define "-DSIGN_TOOL=${SIGN_TOOL}")
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND touch -d "@$ENV{SOURCE_DATE_EPOCH}" "${STAGE}/balance.exe" "${STAGE}/balance.ico"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
# The finish page's picture, kept beside the script: the setup stores its
# time too.
get_filename_component(script_dir "${SCRIPT}" DIRECTORY)
file(COPY_FILE "${script_dir}/side.bmp" "${STAGE}/side.bmp")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND touch -d "@$ENV{SOURCE_DATE_EPOCH}" "${STAGE}/side.bmp" COMMAND_ERROR_IS_FATAL ANY)
endif()
# -INPUTCHARSET: the script is UTF-8 without a byte-order mark (Cyrillic
# names); -V2: warnings and errors only.
execute_process(
  COMMAND "${MAKENSIS}" -V2 -INPUTCHARSET UTF8 -WX "-DTARGET=${TARGET}" "-DVERSION=${VERSION}" "-DSTAGE=${STAGE}"
          "-DOUTFILE=${OUTFILE}" ${makensis_sign_define} "${SCRIPT}"
  COMMAND_ERROR_IS_FATAL ANY)
