; The Windows installer: a per-user install (no administrator rights) of the
; program's files into the user's programs folder, a Start-menu shortcut with
; the program's application identity, an entry in the user's installed
; programs, and an uninstaller that removes all of it. The agent's web profile
; (cookies and storage, under the local application data) stays unless the
; agent asks to remove it.
;
; makensis -DPRODUCT_NAME=... -DIDENTIFIER=... -DPUBLISHER=... -DVERSION=1.0.0
;   -DNUMERIC_VERSION=1.0.0.0 -DBUNDLE_DIR=... -DSHORTCUT_TOOL=... -DICON=...
;   -DOUTPUT=... installer.nsi

; A 64-bit installer for the 64-bit program (and no 32-bit layer needed to run it).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include LogicLib.nsh

Name "${PRODUCT_NAME}"
OutFile "${OUTPUT}"
Icon "${ICON}"
UninstallIcon "${ICON}"
; An ASCII folder name: the path reaches older tools and code pages intact.
InstallDir "$LOCALAPPDATA\Programs\helmark-desktop"
ShowInstDetails nevershow
ShowUninstDetails nevershow

LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"

VIProductVersion "${NUMERIC_VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright © 2026 ${PUBLISHER}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
!define RUNTIME_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define DOWNLOAD_PAGE "https://developer.microsoft.com/en-us/microsoft-edge/webview2/"
!define PROGRAM "helmark-desktop.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
; Exit status of an installer that stops because the runtime is missing, as
; the program's own.
!define EXIT_NO_RUNTIME 101

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Whether the runtime's installer recorded a version, per machine or per user:
; where the program's loader looks first.
Function RuntimeRecorded
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${RUNTIME_CLIENT}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\${RUNTIME_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == "0.0.0.0"
    StrCpy $0 ""
  ${EndIf}
FunctionEnd

Function .onInit
  Call RuntimeRecorded
  ${If} $0 == ""
    MessageBox MB_OK|MB_ICONSTOP "Could not find the WebView2 Runtime.$\r$\n$\r$\nMake sure it is installed or download it from ${DOWNLOAD_PAGE}$\r$\n$\r$\nYou may have it installed on another user account, but it is not available for this one." /SD IDOK
    SetErrorLevel ${EXIT_NO_RUNTIME}
    Quit
  ${EndIf}
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "${BUNDLE_DIR}\${PROGRAM}"
  File "${BUNDLE_DIR}\WebView2Loader.dll"
  File "${BUNDLE_DIR}\WebView2Loader-LICENSE.txt"
  File /nonfatal "${BUNDLE_DIR}\WebView2Loader-NOTICE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut carries the identity the program takes, so that its toasts
  ; and its taskbar button belong to it.
  InitPluginsDir
  File "/oname=$PLUGINSDIR\shortcut-identity.exe" "${SHORTCUT_TOOL}"
  ExecWait '"$PLUGINSDIR\shortcut-identity.exe" "${SHORTCUT}" "$INSTDIR\${PROGRAM}" "${IDENTIFIER}" "${PRODUCT_NAME}"' $1
  ${If} $1 != 0
    DetailPrint "The Start-menu shortcut could not be made ($1)."
    SetErrors
  ${EndIf}

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  ${If} ${Errors}
    SetErrorLevel 2
  ${EndIf}
SectionEnd

Section "Uninstall"
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\${PROGRAM}"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\WebView2Loader-LICENSE.txt"
  Delete "$INSTDIR\WebView2Loader-NOTICE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The agent's sign-in and the back office's storage stay for a later
  ; install, unless the agent asks otherwise; a silent uninstall keeps them.
  MessageBox MB_YESNO|MB_ICONQUESTION "是否同时删除客服后台的登录状态和本地数据？" /SD IDNO IDNO keep
    RMDir /r "$LOCALAPPDATA\${IDENTIFIER}"
  keep:
SectionEnd
