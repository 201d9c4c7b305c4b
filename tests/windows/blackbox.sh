#!/usr/bin/env bash
# The Windows programs as a shopkeeper uses them: each .exe started under
# Wine from a folder named "Cassa è €", worked with the keyboard through
# xdotool, and what it leaves on disk compared byte for byte. Wine's own
# save dialog and message boxes answer.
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

# Starts a program and waits for its window; its pid in $pid.
start() {
  (cd "$till" && exec "$wine" "$1.exe" >/dev/null 2>&1) &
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
      *+*)
        xdotool keydown "${token%%+*}"; sleep 0.1
        xdotool key "${token#*+}"; sleep 0.1
        xdotool keyup "${token%%+*}"; sleep 0.15 ;;
      *) keys "$token" ;;
    esac
  done
}
type_text() { xdotool type --delay 60 "$1"; sleep 0.2; }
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

# --- Numora: a count typed with Enter, recorded with REGISTRA, the report
# saved through Wine's save dialog; then Shift+REGISTRA deletes the archive.
if start Numora "Numora 1.0"; then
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
  type_text "caffè; latte"
  keys shift+Tab shift+Tab shift+Tab Return      # cash, amount, REGISTRA
  after="$(stamp)"
  save_as "$reports_win\\vendita.csv" || fail "Numora: no save dialog after the sale, or it stayed open"
  sleep 1
  e=$'\xe8'  # "è", one byte in the files
  archives=() exports=()
  for sold in "$before" "$after"; do
    crlf want "$sold;12,50;20,00;7,50;12,50;12,50;caff$e. latte;"
    archives+=("$counted$want")
    for reported in "$before" "$after"; do
      crlf want "DATA;ORA;IMPORTO;CASH;TOTALE;NOTA;" "$count_stamp;;;1.900,00;;" \
        "$sold;12,50;12,50;12,50;caff$e. latte;" "DATA;ORA;IMPORTO;TOTALE CASH;TOTALE DERAV;NOTA;" \
        "$reported;12,50;12,50;1.912,50;caff$e. latte;"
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

  # Shift+REGISTRA offers to delete it. The 500 field still holds the 1.
  keys Tab Tab Tab Tab Tab
  type_text 2
  keys ctrl+Return ctrl+Return ctrl+Return ctrl+Return   # note, cash, amount, REGISTRA
  xdotool keydown shift; sleep 0.2; xdotool key Return; sleep 0.2; xdotool keyup shift
  if window "ATTENZIONE!!"; then
    keys Return                                  # "Sì" (Yes) is the first button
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
