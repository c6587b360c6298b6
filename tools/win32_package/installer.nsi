; installer.nsi: the Windows installer, vis_ondrel-<version>-setup.exe, as
; Winamp plug-ins ship (NSIS, Winamp's own installer system).
;
; It finds Winamp's folder as Winamp's plug-in installers do (the default
; value of HKCU\Software\Winamp, else Program Files\Winamp) and lets the user
; change it; puts the plug-in and its files into Plugins\; puts our
; glide2x.dll beside winamp.exe only when there is none there or in the
; system folder (a Glide wrapper's or a 3dfx driver's is never replaced);
; writes an uninstaller into Plugins\ and its Add/Remove Programs entry. /S
; installs (and uninstalls) silently. The uninstaller removes exactly what
; the installer put there: the glide2x.dll only when this installer put it.
;
; Defines (makensis -D...): VERSION, SOURCE (the package folder: glide2x.dll
; and Plugins\ with the plug-in and its files), OUTFILE.
Unicode true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vis_ondrel"
!define UNINSTALLER "Uninstall vis_ondrel.exe"

Name "3Dfx Ondrel ${VERSION} for Winamp"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Winamp"
InstallDirRegKey HKCU "Software\Winamp" ""
DirText "Setup will install 3Dfx Ondrel into the Plugins folder of the Winamp below. To install into another Winamp, choose its folder (the one that holds winamp.exe)."

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!macro PluginFiles DO
  !insertmacro ${DO} vis_ondrel.dll
  !insertmacro ${DO} ondrel.bxo
  !insertmacro ${DO} walls.bxo
  !insertmacro ${DO} chrome.pcx
  !insertmacro ${DO} lattice.pcx
  !insertmacro ${DO} tunnel.pcx
  !insertmacro ${DO} portal.bmp
  !insertmacro ${DO} halo.bmp
  !insertmacro ${DO} ondrel.tab
!macroend
!macro Put NAME
  File "${SOURCE}\Plugins\${NAME}"
!macroend
!macro Remove NAME
  Delete "$INSTDIR\Plugins\${NAME}"
!macroend

Section "3Dfx Ondrel"
  SetOutPath "$INSTDIR\Plugins"
  !insertmacro PluginFiles Put
  File "/oname=README-vis_ondrel.txt" "${SOURCE}\README-winamp.txt"
  SetOutPath "$INSTDIR"
  ; A glide2x.dll beside winamp.exe or in the system folder is a wrapper's
  ; or a driver's: keep it.
  StrCpy $0 0
  IfFileExists "$INSTDIR\glide2x.dll" glide_done
  IfFileExists "$SYSDIR\glide2x.dll" glide_done
  File "${SOURCE}\glide2x.dll"
  StrCpy $0 1
glide_done:
  WriteUninstaller "$INSTDIR\Plugins\${UNINSTALLER}"
  WriteRegStr HKLM "${KEY}" "DisplayName" "3Dfx Ondrel (Winamp visualisation)"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "Publisher" "The Brelvix team"
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${KEY}" "InstalledGlide" $0
SectionEnd

Function un.onInit
  ; The uninstaller runs from Plugins\: Winamp's folder is its parent.
  GetFullPathName $INSTDIR "$INSTDIR\.."
FunctionEnd

Section "Uninstall"
  !insertmacro PluginFiles Remove
  Delete "$INSTDIR\Plugins\README-vis_ondrel.txt"
  ReadRegDWORD $0 HKLM "${KEY}" "InstalledGlide"
  StrCmp $0 1 0 +2
    Delete "$INSTDIR\glide2x.dll"
  Delete "$INSTDIR\Plugins\${UNINSTALLER}"
  ; Only when nothing else is left in it (the installer may have made it).
  RMDir "$INSTDIR\Plugins"
  DeleteRegKey HKLM "${KEY}"
SectionEnd
