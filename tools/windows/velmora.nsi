; The velmora installer, built by tools/package-windows.sh with Debian's makensis:
;   makensis -DVERSION=<v> -DSTAGE=<folder laid out by package-windows.py> -DOUT=<setup.exe>
; Installs the four program folders for the current user (default) or, with /AllUsers and
; administrator rights, for all users; Start-menu entries with each program's icon; an
; uninstaller that removes exactly what was installed. /S installs and uninstalls silently.
Unicode true
; A 64-bit installer: the programs are 64-bit, and so Wine needs no 32-bit half to test it.
Target amd64-unicode
SetCompressor /SOLID lzma
Name "velmora ${VERSION}"
OutFile "${OUT}"
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\velmora"
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "velmora"
!include MultiUser.nsh

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

!macro PROGRAM name icon
    SetOutPath "$INSTDIR\${name}"
    File /r "${STAGE}\${name}\*"
    CreateShortcut "$SMPROGRAMS\velmora\${name}.lnk" "$INSTDIR\${name}\${name}.exe" "" \
        "$INSTDIR\${name}\${icon}"
!macroend

Section "velmora"
    CreateDirectory "$SMPROGRAMS\velmora"
    !insertmacro PROGRAM skyclock _internal\utc_time.ico
    !insertmacro PROGRAM trailstop _internal\500_rule.ico
    !insertmacro PROGRAM redpane _internal\redpane.ico
    ; exposcope ships no icon file of its own: its shortcut shows the executable's.
    !insertmacro PROGRAM exposcope exposcope.exe
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "velmora"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
        '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
        '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    ; Exactly the installed files (the list package-windows.py writes beside the stage): a user's
    ; own files stay, in %APPDATA% or, beside a per-user install, in the program's folder.
    !include "${STAGE}-uninstall.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\velmora\*.lnk"
    RMDir "$SMPROGRAMS\velmora"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
