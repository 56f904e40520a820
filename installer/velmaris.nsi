; The Velmaris setup program and its uninstaller. Built by scripts/package.sh:
;
;   makensis -INPUTCHARSET UTF8 [-DSIGN_UNINSTALLER] -DVERSION=1.0.0 -DSCR32=... -DSCR64=... -DOUTFILE=... velmaris.nsi
;
; VERSION is the project version; SCR32 and SCR64 are the 32- and 64-bit Velmaris.scr
; of that version (their version resource must agree), OUTFILE the setup program.
; SIGN_UNINSTALLER: the uninstaller is signed before it is packed, by the program that
; the environment variable VELMARIS_SIGNER names (scripts/sign.sh); the file's name is
; its only argument, so no path or secret is spliced into the command.
;
; The same inputs give the same setup program: makensis stores no time but the file
; times of SCR32 and SCR64 (package.sh sets them to the release's time).
;
; What it does, on the machine it runs on:
;   - copies the .scr that fits the Windows it finds (64-bit on 64-bit Windows, else
;     32-bit) into the system folder, where the screen-saver settings look for savers;
;   - optionally (checked by default) makes it the current screen saver of this user,
;     remembering the saver it replaces in the uninstall key;
;   - writes its uninstaller to $PROGRAMFILES\Velmaris and registers it under
;     HKLM\${UNINST_KEY}, in the registry view of the installed .scr.
; "/S" runs the setup program and the uninstaller silently. In silent mode the
; uninstaller keeps the user's settings.
;
; The setup program is a 32-bit program. On 64-bit Windows it switches off WOW64 file
; redirection while it touches the system folder (else $SYSDIR would land in SysWOW64)
; and uses the 64-bit registry view.

!ifndef VERSION | SCR32 | SCR64 | OUTFILE
  !error "define VERSION, SCR32, SCR64 and OUTFILE (scripts/package.sh does)"
!endif

; An ANSI setup program: a Unicode one does not start at all on Windows 95, 98 and Me,
; which must get the message that Velmaris needs Windows XP. Italian fits code page 1252.
Unicode false
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WinVer.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Velmaris"
!define PUBLISHER "Orrintal Software"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmaris"
!ifndef SETTINGS_KEY  ; scripts/package.sh passes the one the scripts and tests share
  !error "SETTINGS_KEY is not defined: build the setup program with scripts/package.sh"
!endif
!define DESKTOP_KEY "Control Panel\Desktop"
!define SCR_NAME "Velmaris.scr"
; SystemParametersInfo: SPI_SETSCREENSAVEACTIVE, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE.
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_STORE_AND_TELL 3

; The files to install must carry the version the setup program announces.
!getdllversion "${SCR32}" scr32_
!getdllversion "${SCR64}" scr64_
!if "${scr32_1}.${scr32_2}.${scr32_3}" != "${VERSION}"
  !error "${SCR32} is version ${scr32_1}.${scr32_2}.${scr32_3}, not ${VERSION}"
!endif
!if "${scr64_1}.${scr64_2}.${scr64_3}" != "${VERSION}"
  !error "${SCR64} is version ${scr64_1}.${scr64_2}.${scr64_3}, not ${VERSION}"
!endif

Name "${PRODUCT}"
Caption "Installazione di ${PRODUCT} ${VERSION}"
UninstallCaption "Disinstallazione di ${PRODUCT}"
OutFile "${OUTFILE}"
!ifdef SIGN_UNINSTALLER
  !uninstfinalize '"$VELMARIS_SIGNER" "%1"' = 0
!endif
InstallDir "$PROGRAMFILES\${PRODUCT}"
BrandingText "${PUBLISHER}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${scr32_1}.${scr32_2}.${scr32_3}.${scr32_4}"
VIFileVersion "${scr32_1}.${scr32_2}.${scr32_3}.${scr32_4}"
VIAddVersionKey /LANG=1040 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1040 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1040 "FileDescription" "Installazione di ${PRODUCT}"
VIAddVersionKey /LANG=1040 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1040 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1040 "LegalCopyright" "Copyright © 2026 ${PUBLISHER}"

!define MUI_ICON "..\resources\velmaris.ico"
!define MUI_UNICON "..\resources\velmaris.ico"
; The welcome and finish pages show the saver's own scene (made by tools/assetgen).
!define MUI_WELCOMEFINISHPAGE_BITMAP "..\resources\setup_sidebar.bmp"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!define MUI_WELCOMEPAGE_TITLE "Installazione di ${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "Questo programma installerà ${PRODUCT}, uno screen saver: uno yacht a vela su un mare notturno animato, sotto un cielo stellato, con il suono della risacca.$\r$\n$\r$\n${PRODUCT} verrà copiato nella cartella di sistema, dove le impostazioni dello screen saver di Windows lo trovano; per questo servono i diritti di amministratore.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} è installato"
!define MUI_FINISHPAGE_TEXT "${PRODUCT} ${VERSION} è stato installato. Si sceglie e si configura nelle impostazioni dello screen saver di Windows."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Apri le impostazioni dello screen saver"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Italian"

; ---------------------------------------------------------------------------------
; Shared by the setup program and the uninstaller.

; Before anything else: Windows XP or later, administrator rights, and on 64-bit
; Windows the registry view of the 64-bit saver.
!macro CheckMachine
  ${IfNot} ${AtLeastWinXP}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} richiede Windows XP o una versione successiva di Windows." /SD IDOK
    SetErrorLevel 1150 ; ERROR_OLD_WIN_VERSION
    Quit
  ${EndIf}
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_OK|MB_ICONSTOP "Per installare o rimuovere ${PRODUCT} servono i diritti di amministratore: avviare il programma come amministratore." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!macroend

; IsCurrentSaver VALUE -> "1" when the SCRNSAVE.EXE value VALUE names our installed
; file, in its long or its short (8.3) form, the one the settings of Windows XP
; write; else "0". Call it while the file exists and WOW64 redirection is off.
!macro IsCurrentSaverFunction prefix
  Function ${prefix}IsCurrentSaver
    Exch $0
    Push $1
    ${If} $0 == ""
      StrCpy $0 "0"
    ${ElseIf} $0 == "$SYSDIR\${SCR_NAME}"
      StrCpy $0 "1"
    ${Else}
      GetFullPathName /SHORT $1 "$SYSDIR\${SCR_NAME}"
      ${If} $1 != ""
      ${AndIf} $0 == $1
        StrCpy $0 "1"
      ${Else}
        StrCpy $0 "0"
      ${EndIf}
    ${EndIf}
    Pop $1
    Exch $0
  FunctionEnd
!macroend
!insertmacro IsCurrentSaverFunction ""
!insertmacro IsCurrentSaverFunction "un."

!macro FileRedirectionOff
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
  ${EndIf}
!macroend
!macro FileRedirectionOn
  ${If} ${RunningX64}
    ${EnableX64FSRedirection}
  ${EndIf}
!macroend

; ---------------------------------------------------------------------------------
; Setup.

Function .onInit
  !insertmacro CheckMachine
  ; An installed copy is upgraded where it is.
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Section "${PRODUCT} (necessario)" SecSaver
  SectionIn RO
  !insertmacro FileRedirectionOff
  SetOutPath "$SYSDIR"
  ${If} ${RunningX64}
    File "/oname=${SCR_NAME}" "${SCR64}"
  ${Else}
    File "/oname=${SCR_NAME}" "${SCR32}"
  ${EndIf}
  FileOpen $1 "$SYSDIR\${SCR_NAME}" r
  FileSeek $1 0 END $2
  FileClose $1
  !insertmacro FileRedirectionOn

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  FileOpen $1 "$INSTDIR\uninstall.exe" r
  FileSeek $1 0 END $3
  FileClose $1
  IntOp $2 $2 + $3
  IntOp $2 $2 + 1023
  IntOp $2 $2 / 1024

  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$SYSDIR\${SCR_NAME},0"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $2
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
SectionEnd

; The saver this one replaces is remembered in the uninstall key: PreviousRemembered
; 1, and PreviousScreenSaver / PreviousScreenSaveActive holding the values that were
; there (a missing one was missing). When Velmaris is already the current saver (an
; upgrade) the values remembered at the first installation stay.
Section "Imposta ${PRODUCT} come screen saver corrente" SecCurrent
  !insertmacro FileRedirectionOff
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  Push $0
  Call IsCurrentSaver
  Pop $1
  !insertmacro FileRedirectionOn
  ${If} $1 != "1"
    DeleteRegValue HKLM "${UNINST_KEY}" "PreviousScreenSaver"
    DeleteRegValue HKLM "${UNINST_KEY}" "PreviousScreenSaveActive"
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${IfNot} ${Errors}
      WriteRegStr HKLM "${UNINST_KEY}" "PreviousScreenSaver" $0
    ${EndIf}
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${IfNot} ${Errors}
      WriteRegStr HKLM "${UNINST_KEY}" "PreviousScreenSaveActive" $0
    ${EndIf}
    WriteRegDWORD HKLM "${UNINST_KEY}" "PreviousRemembered" 1
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\${SCR_NAME}"
  System::Call 'user32::SystemParametersInfo(i ${SPI_SETSCREENSAVEACTIVE}, i 1, i 0, i ${SPIF_STORE_AND_TELL})'
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
SectionEnd

; The 64-bit control panel on 64-bit Windows: only it lists the saver in the real
; system folder. Windows Vista and later open the screen-saver dialog by name, XP
; shows it as the second page of the display properties.
Function OpenScreenSaverSettings
  !insertmacro FileRedirectionOff
  ${If} ${AtLeastWinVista}
    Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
  ${Else}
    Exec '"$SYSDIR\control.exe" desk.cpl,,1'
  ${EndIf}
  !insertmacro FileRedirectionOn
FunctionEnd

; ---------------------------------------------------------------------------------
; Uninstaller. Every step tolerates what is already gone, so that running it a
; second time changes nothing. $INSTDIR is the folder the uninstaller lies in; only
; files of ours are deleted there, and the folder only when that leaves it empty.

Function un.onInit
  !insertmacro CheckMachine
FunctionEnd

Section "Uninstall"
  !insertmacro FileRedirectionOff
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  Push $0
  Call un.IsCurrentSaver
  Pop $1
  Delete /REBOOTOK "$SYSDIR\${SCR_NAME}"
  !insertmacro FileRedirectionOn

  ; Only while Velmaris is still the current saver does the remembered one come back;
  ; with nothing remembered (the user chose Velmaris himself) there is no saver.
  ${If} $1 == "1"
    ReadRegDWORD $2 HKLM "${UNINST_KEY}" "PreviousRemembered"
    ClearErrors
    ReadRegStr $3 HKLM "${UNINST_KEY}" "PreviousScreenSaver"
    ${If} $2 == 1
    ${AndIfNot} ${Errors}
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $3
    ${Else}
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${EndIf}
    ${If} $2 == 1
      ClearErrors
      ReadRegStr $3 HKLM "${UNINST_KEY}" "PreviousScreenSaveActive"
      ${If} ${Errors}
        DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
      ${Else}
        ${If} $3 == "0"
          System::Call 'user32::SystemParametersInfo(i ${SPI_SETSCREENSAVEACTIVE}, i 0, i 0, i ${SPIF_STORE_AND_TELL})'
        ${EndIf}
        WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" $3
      ${EndIf}
    ${EndIf}
  ${EndIf}

  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Rimuovere anche le impostazioni di ${PRODUCT} (velocità, vento, qualità dell'acqua, suono e schermi)?$\r$\n$\r$\nScegliendo No restano per una prossima installazione." /SD IDNO IDNO keep_settings
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "Software\Orrintal Software\Screensavers"
    DeleteRegKey /ifempty HKCU "Software\Orrintal Software"
  keep_settings:

  DeleteRegKey HKLM "${UNINST_KEY}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  ; The uninstaller runs as a copy in a folder of its own under $TEMP, which it asks
  ; Windows to delete at the next start, but the folder before the file in it, so the
  ; empty folder would stay. Asking again, file first, removes both. In place (run
  ; with _?=) there is no copy; and RMDir never removes a folder that is not empty.
  ${GetParent} "$EXEDIR" $0
  ${If} $0 == $TEMP
  ${AndIf} $EXEDIR != $INSTDIR
    Delete /REBOOTOK "$EXEPATH"
    RMDir /REBOOTOK "$EXEDIR"
  ${EndIf}
SectionEnd
