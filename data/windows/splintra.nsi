; The Windows installer: per user, no administrator rights. makensis is given
; -DVERSION=1.0.0 -DVERSION4=1.0.0.0 -DPROGRAMS=<folder with the .exe files and README.txt>
; -DOUTFILE=<setup .exe>.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define APP "Splintra"
!define PROGID "Splintra.AdifLog"
!define UNINST "Software\Microsoft\Windows\CurrentVersion\Uninstall\Splintra"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
ShowInstDetails nevershow

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "ProductVersion" "${VERSION4}"
VIAddVersionKey "FileVersion" "${VERSION4}"
VIAddVersionKey "FileDescription" "${APP} Setup"
VIAddVersionKey "Comments" "Freeware"
VIAddVersionKey "LegalCopyright" "The Splintra developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${PROGRAMS}\splintra.exe"
    File "${PROGRAMS}\splintra-split.exe"
    File "${PROGRAMS}\README.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\splintra.exe"

    ; "Open with" for ADIF logs, without taking them over from the user's logger.
    WriteRegStr HKCU "Software\Classes\${PROGID}" "" "ADIF log"
    WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\splintra.exe,0"
    WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\splintra.exe" "%1"'
    WriteRegStr HKCU "Software\Classes\.adi\OpenWithProgids" "${PROGID}" ""
    WriteRegStr HKCU "Software\Classes\.adif\OpenWithProgids" "${PROGID}" ""
    WriteRegStr HKCU "Software\Classes\Applications\splintra.exe\shell\open\command" "" '"$INSTDIR\splintra.exe" "%1"'
    WriteRegStr HKCU "Software\Classes\Applications\splintra.exe\SupportedTypes" ".adi" ""
    WriteRegStr HKCU "Software\Classes\Applications\splintra.exe\SupportedTypes" ".adif" ""

    WriteRegStr HKCU "${UNINST}" "DisplayName" "${APP}"
    WriteRegStr HKCU "${UNINST}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINST}" "DisplayIcon" "$INSTDIR\splintra.exe"
    WriteRegStr HKCU "${UNINST}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINST}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINST}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINST}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINST}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${APP}.lnk"
    Delete "$INSTDIR\splintra.exe"
    Delete "$INSTDIR\splintra-split.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"

    DeleteRegKey HKCU "Software\Classes\${PROGID}"
    DeleteRegKey HKCU "Software\Classes\Applications\splintra.exe"
    !macro ForgetExtension EXT
        DeleteRegValue HKCU "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}"
        DeleteRegKey /ifempty HKCU "Software\Classes\${EXT}\OpenWithProgids"
        DeleteRegKey /ifempty HKCU "Software\Classes\${EXT}"
    !macroend
    !insertmacro ForgetExtension ".adi"
    !insertmacro ForgetExtension ".adif"
    DeleteRegKey HKCU "${UNINST}"
SectionEnd
