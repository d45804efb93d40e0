# Builds one setup: stages the executable, the icon and the finish page's
# picture, gives them fixed times, and runs makensis.
#   cmake -DMAKENSIS=... -DTARGET=amd64-unicode|x86-unicode -DVERSION=a.b.c.d
#         -DPROGRAM=balance.exe -DICON=balance.ico -DSCRIPT=setup.nsi
#         -DSTAGE=folder -DOUTFILE=setup.exe -P make-setup.cmake
# With SOURCE_DATE_EPOCH in the environment (the release sets the last
# commit's time), the staged files get that time, which the setup stores and
# the install gives them: two builds of one commit then write the same bytes.
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY_FILE "${PROGRAM}" "${STAGE}/balance.exe")
file(COPY_FILE "${ICON}" "${STAGE}/balance.ico")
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
          "-DOUTFILE=${OUTFILE}" "${SCRIPT}"
  COMMAND_ERROR_IS_FATAL ANY)
