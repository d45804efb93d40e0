; The per-user setup of the Windows program: no elevation, installed into the
; user's %LOCALAPPDATA%\Programs, a Start-menu shortcut, an entry under the
; user's Uninstall key. Built by shell/setup/make-setup.cmake, which passes:
;   TARGET   amd64-unicode or x86-unicode (the stub: the processor of PROGRAM)
;   VERSION  the project version, four numbers
;   STAGE    a folder holding balance.exe and balance.ico
;   OUTFILE  the setup to write
;
; Exit codes, for silent use (/S) by scripts and administrators:
;   0 installed (or removed); 1 cancelled by the user; 2 failed;
;   3 a newer version is installed (nothing changed);
;   4 the running program did not end in time (nothing changed).
Unicode true
Target ${TARGET}
SetCompressor /SOLID lzma
; The setup's own data header carries no build time; the files keep the
; times they have in STAGE (the release gives them the commit's time).
SetDatablockOptimize on

; A signed release (SIGN_TOOL, from make-setup.cmake): the uninstaller is
; signed as makensis makes it, before the setup stores it (so the one that
; WriteUninstaller writes is signed), and the setup once it is written. The
; program and the plug-ins come signed from make-setup.cmake. A failed
; signing fails the build.
!ifdef SIGN_TOOL
  !uninstfinalize '"${SIGN_TOOL}" "%1"' = 0
  !finalize '"${SIGN_TOOL}" "%1"' = 0
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include WinMessages.nsh

!define PRODUCT "Orvanta Баланс"
!define PUBLISHER "Orvanta"
!define PROGRAM_FILE "balance.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvantaBalance"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The program's settings window: its class and its caption (the program's
; title). Both together, so that another program's window of the same class
; is never sent anything.
!define PROGRAM_WINDOW_CLASS "TForm1"
; How long the running program is given to end after it is asked: it ends at
; once, so only a hung copy takes this long.
!define CLOSE_TIMEOUT_MS 10000
!define ENDSESSION_CLOSEAPP 0x00000001
; SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION: wait for it, read its path.
!define PROCESS_WAIT_AND_QUERY 0x00101000

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An install elsewhere (chosen with /D=) is upgraded where it is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ManifestDPIAware true
ManifestSupportedOS all
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${STAGE}\balance.ico"
!define MUI_UNICON "${STAGE}\balance.ico"
; A cancelled uninstall ends too: its copy in $TEMP is removed as well.
!define MUI_CUSTOMFUNCTION_UNABORT un.AfterCancel
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartAfterInteractiveInstall
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion ${VERSION}
VIFileVersion ${VERSION}
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка ${PRODUCT}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "© ${PUBLISHER}"

; "1" when a running copy was ended for the upgrade: it is started again.
Var WasRunning

; Ends the running copy of the program installed in $INSTDIR the way Windows
; ends a program for an update: WM_QUERYENDSESSION, then WM_ENDSESSION, both
; with ENDSESSION_CLOSEAPP ("the application must close because the file is
; being replaced"), which the program answers by ending cleanly (its tray icon
; removed). A copy started from another folder is left alone. Waits at most
; CLOSE_TIMEOUT_MS for the process to end. Leaves "1" in $WasRunning when a
; copy was ended; on a copy that does not end, says so and quits with code 4.
!macro CLOSE_RUNNING_COPY UN
Function ${UN}CloseRunningCopy
  StrCpy $WasRunning ""
  StrCpy $R0 0
  ; Bounded: at most this many windows of the class and title are looked at.
  StrCpy $R5 0
  ${Do}
    IntOp $R5 $R5 + 1
    ${IfThen} $R5 > 16 ${|} ${ExitDo} ${|}
    FindWindow $R0 "${PROGRAM_WINDOW_CLASS}" "${PRODUCT}" 0 $R0
    ${IfThen} $R0 = 0 ${|} ${ExitDo} ${|}
    System::Call "user32::GetWindowThreadProcessId(p R0, *i 0 R1)"
    System::Call "kernel32::OpenProcess(i ${PROCESS_WAIT_AND_QUERY}, i 0, i R1) p.R2"
    ${IfThen} $R2 P= 0 ${|} ${Continue} ${|}
    StrCpy $R3 ""
    System::Call "kernel32::QueryFullProcessImageNameW(p R2, i 0, w .R3, *i ${NSIS_MAX_STRLEN})"
    ; StrCmp compares without case, as Windows compares paths.
    ${If} $R3 == "$INSTDIR\${PROGRAM_FILE}"
      DetailPrint "Закрытие ${PRODUCT}"
      SendMessage $R0 ${WM_QUERYENDSESSION} 0 ${ENDSESSION_CLOSEAPP} /TIMEOUT=${CLOSE_TIMEOUT_MS}
      SendMessage $R0 ${WM_ENDSESSION} 1 ${ENDSESSION_CLOSEAPP} /TIMEOUT=${CLOSE_TIMEOUT_MS}
      System::Call "kernel32::WaitForSingleObject(p R2, i ${CLOSE_TIMEOUT_MS}) i.R4"
      System::Call "kernel32::CloseHandle(p R2)"
      ${If} $R4 <> 0
        MessageBox MB_OK|MB_ICONSTOP "Программа ${PRODUCT} не закрылась. Закройте её и повторите." /SD IDOK
        SetErrorLevel 4
        ; Quit runs no callback: the uninstaller's copy is seen to here.
        !if "${UN}" == "un."
          Call un.RemoveTemporaryCopyAfterExit
        !endif
        Quit
      ${EndIf}
      StrCpy $WasRunning 1
      ; Its window is gone: look again from the first window.
      StrCpy $R0 0
    ${Else}
      System::Call "kernel32::CloseHandle(p R2)"
    ${EndIf}
  ${Loop}
FunctionEnd
!macroend
; Run from the install folder, the uninstaller copies itself into a folder
; $TEMP\~nsu*.tmp and runs on from there, so that it can remove its own file.
; It asks Windows to delete that copy at the next restart only, which a user
; without administrator rights may not be granted: the copy would stay in the
; user's profile. So, as this copy ends, it starts a hidden command processor
; that removes its folder once the copy has exited (a running program's file
; cannot be deleted, so each try fails until then), trying about once a
; second for at most a minute. The folder is this process's own $EXEDIR and
; is removed only when it is a ~nsu*.tmp folder directly in $TEMP; an
; uninstaller run in place (with _?=) removes nothing here.
!define TEMP_COPY_TRIES 60
Function un.RemoveTemporaryCopyAfterExit
  Push $0
  Push $1
  Push $R9
  ${GetParent} "$EXEDIR" $0
  ${GetFileName} "$EXEDIR" $1
  ${If} $0 == $TEMP
  ${AndIf} $TEMP != ""
    StrCpy $0 $1 4
    StrCpy $1 $1 "" -4
    ; No % in the path: the command processor would read it as a variable.
    ClearErrors
    ${WordFind} "$EXEDIR" "%" "E#" $R9
    ${If} $0 == "~nsu"
    ${AndIf} $1 == ".tmp"
    ${AndIf} ${Errors}
      ; The helper's working folder is $TEMP (ExecShell gives it $OUTDIR),
      ; never the folder it removes. /d: no AutoRun commands; /v:off: "!"
      ; in a path stays a character. Each try, while the folder is there:
      ; wait a second (ping's two echoes, to this machine only), then remove
      ; it; "A & B" after "if" runs both only when the condition holds. The
      ; loop's body is one parenthesised "if" with a space before ")": the
      ; shapes that Windows's and Wine's command processors read alike.
      SetOutPath "$TEMP"
      ExecShell "open" "$SYSDIR\cmd.exe" '/d /q /v:off /c for /l %i in (1,1,${TEMP_COPY_TRIES}) do (if exist "$EXEDIR" "$SYSDIR\ping.exe" -n 2 127.0.0.1 >nul 2>&1 & rd /s /q "$EXEDIR" >nul 2>&1 )' SW_HIDE
    ${EndIf}
  ${EndIf}
  ClearErrors
  Pop $R9
  Pop $1
  Pop $0
FunctionEnd

!insertmacro CLOSE_RUNNING_COPY ""
!insertmacro CLOSE_RUNNING_COPY "un."

Function .onInit
  ; A newer install is not replaced by an older one: the user would lose
  ; what the newer one fixed. The same version again repairs the install.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 != ""
    ${VersionCompare} "$0" "${VERSION}" $1
    ${If} $1 = 1
      MessageBox MB_OK|MB_ICONSTOP "Установлена более новая версия ${PRODUCT} ($0). Чтобы установить версию ${VERSION}, сначала удалите установленную." /SD IDOK
      SetErrorLevel 3
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Section
  Call CloseRunningCopy
  SetOutPath "$INSTDIR"
  File "${STAGE}\${PROGRAM_FILE}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM_FILE}" "" "$INSTDIR\${PROGRAM_FILE}" 0
  ; The start-at-log-on choice (the Run value) is the program's and names
  ; $INSTDIR\balance.exe, which this replaced in place: it stays as it is.

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM_FILE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as "Apps" shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; A copy ended for the upgrade runs again, silent or not.
  ${If} $WasRunning == 1
    Exec '"$INSTDIR\${PROGRAM_FILE}"'
  ${EndIf}
SectionEnd

; The finish page's box, ticked: the program starts, unless the upgrade
; started it again already.
Function StartAfterInteractiveInstall
  ${If} $WasRunning != 1
    Exec '"$INSTDIR\${PROGRAM_FILE}"'
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.CloseRunningCopy
  Delete "$INSTDIR\${PROGRAM_FILE}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ; The Run value goes only when it starts this install's program: the
  ; program names it after its file name and writes its quoted path. A value
  ; of that name for a copy elsewhere, and every other value, stay.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${PROGRAM_FILE}"
  ${If} $0 == '"$INSTDIR\${PROGRAM_FILE}"'
    DeleteRegValue HKCU "${RUN_KEY}" "${PROGRAM_FILE}"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Function un.onUninstSuccess
  Call un.RemoveTemporaryCopyAfterExit
FunctionEnd

Function un.onUninstFailed
  Call un.RemoveTemporaryCopyAfterExit
FunctionEnd

; The interface owns un.onUserAbort and calls this from it (see
; MUI_CUSTOMFUNCTION_UNABORT).
Function un.AfterCancel
  Call un.RemoveTemporaryCopyAfterExit
FunctionEnd
