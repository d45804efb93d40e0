; The per-user setup of the Windows program: no elevation, installed into the
; user's %LOCALAPPDATA%\Programs, a Start-menu shortcut, an entry under the
; user's Uninstall key. Built by shell/setup/make-setup.cmake, which passes:
;   TARGET   amd64-unicode or x86-unicode (the stub: the processor of PROGRAM)
;   VERSION  the project version, four numbers
;   STAGE    a folder holding balance.exe, balance.ico and side.bmp
;   OUTFILE  the setup to write
;
; Exit codes, for silent use (/S) by scripts and administrators:
;   0 installed (or removed); 1 cancelled by the user; 2 failed;
;   3 a newer version is installed (nothing changed);
;   4 the running program did not end in time (nothing changed);
;   5 another setup or uninstall of the program is running (nothing changed).
; The uninstaller returns 0, 1, 2, 4 and 5 alike; its quiet command (the
; Uninstall entry's QuietUninstallString) runs it in place, so that the
; command returns only once the uninstall is done.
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
; How long the running program may take, all told, to end once it is asked.
; It ends at once, except in the middle of a check: its only thread answers
; after the exchange, which ends within the exchange's bound (kept equal to
; kExchangeTimeLimit of balance/http_limits.h; a test compares them), plus the
; name lookup that the bound cannot cut short. Only a hung copy takes longer.
!define EXCHANGE_TIME_LIMIT_MS 30000
!define NAME_LOOKUP_ALLOWANCE_MS 15000
!define /math CLOSE_TIMEOUT_MS ${EXCHANGE_TIME_LIMIT_MS} + ${NAME_LOOKUP_ALLOWANCE_MS}
!define /math CLOSE_TIMEOUT_S ${CLOSE_TIMEOUT_MS} / 1000
!define ENDSESSION_CLOSEAPP 0x00000001
; SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION: wait for it, read its path.
!define PROCESS_WAIT_AND_QUERY 0x00101000
; One setup or uninstall at a time, per log-on session (a mutex's name without
; "Global\" lives in the session's namespace).
!define SETUP_MUTEX "OrvantaBalanceSetup"
!define ERROR_ALREADY_EXISTS 183
; The finish page's side picture: the program's coin, drawn by
; tools/make-setup-picture.py (shell/setup/side.bmp, staged with the others).
!define SIDE_PICTURE "${STAGE}\side.bmp"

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

; "1" when a running copy was ended for the upgrade: it is started again.
Var WasRunning
; The installed version ("" if none), and the texts that name what happens.
Var InstalledVersion
Var SetupAction
Var SetupSummary
Var FinishTitle
Var FinishText
; "1" when the setup runs with the elevated token of a split (UAC) log-on.
Var ElevatedSplit
; "1" when the setup's account is not the user of the session's desktop.
Var OtherAccount

!define MUI_ICON "${STAGE}\balance.ico"
!define MUI_UNICON "${STAGE}\balance.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
; Cancel asks nothing more: nothing has been changed yet.
!define MUI_ABORTWARNING_CANCEL_DEFAULT
; A cancelled uninstall ends too: its copy in $TEMP is removed as well.
!define MUI_CUSTOMFUNCTION_UNABORT un.AfterCancel

; The one page before anything changes: what is installed and where, with
; "Установить" (the button before the progress page) and "Отмена". An upgrade
; or a repair names the versions and stays in the installed folder.
!define MUI_PAGE_HEADER_TEXT "Установка ${PRODUCT} ${VERSION}"
!define MUI_PAGE_HEADER_SUBTEXT "$SetupAction"
!define MUI_DIRECTORYPAGE_TEXT_TOP "$SetupSummary"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Папка установки"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowFolderPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "$FinishTitle"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartAfterInteractiveInstall
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowFinishPage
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

; Ends the running program the way Windows ends a program for an update:
; WM_QUERYENDSESSION, then WM_ENDSESSION, both with ENDSESSION_CLOSEAPP ("the
; application must close because the file is being replaced"), which the
; program answers by ending cleanly (its tray icon removed). The setup ends
; every running copy, wherever it was started from, so that the installed
; one is the copy that runs afterwards (a second copy only hands over to the
; first and ends); the uninstaller ends only the installed copy. The whole
; close, all copies together, takes at most CLOSE_TIMEOUT_MS; a copy still
; running then is offered "Повторить / Отмена" (silent: cancel). Leaves "1"
; in $WasRunning when a copy was ended; on cancel quits with code 4.
!macro CLOSE_RUNNING_COPY UN
Function ${UN}CloseRunningCopy
  StrCpy $WasRunning ""
  again:
  System::Call "kernel32::GetTickCount() i.R6"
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
    !if "${UN}" == "un."
      StrCpy $R3 ""
      System::Call "kernel32::QueryFullProcessImageNameW(p R2, i 0, w .R3, *i ${NSIS_MAX_STRLEN})"
      ; StrCmp compares without case, as Windows compares paths.
      ${If} $R3 != "$INSTDIR\${PROGRAM_FILE}"
        System::Call "kernel32::CloseHandle(p R2)"
        ${Continue}
      ${EndIf}
    !endif
    DetailPrint "Закрытие ${PRODUCT}"
    ; SendMessageTimeoutW, not SendMessage /TIMEOUT=, whose time is fixed
    ; when the script is built: each wait gets what is left of the bound.
    ; SMTO_NORMAL (0): a copy busy with a check is not "hung", it answers late.
    Call ${UN}CloseTimeLeft
    System::Call "user32::SendMessageTimeoutW(p R0, i ${WM_QUERYENDSESSION}, p 0, p ${ENDSESSION_CLOSEAPP}, i 0, i R7, *p .R8)"
    Call ${UN}CloseTimeLeft
    System::Call "user32::SendMessageTimeoutW(p R0, i ${WM_ENDSESSION}, p 1, p ${ENDSESSION_CLOSEAPP}, i 0, i R7, *p .R8)"
    Call ${UN}CloseTimeLeft
    System::Call "kernel32::WaitForSingleObject(p R2, i R7) i.R4"
    System::Call "kernel32::CloseHandle(p R2)"
    ${If} $R4 <> 0
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Программа ${PRODUCT} не закрылась за ${CLOSE_TIMEOUT_S} с. Закройте её и повторите попытку." /SD IDCANCEL IDRETRY again
      SetErrorLevel 4
      ; Quit runs no callback: the uninstaller's leftovers are seen to here.
      !if "${UN}" == "un."
        Call un.RemoveTemporaryCopyAfterExit
      !endif
      Quit
    ${EndIf}
    StrCpy $WasRunning 1
    ; Its window is gone: look again from the first window.
    StrCpy $R0 0
  ${Loop}
FunctionEnd

; $R7: what is left of CLOSE_TIMEOUT_MS since $R6 (at least 1 ms, so that a
; message is still sent). The difference of two tick counts is right across
; the counter's wrap.
Function ${UN}CloseTimeLeft
  System::Call "kernel32::GetTickCount() i.R7"
  IntOp $R7 $R7 - $R6
  IntOp $R7 ${CLOSE_TIMEOUT_MS} - $R7
  ${IfThen} $R7 < 1 ${|} StrCpy $R7 1 ${|}
FunctionEnd

; One setup at a time: a second one, or an uninstall during a setup, says so
; and ends with 5. The mutex is held until the process ends.
Function ${UN}TakeSetupMutex
  System::Call "kernel32::CreateMutexW(p 0, i 0, w '${SETUP_MUTEX}') p.r0 ?e"
  Pop $1
  ${If} $0 P= 0
  ${OrIf} $1 = ${ERROR_ALREADY_EXISTS}
    MessageBox MB_OK|MB_ICONEXCLAMATION "Установка или удаление ${PRODUCT} уже выполняется. Дождитесь её окончания." /SD IDOK
    SetErrorLevel 5
    Quit
  ${EndIf}
FunctionEnd
!macroend
; The uninstaller's own file must go too, but a running program's file cannot
; be deleted. Started without _?=, the uninstaller copies itself into a folder
; $TEMP\~nsu*.tmp and runs on from there; run in place (_?=, the quiet
; command), it renames its file into such a folder (Windows renames a running
; program's file on the same volume; it refuses only to delete it). Either
; way NSIS would leave that folder until the next restart, whose deletion a
; user without administrator rights may not be granted. So, as the
; uninstaller ends, it starts a hidden command processor that removes the
; folder once the uninstaller has exited (each try fails until then), trying
; about once a second for at most a minute. Only a ~nsu*.tmp folder directly
; in $TEMP with no % in its path is removed.
!define TEMP_COPY_TRIES 60
; The folder its file was renamed into, when run in place ("" otherwise).
Var MovedAwayFolder
; "1" when run in place and its file could not be renamed (the install
; folder is on another volume than $TEMP): removed after exit as well.
Var OwnFileLeft

; Starts the hidden remover: while $R8 exists, wait a second, then run the
; command $R9. The helper's working folder is $TEMP (ExecShell gives it
; $OUTDIR), never a folder it removes. /d: no AutoRun commands; /v:off: "!"
; in a path stays a character. The wait is ping's two echoes, to this machine
; only; "A & B" after "if" runs both only when the condition holds. The
; loop's body is one parenthesised "if" with a space before ")": the shapes
; that Windows's and Wine's command processors read alike.
Function un.RunAfterExit
  SetOutPath "$TEMP"
  ExecShell "open" "$SYSDIR\cmd.exe" '/d /q /v:off /c for /l %i in (1,1,${TEMP_COPY_TRIES}) do (if exist "$R8" "$SYSDIR\ping.exe" -n 2 127.0.0.1 >nul 2>&1 & $R9 >nul 2>&1 )' SW_HIDE
FunctionEnd

; Removes the folder $R8 after exit when it is a ~nsu*.tmp folder directly in
; $TEMP whose path holds no % (the command processor would read it as a
; variable).
Function un.RemoveTempFolderAfterExit
  Push $0
  Push $1
  Push $2
  ${GetParent} "$R8" $0
  ${GetFileName} "$R8" $1
  ${If} $0 == $TEMP
  ${AndIf} $TEMP != ""
    StrCpy $0 $1 4
    StrCpy $1 $1 "" -4
    ClearErrors
    ${WordFind} "$R8" "%" "E#" $2
    ${If} $0 == "~nsu"
    ${AndIf} $1 == ".tmp"
    ${AndIf} ${Errors}
      StrCpy $R9 'rd /s /q "$R8"'
      Call un.RunAfterExit
    ${EndIf}
  ${EndIf}
  ClearErrors
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Function un.RemoveTemporaryCopyAfterExit
  Push $R8
  Push $R9
  StrCpy $R8 $EXEDIR
  Call un.RemoveTempFolderAfterExit
  ${If} $MovedAwayFolder != ""
    StrCpy $R8 $MovedAwayFolder
    Call un.RemoveTempFolderAfterExit
  ${EndIf}
  ; The file left in place, then the install folder if nothing else is in it
  ; (rd without /s removes only an empty folder).
  ${If} $OwnFileLeft == 1
    ClearErrors
    ${WordFind} "$INSTDIR" "%" "E#" $R9
    ${If} ${Errors}
      StrCpy $R8 "$INSTDIR\${UNINSTALLER}"
      StrCpy $R9 'del /f /q "$R8"'
      Call un.RunAfterExit
      StrCpy $R8 "$INSTDIR"
      StrCpy $R9 'rd "$R8"'
      Call un.RunAfterExit
    ${EndIf}
  ${EndIf}
  ClearErrors
  Pop $R9
  Pop $R8
FunctionEnd

; Run in place: renames the uninstaller's file into a new $TEMP\~nsu*.tmp.
Function un.MoveOwnFileAway
  System::Call "kernel32::GetTickCount() i.r0"
  ; Bounded: a few names are tried.
  StrCpy $1 0
  ${Do}
    IntOp $1 $1 + 1
    ${If} $1 > 8
      StrCpy $OwnFileLeft 1
      Return
    ${EndIf}
    IntOp $0 $0 + 1
    System::Call "kernel32::CreateDirectoryW(w '$TEMP\~nsu$0.tmp', p 0) i.r2"
    ${IfThen} $2 <> 0 ${|} ${ExitDo} ${|}
  ${Loop}
  ClearErrors
  Rename "$INSTDIR\${UNINSTALLER}" "$TEMP\~nsu$0.tmp\${UNINSTALLER}"
  ${If} ${Errors}
    RMDir "$TEMP\~nsu$0.tmp"
    StrCpy $OwnFileLeft 1
  ${Else}
    StrCpy $MovedAwayFolder "$TEMP\~nsu$0.tmp"
  ${EndIf}
  ClearErrors
FunctionEnd

!insertmacro CLOSE_RUNNING_COPY ""
!insertmacro CLOSE_RUNNING_COPY "un."

; "/D=FOLDER" quoted, as Windows quotes an argument with spaces: NSIS itself
; reads /D= only unquoted and last, and would install into the default folder
; without a word. The quoted form is taken here, up to its closing quote.
Function TakeQuotedFolder
  ${GetParameters} $0
  StrLen $1 $0
  StrCpy $2 0
  ${Do}
    ${IfThen} $2 >= $1 ${|} Return ${|}
    StrCpy $3 $0 4 $2
    ${IfThen} $3 S== '"/D=' ${|} ${ExitDo} ${|}
    IntOp $2 $2 + 1
  ${Loop}
  IntOp $2 $2 + 4
  StrCpy $0 $0 "" $2
  StrLen $1 $0
  StrCpy $2 0
  ${Do}
    ${IfThen} $2 >= $1 ${|} Return ${|}
    StrCpy $3 $0 1 $2
    ${IfThen} $3 == '"' ${|} ${ExitDo} ${|}
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $INSTDIR $0 $2
FunctionEnd

; The account the setup runs as, against the desktop's: an elevated token of
; a split (UAC) log-on, and an account other than the session's user (an
; administrator's, typed in at the elevation prompt), install into that
; account's profile. The latter is said, and asked, before anything changes.
; With UAC off the token has no linked token (TokenElevationTypeDefault):
; nothing differs from an ordinary start.
!define TOKEN_QUERY 0x0008
!define TokenElevationType 18
!define TokenElevationTypeFull 2
!define WTS_CURRENT_SESSION -1
!define WTSUserName 5
Function CheckAccount
  StrCpy $ElevatedSplit ""
  StrCpy $OtherAccount ""
  System::Call "kernel32::GetCurrentProcess() p.r5"
  System::Call "advapi32::OpenProcessToken(p r5, i ${TOKEN_QUERY}, *p .r0) i.r1"
  ${If} $1 <> 0
    System::Call "advapi32::GetTokenInformation(p r0, i ${TokenElevationType}, *i .r2, i 4, *i .r3) i.r1"
    ${If} $1 <> 0
    ${AndIf} $2 = ${TokenElevationTypeFull}
      StrCpy $ElevatedSplit 1
    ${EndIf}
    System::Call "kernel32::CloseHandle(p r0)"
  ${EndIf}
  ; The session's user: the one whose desktop this is, whatever account
  ; this process runs as.
  System::Call "wtsapi32::WTSQuerySessionInformationW(p 0, i ${WTS_CURRENT_SESSION}, i ${WTSUserName}, *p .r0, *i .r1) i.r2"
  ${If} $2 = 0
    Return
  ${EndIf}
  System::Call "kernel32::lstrcpynW(w .r3, p r0, i ${NSIS_MAX_STRLEN})"
  System::Call "wtsapi32::WTSFreeMemory(p r0)"
  System::Call "advapi32::GetUserNameW(w .r4, *i ${NSIS_MAX_STRLEN}) i.r2"
  ${If} $2 = 0
  ${OrIf} $3 == ""
  ${OrIf} $3 == $4
    Return
  ${EndIf}
  StrCpy $OtherAccount 1
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Установка запущена от имени учётной записи «$4», а за этим рабочим столом работает «$3».$\r$\n$\r$\nПрограмма ${PRODUCT} будет установлена для «$4» и только у этой учётной записи будет в меню «Пуск». Чтобы установить её для «$3», нажмите «Нет» и запустите установку без прав администратора.$\r$\n$\r$\nУстановить для «$4»?" /SD IDYES IDYES account_confirmed
  SetErrorLevel 1
  Quit
  account_confirmed:
FunctionEnd

; Every start of the program goes through here: the program must never run
; elevated because the setup was. From an elevated token of a split log-on
; it is started by the desktop's shell (a path handed to explorer.exe goes to
; the running shell, which starts it with its own token: the user's, not
; elevated); for another account than the desktop's there is no unelevated
; token at hand, and it is not started.
Function StartProgram
  ${If} $ElevatedSplit == 1
    ${IfThen} $OtherAccount == 1 ${|} Return ${|}
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\${PROGRAM_FILE}"'
  ${Else}
    Exec '"$INSTDIR\${PROGRAM_FILE}"'
  ${EndIf}
FunctionEnd

Function .onInit
  Call TakeSetupMutex
  Call TakeQuotedFolder
  ; A newer install is not replaced by an older one: the user would lose
  ; what the newer one fixed. The same version again repairs the install.
  ReadRegStr $InstalledVersion HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  StrCpy $SetupAction "Будет установлена версия ${VERSION}."
  StrCpy $SetupSummary "Будут установлены программа ${PRODUCT} (${PROGRAM_FILE}), её ярлык в меню «Пуск» и программа удаления; только для вас, права администратора не нужны. Если программа запущена (из любой папки), она будет закрыта. Чтобы выбрать другую папку, нажмите «Обзор». Нажмите «Установить», чтобы начать, или «Отмена», чтобы выйти, ничего не меняя."
  StrCpy $FinishTitle "Установка завершена"
  StrCpy $FinishText "Программа ${PRODUCT} ${VERSION} установлена."
  ${If} $InstalledVersion != ""
    ${VersionCompare} "$InstalledVersion" "${VERSION}" $1
    ${If} $1 = 1
      MessageBox MB_OK|MB_ICONSTOP "Установлена более новая версия ${PRODUCT} ($InstalledVersion). Чтобы установить версию ${VERSION}, сначала удалите установленную." /SD IDOK
      SetErrorLevel 3
      Quit
    ${ElseIf} $1 = 0
      StrCpy $SetupAction "Восстановление: версия ${VERSION} будет установлена заново."
      StrCpy $SetupSummary "Версия ${VERSION} уже установлена: её файлы, ярлык и запись в списке программ будут записаны заново, в той же папке; настройки сохранятся. Если программа запущена, она будет закрыта и запущена снова. Нажмите «Установить», чтобы начать, или «Отмена», чтобы выйти, ничего не меняя."
      StrCpy $FinishTitle "Восстановление завершено"
      StrCpy $FinishText "Программа ${PRODUCT} ${VERSION} восстановлена."
    ${Else}
      StrCpy $SetupAction "Обновление: версия $InstalledVersion будет заменена версией ${VERSION}."
      StrCpy $SetupSummary "Установленная версия $InstalledVersion будет заменена версией ${VERSION}, в той же папке; настройки сохранятся. Если программа запущена, она будет закрыта и запущена снова. Нажмите «Установить», чтобы начать, или «Отмена», чтобы выйти, ничего не меняя."
      StrCpy $FinishTitle "Обновление завершено"
      StrCpy $FinishText "Программа ${PRODUCT} обновлена: версия $InstalledVersion заменена версией ${VERSION}."
    ${EndIf}
  ${EndIf}
  Call CheckAccount
FunctionEnd

; An upgrade or a repair stays in the installed folder: its choice is shown
; but cannot be changed.
!define IDC_DIR 1019
!define IDC_BROWSE 1001
Function ShowFolderPage
  ${If} $InstalledVersion != ""
    FindWindow $0 "#32770" "" $HWNDPARENT
    GetDlgItem $1 $0 ${IDC_DIR}
    EnableWindow $1 0
    GetDlgItem $1 $0 ${IDC_BROWSE}
    EnableWindow $1 0
    ; The focus was on the folder's box: it goes to "Установить", or the
    ; keyboard (Enter, Esc) would reach no control.
    GetDlgItem $1 $HWNDPARENT 1
    SendMessage $HWNDPARENT ${WM_NEXTDLGCTL} $1 1
  ${EndIf}
FunctionEnd

; The box that starts the program is left out when it runs already (an
; upgrade started it again) or cannot be started unelevated.
Function ShowFinishPage
  ${If} $WasRunning == 1
  ${OrIf} $OtherAccount$ElevatedSplit == 11
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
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
  ; In place (_?=, last and unquoted, as NSIS reads it): the command returns
  ; only when the uninstall is done, with its exit code. Without it the
  ; uninstaller hands over to its copy in $TEMP and returns 0 at once.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as "Apps" shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; A copy ended for the upgrade runs again, silent or not.
  ${If} $WasRunning == 1
    Call StartProgram
  ${EndIf}
SectionEnd

; The finish page's box, ticked: the program starts, unless the upgrade
; started it again already.
Function StartAfterInteractiveInstall
  ${If} $WasRunning != 1
    Call StartProgram
  ${EndIf}
FunctionEnd

Function un.onInit
  Call un.TakeSetupMutex
FunctionEnd

Section "Uninstall"
  Call un.CloseRunningCopy
  Delete "$INSTDIR\${PROGRAM_FILE}"
  ; A program file that stays (held open, or not the user's to delete):
  ; nothing else is removed, the entry stays for another try, and the
  ; uninstall fails with 2.
  ${If} ${FileExists} "$INSTDIR\${PROGRAM_FILE}"
    MessageBox MB_OK|MB_ICONSTOP "Не удалось удалить файл $INSTDIR\${PROGRAM_FILE}." /SD IDOK
    Abort
  ${EndIf}
  ${If} $EXEPATH == "$INSTDIR\${UNINSTALLER}"
    Call un.MoveOwnFileAway
  ${Else}
    Delete "$INSTDIR\${UNINSTALLER}"
  ${EndIf}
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
