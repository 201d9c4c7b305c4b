; The Windows setup file: the three programs and the Italian read-me for one
; user, with no administrator rights, in a folder the user can write, since
; each program writes its archive beside itself. scripts/windows.sh makes it:
;
;   makensis -INPUTCHARSET UTF8 -DVERSION=<a.b.c.d> -DPROGRAMS64=<folder> \
;            -DPROGRAMS32=<folder> -DICON=<numora.ico> -DOUTFILE=<setup.exe> \
;            res/windows/setup.nsi
;
; Each <folder> holds Numora.exe, Orvanta.exe, Raziz.exe and LEGGIMI.txt:
; the x64 programs and the x86 ones. /S installs silently (/D=<folder>
; picks the folder, otherwise the last install's); "Uninstall.exe /S"
; removes silently. Uninstalling never deletes an archive or a report.

!ifndef VERSION | PROGRAMS64 | PROGRAMS32 | ICON | OUTFILE
  !error "makensis needs -DVERSION, -DPROGRAMS64, -DPROGRAMS32, -DICON and -DOUTFILE (scripts/windows.sh passes them)"
!endif

; DLLs: the setup's own code (NSIS 3's) calls SetDefaultDllDirectories(
; LOAD_LIBRARY_SEARCH_SYSTEM32) first thing where Windows has it, and where
; it does not (Windows 7 without KB2533623) loads UXTHEME, USERENV, DWMAPI,
; NTMARTA and the rest it would find by name from the system's folder
; before any is asked for; its plug-ins (System.dll) it unpacks into a
; folder of its own and loads by their full path. The script itself calls
; nothing but kernel32, always loaded. So a setup run from Downloads never
; loads a DLL left beside it.

; A 32-bit setup starts on every Windows; it installs the x64 programs
; where Windows is 64-bit and the x86 ones where it is 32-bit.
Target x86-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Numora"
; Where the last install went, kept when uninstalling: the archives stay
; there, and the next setup proposes it.
!define FOLDER_KEY "Software\Numora"

Name "Numora"
OutFile "${OUTFILE}"
; Never under Program Files: REGISTRA could not write there.
InstallDir "$LOCALAPPDATA\Programs\Numora"
; An update, or a new install after an uninstall, goes where the last one
; went, with the shop's archives.
InstallDirRegKey HKCU "${FOLDER_KEY}" "InstallLocation"
BrandingText "Numora ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!define MUI_WELCOMEPAGE_TEXT "Questo programma installa Numora ${VERSION} per l'utente di questo computer: \
Numora, Orvanta (edizione banca) e Raziz (edizione base).$\r$\n$\r$\n\
Non servono i diritti di amministratore. Ogni programma scrive il suo archivio nella propria cartella, \
quindi la cartella scelta deve essere una in cui l'utente può scrivere.$\r$\n$\r$\n\
Se Numora è già installato, i programmi vengono aggiornati e gli archivi restano come sono.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_DIRECTORYPAGE_TEXT_TOP "I programmi e i loro archivi (ArchivioNumora.csv, ArchivioOrvanta.csv, \
DirididuDuzer.csv) staranno in questa cartella. Deve essere una cartella in cui l'utente può scrivere: \
non $PROGRAMFILES64, né la cartella temporanea."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE FolderPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Numora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Avvia Numora"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\LEGGIMI.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Mostra il file LEGGIMI"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Italian"

; No one holds a copyright notice to put in the version block.
!pragma warning disable 9100
VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "ProductName" "Numora"
VIAddVersionKey /LANG=${LANG_ITALIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "FileDescription" "Installazione di Numora ${VERSION}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "OriginalFilename" "Numora-${VERSION}-setup.exe"

Var Refusal  ; why $INSTDIR cannot take the programs, or ""

; Whether $R0 is the folder $R1 or lies inside it, letters compared without
; regard to case as Windows does: $R2 is 1 or 0.
Function IsUnder
  StrLen $R3 $R1
  StrCpy $R2 $R0 $R3
  ${If} $R2 == $R1 ; StrCmp ignores case
    StrCpy $R2 $R0 1 $R3
    ${If} $R2 == ""
    ${OrIf} $R2 == "\"
      StrCpy $R2 1
      Return
    ${EndIf}
  ${EndIf}
  StrCpy $R2 0
FunctionEnd

; $R3 is 1 when $R6 names a drive or a share alone ("C:", "\\server\share"),
; which is opened as its root: "C:" alone names the current folder of drive
; C:, not its root. Uses $R5, $R8, $R9.
Function IsRootName
  StrCpy $R3 0
  StrLen $R5 $R6
  StrCpy $R9 $R6 1 1
  ${If} $R5 == 2
  ${AndIf} $R9 == ":"
    StrCpy $R3 1
    Return
  ${EndIf}
  StrCpy $R9 $R6 2
  ${If} $R9 != "\\"
    Return
  ${EndIf}
  StrCpy $R9 $R6 1 2
  ${If} $R9 == "?"
  ${OrIf} $R9 == "."
    Return ; "\\?\..." and "\\.\..." are no share's names
  ${EndIf}
  ; One "\" after the server's name, and a share's name after it.
  StrCpy $R8 0
  StrCpy $R5 2
  ${Do}
    StrCpy $R9 $R6 1 $R5
    ${If} $R9 == ""
      ${ExitDo}
    ${EndIf}
    ${If} $R9 == "\"
      IntOp $R8 $R8 + 1
    ${EndIf}
    IntOp $R5 $R5 + 1
  ${Loop}
  StrCpy $R9 $R6 1 -1
  ${If} $R8 == 1
  ${AndIf} $R9 != "\"
    StrCpy $R3 1
  ${EndIf}
FunctionEnd

; $R0 as the file system names it: a full path without "." or "..", and
; its longest existing part as it is reached through links and 8.3 names
; ("MARIOR~1", which GetTempPath gives where a user's name is long); the
; names that do not exist yet stay as they are, after that part with one
; "\" between, also where only the drive or the share exists. Uses $R3 to
; $R9.
Function ResolvedName
  System::Call 'kernel32::GetFullPathNameW(w R0, i ${NSIS_MAX_STRLEN}, w .R8, p 0) i .R9'
  ${If} $R9 > 0
  ${AndIf} $R9 < ${NSIS_MAX_STRLEN}
    StrCpy $R0 $R8
  ${EndIf}
  StrCpy $R6 $R0 ; the part tried
  StrCpy $R7 ""  ; the names after it
  ${Do}
    StrCpy $R4 $R6
    Call IsRootName
    ${If} $R3 == 1
      StrCpy $R4 "$R6\"
    ${EndIf}
    ; FILE_FLAG_BACKUP_SEMANTICS opens a folder; OPEN_EXISTING.
    System::Call 'kernel32::CreateFileW(w R4, i 0, i 7, p 0, i 3, i 0x02000000, p 0) p .R9'
    ${If} $R9 != -1
      System::Call 'kernel32::GetFinalPathNameByHandleW(p R9, w .R8, i ${NSIS_MAX_STRLEN}, i 0) i .R5'
      System::Call 'kernel32::CloseHandle(p R9)'
      ${If} $R5 > 0
      ${AndIf} $R5 < ${NSIS_MAX_STRLEN}
        ; "\\?\C:\..." as "C:\...", "\\?\UNC\server\..." as "\\server\..."
        StrCpy $R9 $R8 8
        ${If} $R9 == "\\?\UNC\"
          StrCpy $R8 $R8 "" 8
          StrCpy $R8 "\\$R8"
        ${Else}
          StrCpy $R9 $R8 4
          ${If} $R9 == "\\?\"
            StrCpy $R8 $R8 "" 4
          ${EndIf}
        ${EndIf}
        ; A root ends with "\", and the names after it begin with one.
        StrCpy $R9 $R8 1 -1
        ${If} $R9 == "\"
        ${AndIf} $R7 != ""
          StrCpy $R8 $R8 -1
        ${EndIf}
        StrCpy $R0 "$R8$R7"
        Return
      ${EndIf}
    ${EndIf}
    ${If} $R3 == 1
      Return ; not even the drive or the share: as it is
    ${EndIf}
    ; The last name of $R6 goes over to $R7.
    StrLen $R9 $R6
    ${Do}
      IntOp $R9 $R9 - 1
      ${If} $R9 < 1
        Return ; nothing of it exists: as it is
      ${EndIf}
      StrCpy $R8 $R6 1 $R9
    ${LoopUntil} $R8 == "\"
    StrCpy $R8 $R6 "" $R9
    StrCpy $R7 "$R8$R7"
    StrCpy $R6 $R6 $R9
  ${Loop}
FunctionEnd

; Sets $Refusal when the programs cannot live in $INSTDIR: under Program
; Files (where a user without administrator rights cannot write), under
; the temporary folder (which Windows empties), or a folder in which a file
; cannot be created. A folder made only to try is taken away again.
; $INSTDIR becomes the folder as the file system names it, which is the
; one judged, shown and registered.
Function CheckFolder
  StrCpy $Refusal ""
  StrCpy $R0 $INSTDIR
  Call ResolvedName
  StrCpy $INSTDIR $R0
  StrCpy $R1 $PROGRAMFILES64
  Call IsUnder
  ${If} $R2 == 0
    StrCpy $R1 $PROGRAMFILES32
    Call IsUnder
  ${EndIf}
  ${If} $R2 == 1
    StrCpy $Refusal "I programmi non possono stare in$\r$\n$R1:$\r$\nlì REGISTRA non potrebbe scrivere l'archivio delle conte.$\r$\n$\r$\nScegliere un'altra cartella, per esempio$\r$\n$LOCALAPPDATA\Programs\Numora"
    Return
  ${EndIf}
  ; A temporary folder that is a whole drive (TMP=D:\) holds every folder
  ; on it, not only what Windows empties: no reason to refuse them.
  Push $R0
  StrCpy $R0 $TEMP
  Call ResolvedName
  StrCpy $R1 $R0
  Pop $R0
  StrCpy $R2 $R1 1 -1
  ${If} $R2 == "\"
    StrCpy $R1 $R1 -1 ; "D:\" as "D:", its root
  ${EndIf}
  ${GetRoot} $R1 $R3
  ${If} $R3 != $R1
    Call IsUnder
    ${If} $R2 == 1
      StrCpy $Refusal "I programmi non possono stare nella cartella temporanea$\r$\n$R1:$\r$\nWindows la svuota, e con essa gli archivi delle conte.$\r$\n$\r$\nScegliere un'altra cartella, per esempio$\r$\n$LOCALAPPDATA\Programs\Numora"
      Return
    ${EndIf}
  ${EndIf}
  StrCpy $R4 0
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $R4 1
  ${EndIf}
  ClearErrors
  CreateDirectory $INSTDIR
  FileOpen $R5 "$INSTDIR\numora-prova-scrittura.tmp" w
  ${If} ${Errors}
    StrCpy $Refusal "Nella cartella$\r$\n$INSTDIR$\r$\nnon si può scrivere, e ogni programma scrive lì il suo archivio.$\r$\n$\r$\nScegliere una cartella in cui l'utente può scrivere, per esempio$\r$\n$LOCALAPPDATA\Programs\Numora"
  ${Else}
    FileClose $R5
    Delete "$INSTDIR\numora-prova-scrittura.tmp"
  ${EndIf}
  ${If} $R4 == 1
    RMDir $INSTDIR ; only while empty
  ${EndIf}
FunctionEnd

Function FolderPageLeave
  Call CheckFolder
  ${If} $Refusal != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION $Refusal
    Abort ; stays on the folder page
  ${EndIf}
FunctionEnd

; A running program keeps its .exe open: the setup (and the uninstaller)
; asks to close it and tries again before it changes anything, so a folder
; is never left with programs of two versions. Cancel, or /S, ends without
; a change.
!macro WAIT_CLOSED un
Function ${un}WaitClosed ; $R0: the program's file name
  ${Do}
    ${IfNot} ${FileExists} "$INSTDIR\$R0"
      Return
    ${EndIf}
    ClearErrors
    FileOpen $R1 "$INSTDIR\$R0" a
    ${IfNot} ${Errors}
      FileClose $R1
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$R0 è aperto.$\r$\n$\r$\nChiudere il programma e scegliere Riprova; \
Annulla interrompe senza cambiare nulla." /SD IDCANCEL IDRETRY +2
    Abort "$R0 è aperto: nulla è stato cambiato."
  ${Loop}
FunctionEnd

Function ${un}ClosePrograms
  StrCpy $R0 Numora.exe
  Call ${un}WaitClosed
  StrCpy $R0 Orvanta.exe
  Call ${un}WaitClosed
  StrCpy $R0 Raziz.exe
  Call ${un}WaitClosed
FunctionEnd
!macroend
!insertmacro WAIT_CLOSED ""
!insertmacro WAIT_CLOSED "un."

Section "Numora, Orvanta e Raziz (menu Start)" SecPrograms
  SectionIn RO
  ; /S passes no folder page: the same rule here, its trial file unlisted.
  SetDetailsPrint none
  Call CheckFolder
  SetDetailsPrint lastused
  ${If} $Refusal != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION $Refusal /SD IDOK
    Abort $Refusal
  ${EndIf}
  Call ClosePrograms

  SetOutPath $INSTDIR
  ; The programs for this Windows, over either kind: the archives stay.
  ${If} ${RunningX64}
    File "${PROGRAMS64}\Numora.exe"
    File "${PROGRAMS64}\Orvanta.exe"
    File "${PROGRAMS64}\Raziz.exe"
  ${Else}
    File "${PROGRAMS32}\Numora.exe"
    File "${PROGRAMS32}\Orvanta.exe"
    File "${PROGRAMS32}\Raziz.exe"
  ${EndIf}
  File "${PROGRAMS64}\LEGGIMI.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Numora"
  CreateShortCut "$SMPROGRAMS\Numora\Numora.lnk" "$INSTDIR\Numora.exe" "" "$INSTDIR\Numora.exe" 0 SW_SHOWNORMAL "" \
    "Conta della cassa: importo, contanti, resto e nota"
  CreateShortCut "$SMPROGRAMS\Numora\Orvanta.lnk" "$INSTDIR\Orvanta.exe" "" "$INSTDIR\Orvanta.exe" 0 SW_SHOWNORMAL "" \
    "Conta della cassa, edizione banca"
  CreateShortCut "$SMPROGRAMS\Numora\Raziz.lnk" "$INSTDIR\Raziz.exe" "" "$INSTDIR\Raziz.exe" 0 SW_SHOWNORMAL "" \
    "Conta della cassa, edizione base"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Numora - conta della cassa"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Numora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Numora.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${FOLDER_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; Kilobytes of the files installed: the section holds both kinds of
  ; programs, this Windows gets one.
  ${GetSize} "$INSTDIR" "/M=*.exe /S=0K /G=0" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Collegamento a Numora sul desktop" SecDesktop
  CreateShortCut "$DESKTOP\Numora.lnk" "$INSTDIR\Numora.exe" "" "$INSTDIR\Numora.exe" 0 SW_SHOWNORMAL "" \
    "Conta della cassa: importo, contanti, resto e nota"
SectionEnd

; An update without the desktop link takes away the one made before.
Section "-desktop link not chosen"
  ${IfNot} ${SectionIsSelected} ${SecDesktop}
    Delete "$DESKTOP\Numora.lnk"
  ${EndIf}
SectionEnd

; Adds the archive file "name" to the list in $1 when it is in the folder.
!macro KEPT name
  ${If} ${FileExists} "$INSTDIR\${name}"
    StrCpy $1 "$1$\r$\n    ${name}"
  ${EndIf}
!macroend

Section "Uninstall"
  Call un.ClosePrograms
  Delete "$INSTDIR\Numora.exe"
  Delete "$INSTDIR\Orvanta.exe"
  Delete "$INSTDIR\Raziz.exe"
  Delete "$INSTDIR\LEGGIMI.txt"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\Numora\Numora.lnk"
  Delete "$SMPROGRAMS\Numora\Orvanta.lnk"
  Delete "$SMPROGRAMS\Numora\Raziz.lnk"
  RMDir "$SMPROGRAMS\Numora"
  Delete "$DESKTOP\Numora.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The archives and the reports stay, and with them their folder.
  RMDir $INSTDIR

  StrCpy $1 ""
  !insertmacro KEPT ArchivioNumora.csv
  !insertmacro KEPT ArchivioOrvanta.csv
  !insertmacro KEPT DirididuDuzer.csv
  !insertmacro KEPT ArchivioNumora-interrotte.csv
  !insertmacro KEPT ArchivioOrvanta-interrotte.csv
  !insertmacro KEPT DirididuDuzer-interrotte.csv
  ${If} $1 != ""
    DetailPrint "Archivi conservati in $INSTDIR"
    MessageBox MB_OK|MB_ICONINFORMATION "I programmi sono stati rimossi. Gli archivi delle conte NON sono stati cancellati: \
restano nella cartella$\r$\n$\r$\n$INSTDIR$\r$\n$1$\r$\n$\r$\nConservarli o copiarli altrove prima di cancellare la cartella." /SD IDOK
  ${EndIf}
SectionEnd
