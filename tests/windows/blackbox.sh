#!/usr/bin/env bash
# The Windows programs as a shopkeeper uses them: each .exe started under
# Wine from a folder named "Cassa è €", worked with the keyboard through
# xdotool, and what it leaves on disk compared byte for byte. Wine's own
# save dialog and message boxes answer; the texts the program hands them
# are read from Wine's debug traces. Another process (hold_file) holds the
# archive open as a spreadsheet does.
#
#   blackbox.sh <wine> <window_probe.exe> <Numora.exe> <Orvanta.exe> <Raziz.exe>
#
# Needs an X display (scripts/windows.sh runs one); exits 77 (skipped)
# without one.
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display: run under Xvfb, as scripts/windows.sh does"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool is missing"; exit 77; }
wine="$1"
probe="$2"
shift 2
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
till="$scratch/Cassa è €"
mkdir -p "$till" "$scratch/reports"
cp "$@" "$till/"
reports_win="Z:$(echo "$scratch/reports" | tr / '\\')"
# The desktop's "open" is answered by a stand-in that notes what it was
# given: a real browser would take the keyboard from the program under test.
mkdir -p "$scratch/desktop"
cat >"$scratch/desktop/xdg-open" <<'OPEN'
#!/bin/sh
printf '%s\n' "$*" >>"${0%/*}/opened"
OPEN
chmod +x "$scratch/desktop/xdg-open"
export PATH="$scratch/desktop:$PATH"
opened="$scratch/desktop/opened"

# A fresh Wine opens ".html" with the desktop but knows no program for
# ".csv", and says so in a box of its own; a till's Windows has one (a
# spreadsheet). Here the desktop's "open" takes it too.
"$wine" reg add 'HKCR\.csv' /ve /d csvfile /f >/dev/null 2>&1
"$wine" reg add 'HKCR\csvfile\shell\open\command' /ve \
  /d '"C:\windows\system32\winebrowser.exe" "%1"' /f >/dev/null 2>&1

# No window manager runs on the virtual screen: Wine then places its windows
# itself, as Windows does, or a maximised window keeps its first X size.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1

failures=0
matched=""
golden="$(cd "$(dirname "$0")/../golden" && pwd)"
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts a program and waits for its window; its pid in $pid. With
# $traced set (Wine's debug channels, "+msgbox"), what Wine traces for it
# goes to $log: the texts the program hands to Wine, which no window shows
# to xdotool.
log="$scratch/traced.log"
start() {
  if [ -n "${traced:-}" ]; then
    (cd "$till" && export WINEDEBUG="-all,$traced" && exec "$wine" "$1.exe" >/dev/null 2>"$log") &
  else
    (cd "$till" && exec "$wine" "$1.exe" >/dev/null 2>&1) &
  fi
  pid=$!
  window "$2" || { fail "$1: no window \"$2\""; return 1; }
  sleep 3  # until it takes keys
  # Maximised over the whole screen, as Windows shows it: in Wine's own
  # record, and on the X screen.
  "$wine" "$probe" "$2" || fail "$1: the window is not maximised over the screen"
  local shown
  shown="$(xdotool search --name "^$2\$" getwindowgeometry 2>/dev/null | sed -n 's/^ *Geometry: //p' | tail -n 1)"
  [ "$shown" = "$(xdotool getdisplaygeometry | tr ' ' x)" ] || fail "$1: the window shows as ${shown:-nothing} on the screen"
}
. "$(dirname "$0")/xdo.sh"
# Keys as tests/keyboard/sales.keys writes them: xdotool's names, a
# modifier held down around its key so the program reads it held; text in
# double quotes typed.
play() {
  local rest="$1" token
  while [[ $rest =~ ^[[:space:]]*(\"[^\"]*\"|[^[:space:]]+)(.*)$ ]]; do
    token="${BASH_REMATCH[1]}" rest="${BASH_REMATCH[2]}"
    case "$token" in
      \"*) type_text "${token:1:${#token}-2}" ;;
      click:*) click_into "${token#click:}" ;;
      *+*)
        xdotool keydown "${token%%+*}"; sleep 0.1
        xdotool key "${token#*+}"; sleep 0.1
        xdotool keyup "${token%%+*}"; sleep 0.15 ;;
      *) keys "$token" ;;
    esac
  done
}
# Text typed where the focus is: ASCII with xdotool's keys, any other
# character through the window's own WM_CHAR (window_probe --char), since
# xdotool's remapped keys for those do not always reach Wine in time.
type_text() {
  local LC_ALL=C.UTF-8 text="$1" run="" c i
  for ((i = 0; i < ${#text}; i++)); do
    c="${text:i:1}"
    if [[ "$c" == [[:ascii:]] ]]; then
      run+="$c"
      continue
    fi
    [ -z "$run" ] || xdotool type --delay 60 "$run"
    run=""
    "$wine" "$probe" --char "$(printf '%x' "'$c")" >/dev/null 2>&1 || fail "could not type $c"
  done
  [ -z "$run" ] || xdotool type --delay 60 "$run"
  sleep 0.2
}
# A click into the middle of Numora's amount (1041) or cash (1042) field,
# where window_probe finds it on the screen.
click_into() {
  local id place
  case "$1" in amount) id=1041 ;; cash) id=1042 ;; esac
  place="$("$wine" "$probe" "Numora 1.0" "$id" 2>/dev/null | tr -d '\r' | awk -v id="$id" '$1 == id { print int(($2 + $4) / 2), int(($3 + $5) / 2) }')"
  [ -n "$place" ] || { fail "no $1 field on the screen"; return; }
  # shellcheck disable=SC2086
  xdotool mousemove $place click 1; sleep 0.3
}
# The moment's date and time texts, as the programs write them.
stamp() { date +'%d/%m/%Y;%H:%M'; }
# Whether file $1 holds exactly one of the texts after it, byte for byte;
# the one it holds in $matched.
is_one_of() {
  local file="$1" want
  shift
  for want in "$@"; do
    if cmp -s "$file" <(printf '%s' "$want"); then
      matched="$want"
      return 0
    fi
  done
  echo "  got:  $(cat -A "$file" 2>/dev/null)"
  echo "  want: $(printf '%s' "$1" | cat -A)"
  [ $# -eq 1 ] || echo "  (or one of $(($# - 1)) more with other minutes)"
  return 1
}
# The texts after $1 as lines ended by CR LF, into the variable named $1.
crlf() {
  local into="$1"
  shift
  printf -v "$into" '%s\r\n' "$@"
}
# Whether file $1 holds exactly one of the lines after it (with CR LF).
holds_one_of() {
  local file="$1" want wants=()
  shift
  for want in "$@"; do
    crlf want "$want"
    wants+=("$want")
  done
  is_one_of "$file" "${wants[@]}"
}
# The file: URL of path $1, as Wine hands it to the desktop: each byte
# but letters, digits and "/._~-" written as %XX (UTF-8 on the disk).
url_of() {
  local byte url="file://"
  while read -r byte; do
    case "$byte" in
      2[dDeEfF] | 3[0-9] | [46][1-9a-fA-F] | [57][0-9aA] | 5[fF] | 7[eE]) url+="$(printf "\\x$byte")" ;;
      *) url+="%${byte^^}" ;;
    esac
  done < <(printf '%s' "$1" | od -An -v -tx1 | tr -s ' ' '\n' | sed '/^$/d')
  printf '%s' "$url"
}
# Waits until the desktop was asked to open file $1.
handed_over() {
  local url
  url="$(url_of "$1")"
  for _ in $(seq 50); do
    grep -qxF -- "$url" "$opened" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "  the desktop was asked to open: $(cat "$opened" 2>/dev/null)"
  echo "  not: $url"
  return 1
}
# Answers Wine's save dialog with the name $1 (typed over the proposed one
# when given; the proposed one kept when empty).
save_as() {
  window "Save As" || return 1
  if [ -n "$1" ]; then
    keys ctrl+a
    type_text "$1"
  fi
  keys Return
  gone "Save As"
}
# The HTML report's rows: a heading row; a data row (an empty cell is
# "&nbsp", the note left-aligned); the totals row of date, time, the three
# totals and the note.
heading() {
  local row="<TR>" cell
  for cell in "$@"; do row+="<TH align=\"center\">$cell</TH>"; done
  printf '%s</TR>' "$row"
}
data_row() {
  local row="<TR>" cell i=0
  for cell in "$@"; do
    i=$((i + 1))
    if [ -z "$cell" ]; then
      row+="<TD>&nbsp</TD>"
    elif [ "$i" -eq $# ]; then
      row+="<TD align=\"left\">$cell</TD>"
    else
      row+="<TD align=\"center\">$cell</TD>"
    fi
  done
  printf '%s</TR>' "$row"
}
totals_row() {
  printf '<TR><TH align="center">%s</TH><TH align = "center">%s</TH><TH align="center">%s</TH>' "$1" "$2" "$3"
  printf '<TH align = "center">%s</TH><TH align = "center">%s</TH><TH align = "left">%s</TH></TR>' "$4" "$5" "$6"
}
# The whole HTML report around the rows after it: the head every report
# has, up to its table.
html_head="$(sed '/^<BODY>/,$d' "$golden/report.html"; printf x)"
html_head="${html_head%x}"
html_report() {
  local IFS=
  printf '%s<BODY><TABLE class="ShdFotoMenu" align="center" valign="center" border="1">%s</TABLE></BODY></HTML>' \
    "$html_head" "$*"
}
ends() {
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.2; done
  return 1
}
# Ends program $1 (window title $2) with Esc. One that stays is closed by
# force, so that the next program's window is not mistaken for it.
finish() {
  window "$2"
  keys Escape
  ends && return 0
  fail "$1: Esc did not end it"
  xdotool search --name "^$2\$" windowkill %@ 2>/dev/null || true
}

# Waits for the first of the windows titled $@ to appear and gives it the
# keyboard; its title in $came.
first_window() {
  local title
  came=""
  for _ in $(seq 300); do
    for title in "$@"; do
      if xdotool search --name "^$title\$" >/dev/null 2>&1; then
        came="$title"
        window "$title"
        return 0
      fi
    done
    sleep 0.2
  done
  return 1
}
# What a program started with $traced handed to Wine: the $2-th text
# traced after "$1 L" in $log, decoded from Wine's escapes to UTF-8; one
# Wine cut short ends with "...".
traced_text() {
  perl -CO -ne '
    BEGIN { ($n, $at) = splice @ARGV, 0, 2 }
    next unless /\Q$at\E L"((?:[^"\\]|\\.)*)"(\.\.\.)?/ and --$n == 0;
    ($text, $cut) = ($1, $2 // "");
    $text =~ s/\\([0-9a-f]{4}|.)/length $1 == 4 ? chr hex $1 : $1 eq "n" ? "\n" : $1 eq "t" ? "\t" : $1 eq "r" ? "\r" : $1/ge;
    print $text, $cut;
    exit' "$2" "$1" "$log"
}
# How many texts were traced after "$1 L" so far.
traced_count() { grep -c -F -- "$1 L\"" "$log" 2>/dev/null || true; }
box_traced="trace:msgbox:MSGBOX_OnInit"                           # a message box's text
dialog_traced="trace:commdlg:FILEDLG95_InitControls Before manipulation, file ="  # the save dialog's file name

# NUMORA_BLACKBOX_KEYS_ONLY set: the cashier's keys of the table alone, for
# a second build of the same programs (the 32-bit one).
keys_only="${NUMORA_BLACKBOX_KEYS_ONLY:-}"

# --- Numora: a count typed with Enter, recorded with REGISTRA, the report
# saved through Wine's save dialog; then Shift+REGISTRA deletes the archive.
if [ -z "$keys_only" ] && start Numora "Numora 1.0"; then
  before="$(stamp)"
  type_text 3; keys Return; type_text 2          # 3 x 500 and 2 x 200
  # Back from the 200 field: 500, note, cash, amount ("Resto" is off), REGISTRA.
  keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return ctrl+Return
  keys Return                                    # Enter presses the focused REGISTRA
  after="$(stamp)"
  save_as "$reports_win\\report.html" || fail "Numora: no save dialog after REGISTRA, or it stayed open"
  sleep 1
  holds_one_of "$till/ArchivioNumora.csv" "${before};;;;;1.900,00;;" "${after};;;;;1.900,00;;" ||
    fail "Numora: the archive"
  counted="$matched" count_stamp="${matched%%;;*}"
  report="$scratch/reports/report.html"
  if [ -f "$report" ]; then
    reports=()
    for reported in "$before" "$after"; do
      reports+=("$(html_report "$(heading DATA ORA IMPORTO CASH TOTALE NOTA)" \
        "$(data_row "${count_stamp%;*}" "${count_stamp#*;}" "" "" 1.900,00 "")" \
        "$(heading DATA ORA "IMPORTO TOTALE" "CASH TOTALE" "TOTALE DERAV" NOTA)" \
        "$(totals_row "${reported%;*}" "${reported#*;}" 0,00 0,00 1.900,00 "")")")
    done
    is_one_of "$report" "${reports[@]}" || fail "Numora: the report"
    handed_over "$report" || fail "Numora: the report was not handed to the desktop"
  else
    fail "Numora: no report written"
  fi

  # A sale. The sheet is clear and REGISTRA off, the focus kept at its
  # place: Tab goes on from there (amount, cash, "Resto", note, 500). A
  # count typed first; then amount 12,50 and cash 20, and "Resto" puts the
  # change's notes and coins (7,50: 5 + 2 + 0,50) in place of the counts,
  # so the grand total the window shows equals the change and the record
  # takes the amount as CASH and TOTALE.
  window "Numora 1.0"
  keys Tab Tab Tab Tab Tab
  type_text 4                                    # 4 x 500: REGISTRA on, "Resto" off
  keys shift+Tab shift+Tab shift+Tab             # note, cash, amount
  type_text 12,50; keys Tab; type_text 20; keys Tab   # Tab selects the "0,00" a field holds
  before="$(stamp)"
  keys Return                                    # "Resto", which turns itself off
  keys Return                                    # on from its place to the note
  type_text "caffè €5; latte"
  keys shift+Tab shift+Tab shift+Tab Return      # cash, amount, REGISTRA
  after="$(stamp)"
  save_as "$reports_win\\vendita.csv" || fail "Numora: no save dialog after the sale, or it stayed open"
  sleep 1
  e=$'\xe8'  # "è", one byte in the files
  eu=$'\x80' # "€", Windows-1252's byte
  archives=() exports=()
  for sold in "$before" "$after"; do
    crlf want "$sold;12,50;20,00;7,50;12,50;12,50;caff$e ${eu}5. latte;"
    archives+=("$counted$want")
    for reported in "$before" "$after"; do
      crlf want "DATA;ORA;IMPORTO;CASH;TOTALE;NOTA;" "$count_stamp;;;1.900,00;;" \
        "$sold;12,50;12,50;12,50;caff$e ${eu}5. latte;" "DATA;ORA;IMPORTO;TOTALE CASH;TOTALE DERAV;NOTA;" \
        "$reported;12,50;12,50;1.912,50;caff$e ${eu}5. latte;"
      exports+=("$want")
    done
  done
  is_one_of "$till/ArchivioNumora.csv" "${archives[@]}" || fail "Numora: the sale's record"
  is_one_of "$scratch/reports/vendita.csv" "${exports[@]}" || fail "Numora: the CSV export after the sale"
  handed_over "$scratch/reports/vendita.csv" || fail "Numora: the export was not handed to the desktop"

  # Ctrl+REGISTRA hands the archive itself to the desktop and records
  # nothing. A count turns REGISTRA on again.
  cp "$till/ArchivioNumora.csv" "$scratch/archive.kept"
  window "Numora 1.0"
  keys Tab Tab Tab Tab Tab
  type_text 1
  keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return   # note, cash, amount, REGISTRA
  xdotool keydown ctrl; sleep 0.2; xdotool key Return; sleep 0.2; xdotool keyup ctrl
  handed_over "$till/ArchivioNumora.csv" || fail "Numora: Ctrl+REGISTRA did not hand the archive to the desktop"
  ! xdotool search --name '^Save As$' >/dev/null 2>&1 || fail "Numora: Ctrl+REGISTRA asked for a report"
  cmp -s "$till/ArchivioNumora.csv" "$scratch/archive.kept" || fail "Numora: Ctrl+REGISTRA changed the archive"

  # Shift+REGISTRA offers to delete it; "No" is the default button, so
  # Enter alone keeps the archive. The 500 field still holds the 1.
  keys Tab Tab Tab Tab Tab
  type_text 2
  keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return   # note, cash, amount, REGISTRA
  xdotool keydown shift; sleep 0.2; xdotool key Return; sleep 0.2; xdotool keyup shift
  if window "ATTENZIONE!!"; then
    keys Return
    gone "ATTENZIONE!!" || fail "Numora: the deletion prompt stayed open"
    [ -e "$till/ArchivioNumora.csv" ] || fail "Numora: Enter alone deleted the archive"
  else
    fail "Numora: no deletion prompt for Shift+REGISTRA"
  fi
  # Again, and "Sì" (Yes), one Shift+Tab before the default No, deletes it.
  window "Numora 1.0"
  keys Tab Tab Tab Tab Tab
  type_text 3
  keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return
  xdotool keydown shift; sleep 0.2; xdotool key Return; sleep 0.2; xdotool keyup shift
  if window "ATTENZIONE!!"; then
    keys shift+Tab Return
    gone "ATTENZIONE!!" || fail "Numora: the deletion prompt stayed open"
    for _ in $(seq 50); do [ -e "$till/ArchivioNumora.csv" ] || break; sleep 0.2; done
    [ ! -e "$till/ArchivioNumora.csv" ] || fail "Numora: Yes did not delete the archive"
  else
    fail "Numora: no deletion prompt for Shift+REGISTRA"
  fi
  finish Numora "Numora 1.0"
fi

# --- The cashier's keys of tests/keyboard/sales.keys, each case on a fresh
# Numora, must leave the record the dialog and the Qt window leave.
while IFS= read -r line; do
  case "$line" in "" | "#"*) continue ;; esac
  what="${line%% | *}" fields="${line##* | }" strokes="${line#* | }" strokes="${strokes% | *}"
  fields="$(printf '%s' "$fields" | iconv -f UTF-8 -t ISO-8859-1)"
  rm -f "$till/ArchivioNumora.csv"
  start Numora "Numora 1.0" || continue
  before="$(stamp)"
  play "$strokes"
  after="$(stamp)"
  if window "Save As"; then
    keys Escape
    gone "Save As" || fail "keys, $what: the save dialog stayed open"
  else
    fail "keys, $what: no save dialog after the record"
  fi
  finish Numora "Numora 1.0"
  holds_one_of "$till/ArchivioNumora.csv" "$before;$fields" "$after;$fields" || fail "keys, $what: the record"
done <"$(dirname "$0")/../keyboard/sales.keys"
if [ -n "$keys_only" ]; then
  [ "$failures" -eq 0 ] && echo "the key table's records all left"
  exit $((failures > 0))
fi

# --- Orvanta, the bank edition (its title is Numora's): bank 1200 and cash
# 350. "Resto" breaks down the cash alone; the record holds cash, bank and
# their sum in the archive named after the program file, and the report
# takes the name the save dialog proposes, in the program's folder.
if start Orvanta "Numora 1.0"; then
  keys shift+Tab shift+Tab shift+Tab shift+Tab   # back from 500: note, "Resto", cash, bank
  type_text 1200; keys Tab; type_text 350; keys Tab
  before="$(stamp)"
  keys Return Return                             # "Resto", then on to the note
  type_text chiusura
  keys shift+Tab shift+Tab shift+Tab Return      # cash, bank, REGISTRA
  after="$(stamp)"
  save_as "" || fail "Orvanta: no save dialog after REGISTRA, or it stayed open"
  sleep 1
  holds_one_of "$till/ArchivioOrvanta.csv" "$before;350,00;1.200,00;1.550,00;chiusura;" \
    "$after;350,00;1.200,00;1.550,00;chiusura;" || fail "Orvanta: the archive"
  reports=()
  for recorded in "$before" "$after"; do
    for reported in "$before" "$after"; do
      reports+=("$(html_report "$(heading DATA ORA DERAV BANCA TOTALE NOTA)" \
        "$(data_row "${recorded%;*}" "${recorded#*;}" 350,00 1.200,00 1.550,00 chiusura)" \
        "$(heading DATA ORA "TOTALE DERAV" "TOTALE BANCA" TOTALE NOTA)" \
        "$(totals_row "${reported%;*}" "${reported#*;}" 350,00 1.200,00 1.550,00 chiusura)")")
    done
  done
  # Orvanta_<year>_<month>_<day>, with the ".html" of the type the dialog shows first.
  day="${after%;*}"
  report="$till/Orvanta_${day:6:4}_${day:3:2}_${day:0:2}.html"
  if [ -f "$report" ]; then
    is_one_of "$report" "${reports[@]}" || fail "Orvanta: the report"
    handed_over "$report" || fail "Orvanta: the report was not handed to the desktop"
  else
    fail "Orvanta: no report $report"; ls -la "$till"
  fi
  finish Orvanta "Numora 1.0"
fi

# --- Raziz: the basic record and its confirmation box.
if start Raziz "Raziz"; then
  before="$(stamp)"
  type_text 3; keys Return; type_text 2
  keys ctrl+Return ctrl+Return                   # 500, then round to REGISTRA
  keys Return
  after="$(stamp)"
  if window "Attenzione.."; then
    keys Return
    gone "Attenzione.." || fail "Raziz: the confirmation stayed open"
  else
    fail "Raziz: no \"Attenzione..\" box"
  fi
  holds_one_of "$till/DirididuDuzer.csv" "${before};1900.00;" "${after};1900.00;" || fail "Raziz: the archive"
  finish Raziz "Raziz"
fi

# --- The archive held by another program, as a spreadsheet holds the file
# it shows: hold_file, built beside window_probe, reads it and lets others
# only read, which refuses the program's open for writing. REGISTRA waits
# a while for it; past that it says so and keeps the count. Then reports
# named as an archive, and a report that cannot read the archive.
holder="$(dirname "$probe")/hold_file.exe"
till_win="Z:$(printf '%s' "$till" | tr / '\\')"
# Holds the Numora archive from another process in mode $1, returning once
# it is held: for $2 milliseconds when given (hold_file writes "r" to
# $scratch/held just before it lets go), else until let_go. Its pid in
# $held_by.
hold() {
  rm -f "$scratch/held" "$scratch/release"
  if [ $# -eq 2 ]; then
    (cd "$till" && exec "$wine" "$holder" "$1" ArchivioNumora.csv "$2" >"$scratch/held" 2>/dev/null </dev/null) &
    held_by=$!
  else
    mkfifo "$scratch/release"
    (cd "$till" && exec "$wine" "$holder" "$1" ArchivioNumora.csv >"$scratch/held" 2>/dev/null <"$scratch/release") &
    held_by=$!
    exec {release}>"$scratch/release"  # its input, open until let_go
  fi
  for _ in $(seq 150); do
    [ -s "$scratch/held" ] && return 0
    kill -0 "$held_by" 2>/dev/null || break
    sleep 0.1
  done
  let_go || true
  return 1
}
# Closes the holder's input, if it reads it, and waits for it to end;
# fails unless it ended well.
let_go() {
  if [ -n "${release:-}" ]; then
    exec {release}>&-
    release=""
  fi
  wait "$held_by"
}
# From REGISTRA back round to the 500 field, $1 typed there, and on to
# REGISTRA again with Ctrl+Enter, as a cashier recounts.
count_to_registra() {
  window "Numora 1.0"
  keys Tab Tab Tab Tab Tab                       # amount, cash, "Resto", note, 500
  type_text "$1"
  keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return   # note, cash, amount, REGISTRA
}
# Whether the next window after REGISTRA is the save dialog and no box;
# either is closed. $1 names the case in a failure.
save_dialog_next() {
  if first_window "Save As" "ATTENZIONE!!" && [ "$came" = "Save As" ]; then
    keys Escape
    gone "Save As" || fail "$1: the save dialog stayed open"
  else
    fail "$1: ${came:-no window} came after REGISTRA, not the save dialog"
    [ -z "$came" ] || { keys Return; gone "$came" || true; }
  fi
}
# Presses the focused button; the moments around it in $before and $after.
press_stamped() {
  before="$(stamp)"
  keys Return
  after="$(stamp)"
}
# Whether the archive holds $kept and then one count record of total $1,
# stamped $before or $after. If so $kept takes it, and $rows the record's
# row of the CSV export.
recorded() {
  local s want
  for s in "$before" "$after"; do
    crlf want "$s;;;;;$1;;"
    if cmp -s "$till/ArchivioNumora.csv" <(printf '%s' "$kept$want"); then
      kept+="$want"
      rows+=("$s;;;$1;;")
      return 0
    fi
  done
  is_one_of "$till/ArchivioNumora.csv" "$kept$want"
}
# Whether the next box shown ($boxes counts them) comes, with the text $1
# (or, with "starts" as $2, a text starting with $1, cut short or not).
box_says() {
  local got
  boxes=$((boxes + 1))
  if ! first_window "ATTENZIONE!!" "Save As" || [ "$came" != "ATTENZIONE!!" ]; then
    echo "  ${came:-no window} came, not the box"
    boxes="$(traced_count "$box_traced")"
    return 1
  fi
  got="$(traced_text "$box_traced" "$boxes")"
  if [ "$(traced_count "$box_traced")" -ne "$boxes" ]; then
    echo "  $(traced_count "$box_traced") boxes shown, not $boxes"
    boxes="$(traced_count "$box_traced")"
    return 1
  fi
  [ "$got" = "$1" ] || { [ "${2:-}" = starts ] && [[ ${got%...} == "$1"* ]]; } && return 0
  echo "  the box says: $got"
  echo "  not:          $1"
  return 1
}
# A report refused: the box names file $1 in the program's folder, and the
# save dialog comes back holding the name $2 with that folder. $3 says
# what was typed. Fails at the first thing amiss, so that no later key
# lands in the wrong window.
refused() {
  local got
  gone "Save As" || { fail "report named $3: the save dialog stayed open"; return 1; }
  if ! box_says "Il report non può sostituire il file archivio"$'\n'"$till_win\\$1"$'\n'"Scegliere un altro nome."; then
    fail "report named $3: not refused as expected"
    return 1
  fi
  keys Return
  gone "ATTENZIONE!!" || { fail "report named $3: the box stayed open"; return 1; }
  window "Save As" || { fail "report named $3: the save dialog did not come back"; return 1; }
  dialogs=$((dialogs + 1))
  got="$(traced_text "$dialog_traced" "$dialogs")"
  if [ "$(traced_count "$dialog_traced")" -ne "$dialogs" ] || [ "$got" != "$till_win\\$2" ]; then
    fail "report named $3: the save dialog came back with \"$got\", not \"$till_win\\$2\""
    return 1
  fi
}
# Types name $1 over the save dialog's and confirms it.
retype() {
  keys ctrl+a
  type_text "$1"
  keys Return
}

crlf kept '01/02/2024;09:15;;;;;50,00;;'
rows=('01/02/2024;09:15;;;50,00;;')
printf '%s' "$kept" >"$till/ArchivioNumora.csv"
if [ ! -f "$holder" ]; then
  fail "no $holder: the target hold_file is not built"
elif traced=+msgbox,+commdlg start Numora "Numora 1.0"; then
  boxes=0  # the boxes shown so far
  # Held for two seconds, less than REGISTRA waits: it records with no
  # word, and the save dialog is the next window. Let go by the test once
  # the two seconds have passed, not by a timer of hold_file's own: on a
  # busy machine that timer could run out before the key reached Numora.
  type_text 1
  keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return   # note, cash, amount, REGISTRA
  if hold deny-write; then
    press_stamped
    pressed="$(date +%s%N)"
    # Nothing is recorded and no window comes while it is held.
    early=""
    while [ $(($(date +%s%N) - pressed)) -lt 2000000000 ]; do
      cmp -s "$till/ArchivioNumora.csv" <(printf '%s' "$kept") || early+=" a record"
      ! xdotool search --name '^(Save As|ATTENZIONE!!)$' >/dev/null 2>&1 || early+=" a window"
      [ -z "$early" ] || { fail "held 2 s:$early while the archive was held"; break; }
      sleep 0.2
    done
    let_go || fail "held 2 s: hold_file did not hold and let go"
    save_dialog_next "held 2 s"
    [ "$(traced_count "$box_traced")" -eq "$boxes" ] || fail "held 2 s: a box said: $(traced_text "$box_traced" 1)"
    boxes="$(traced_count "$box_traced")"
    recorded 500,00 || fail "held 2 s: the record"
  else
    fail "held 2 s: hold_file could not hold the archive"
  fi

  # Held until let go: after its wait REGISTRA says the file is open in
  # another program and records nothing; the count stays on the sheet and
  # REGISTRA keeps the keys, so Enter records it once the file is free.
  count_to_registra 2
  if hold deny-write; then
    # Asked as Windows asks before it greys a window out, the window answers
    # throughout its wait and while its box is up.
    "$wine" "$probe" --answers "Numora 1.0" 7000 >"$scratch/answers" 2>/dev/null &
    asking=$!
    sleep 0.3
    keys Return
    box_says "Conteggio NON registrato: impossibile scrivere il file archivio"$'\n'"$till_win\\ArchivioNumora.csv"$'\n'"(il file è aperto in un altro programma)" starts ||
      fail "held: no box saying that the archive is open in another program"
    cmp -s "$till/ArchivioNumora.csv" <(printf '%s' "$kept") || fail "held: the archive changed"
    wait "$asking" || fail "held: the window did not answer within a second: $(cat "$scratch/answers")"
    echo "held archive, Numora.exe asked WM_NULL: $(cat "$scratch/answers")"
    if [ "$came" = "ATTENZIONE!!" ]; then
      keys Return
      gone "ATTENZIONE!!" || fail "held: the box stayed open"
    fi
    ! xdotool search --name '^Save As$' >/dev/null 2>&1 || fail "held: a report was asked for"
    cmp -s "$till/ArchivioNumora.csv" <(printf '%s' "$kept") || fail "held: the archive changed"
    let_go || fail "held: hold_file did not hold and let go"
    window "Numora 1.0"
    press_stamped
    save_dialog_next "held, then free"
    [ "$(traced_count "$box_traced")" -eq "$boxes" ] || fail "held, then free: another box was shown"
    recorded 1.000,00 || fail "held, then free: the count kept on the sheet was not recorded"
  else
    fail "held: hold_file could not hold the archive"
  fi

  # A report named as any edition's archive, in the program's folder and
  # in any letter case, is refused; the save dialog comes back with the
  # name typed and the type chosen, and every archive stays as it was.
  # Confirmed unchanged, the same name is refused again; a name with no
  # extension takes the chosen type's.
  crlf orvanta '02/02/2024;18:00;350,00;1.200,00;1.550,00;chiusura;'
  crlf raziz '03/02/2024;19:30;1900.00;'
  printf '%s' "$orvanta" >"$till/ArchivioOrvanta.csv"
  printf '%s' "$raziz" >"$till/DirididuDuzer.csv"
  rm -f "$till"/chiusura*
  count_to_registra 3
  press_stamped
  if window "Save As"; then
    dialogs="$(traced_count "$dialog_traced")"  # the save dialogs asked for so far
    keys Tab Down shift+Tab                      # the type "Csv file", back to the name
    # The whole path: the dialog opens where the last report went.
    retype "$till_win\\ArchivioOrvanta.csv"
    refused ArchivioOrvanta.csv ArchivioOrvanta.csv ArchivioOrvanta.csv &&
      keys Return && refused ArchivioOrvanta.csv ArchivioOrvanta.csv "ArchivioOrvanta.csv, confirmed again" &&
      retype dirididuduzer && refused dirididuduzer.csv dirididuduzer "dirididuduzer with the Csv type" &&
      keys Return && refused dirididuduzer.csv dirididuduzer "dirididuduzer, confirmed again" &&
      retype ARCHIVIONUMORA.CSV && refused ARCHIVIONUMORA.CSV ARCHIVIONUMORA.CSV ARCHIVIONUMORA.CSV &&
      retype chiusura
    # Whatever a failure left open is closed.
    ! xdotool search --name '^ATTENZIONE!!$' >/dev/null 2>&1 || { window "ATTENZIONE!!"; keys Return; gone "ATTENZIONE!!" || true; }
    if ! gone "Save As"; then
      fail "report: the save dialog stayed open"
      window "Save As"; keys Escape; gone "Save As" || true
    fi
  else
    fail "report: no save dialog after REGISTRA"
  fi
  cmp -s "$till/ArchivioOrvanta.csv" <(printf '%s' "$orvanta") || fail "report: Orvanta's archive changed"
  cmp -s "$till/DirididuDuzer.csv" <(printf '%s' "$raziz") || fail "report: Raziz's archive changed"
  recorded 1.500,00 || fail "report: Numora's archive"
  exports=()
  for reported in "$before" "$after"; do
    crlf want "DATA;ORA;IMPORTO;CASH;TOTALE;NOTA;" "${rows[@]}" \
      "DATA;ORA;IMPORTO;TOTALE CASH;TOTALE DERAV;NOTA;" "$reported;0,00;0,00;3.050,00;;"
    exports+=("$want")
  done
  if [ -f "$till/chiusura.csv" ]; then
    is_one_of "$till/chiusura.csv" "${exports[@]}" || fail "report named chiusura: the CSV export"
    handed_over "$till/chiusura.csv" || fail "report named chiusura: not handed to the desktop"
  else
    fail "report named chiusura: no chiusura.csv, the Csv type not kept"; ls -la "$till"
  fi
  [ ! -e "$till/dirididuduzer" ] && [ ! -e "$till/chiusura.html" ] || fail "report: a file under a name not asked for"

  # A report that cannot read the archive, held by a program that shares
  # it with no one, says so after its wait, and leaves no report behind.
  count_to_registra 4
  press_stamped
  if window "Save As"; then
    recorded 2.000,00 || fail "report, held: the record"
    if hold exclusive; then
      retype tenuto
      gone "Save As" || fail "report, held: the save dialog stayed open"
      box_says "Report NON scritto: errore sul file"$'\n'"$till_win\\ArchivioNumora.csv"$'\n'"(il file è aperto in un altro programma)." ||
        fail "report, held: no box saying that the archive is open in another program"
      if [ "$came" = "ATTENZIONE!!" ]; then
        keys Return
        gone "ATTENZIONE!!" || fail "report, held: the box stayed open"
      fi
      let_go || fail "report, held: hold_file did not hold and let go"
      ! xdotool search --name '^Save As$' >/dev/null 2>&1 || fail "report, held: the save dialog came back"
      [ ! -e "$till/tenuto.html" ] || fail "report, held: a report was left behind"
      cmp -s "$till/ArchivioNumora.csv" <(printf '%s' "$kept") || fail "report, held: the archive changed"
    else
      fail "report, held: hold_file could not hold the archive"
      keys Escape
    fi
  else
    fail "report, held: no save dialog after REGISTRA"
  fi
  finish Numora "Numora 1.0"
fi

# --- Numora opened from inside a zip: Explorer runs a copy in the user's
# temporary folder, which Windows empties later with the archive. It warns
# before the window opens; "No", the default, ends it; "Yes" goes on.
temp_win="$("$wine" cmd /c 'echo %TEMP%' 2>/dev/null | tr -d '\r')"
unzipped="$("$wine" winepath -u "$temp_win" 2>/dev/null | tr -d '\r')/Temp1_Numora-win64.zip/Numora-win64"
mkdir -p "$unzipped"
cp "$till/Numora.exe" "$unzipped/"
for answer in No Yes; do
  (cd "$unzipped" && exec "$wine" Numora.exe >/dev/null 2>&1) &
  pid=$!
  if ! window "Cartella temporanea"; then
    fail "Numora in $temp_win: no warning"
    finish Numora "Numora 1.0"
    break
  fi
  if [ "$answer" = No ]; then
    keys Return
    ends || fail "Numora in $temp_win: \"No\" did not end it"
    ! xdotool search --name '^Numora 1.0$' >/dev/null 2>&1 || fail "Numora in $temp_win: the window opened after \"No\""
  else
    keys shift+Tab Return
    window "Numora 1.0" || fail "Numora in $temp_win: no window after \"Yes\""
    finish Numora "Numora 1.0"
  fi
done
rm -rf "${unzipped%/*}"

[ "$failures" -eq 0 ] && echo "all black-box checks passed"
exit $((failures > 0))
