#!/usr/bin/env bash
# Ctrl+P on the Windows programs under Wine, printing to a real CUPS queue:
# run under tests/print/private_cups.sh, whose queues Wine lists as its
# printers. Numora.exe prints a count on the A4 queue "Slip" through Wine's
# print dialog (PrintDlgExW) and GDI, after a dialog cancelled with Esc has
# printed nothing; Raziz.exe prints on the 80 mm roll "Scontrino"; a queue
# that refuses jobs is told in a message box. Each PDF cups-pdf writes is
# read back with pdftotext and its page size checked; NUMORA_SHOTS keeps
# them as pictures.
#
#   print_queue.sh <wine> <Numora.exe> <Raziz.exe>
#
# Needs an X display (scripts/windows.sh runs one); exits 77 (skipped)
# without one.
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display: run under Xvfb, as scripts/windows.sh does"; exit 77; }
[ -n "${CUPS_SERVER:-}" ] && [ -n "${NUMORA_PDF_OUT:-}" ] || {
  echo "no CUPS queue of the test's own: run under tests/print/private_cups.sh"
  exit 1
}
for tool in xdotool pdftotext pdfinfo; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
done
wine="$1"
scratch="$(mktemp -d)"
finish() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT
. "$(dirname "$0")/xdo.sh"
mkdir -p "$scratch/till" "$scratch/printed"
cp "$2" "$3" "$scratch/till/"
shots="${NUMORA_SHOTS:-}"
[ -z "$shots" ] || mkdir -p "$shots"
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts a program, its window titled $2, message boxes traced into $log.
log="$scratch/traced.log"
start() {
  (cd "$scratch/till" && export WINEDEBUG="-all,+msgbox" && exec "$wine" "$1.exe" >/dev/null 2>"$log") &
  pid=$!
  window "$2" || { fail "no $1 window"; return 1; }
  sleep 3  # until it takes keys
}
stop() {
  xdotool key Escape
  wait "$pid" 2>/dev/null || true
  pid=""
}

# The PDF of the job just sent, moved out of cups-pdf's folder; empty when
# none comes within 60 s.
printed() {
  local pdf size
  for _ in $(seq 300); do
    pdf="$(find "$NUMORA_PDF_OUT" -maxdepth 1 -name '*.pdf' 2>/dev/null | head -n 1)"
    if [ -n "$pdf" ]; then
      size="$(stat -c %s "$pdf")"
      sleep 0.5
      if [ "$size" -gt 0 ] && [ "$size" = "$(stat -c %s "$pdf")" ]; then
        mv "$pdf" "$scratch/printed/$1.pdf" && echo "$scratch/printed/$1.pdf"
        return 0
      fi
    fi
    sleep 0.2
  done
}

# The PDF's text, each line's blanks made one, no blank after "€".
text() { pdftotext -layout "$1" - | sed -e 's/[[:space:]]\+/ /g' -e 's/^ //' -e 's/ $//' -e 's/€ /€/g' | grep -v '^$'; }

# Every line of $2.. in the text of PDF $1, in this order.
expect_lines() {
  local pdf="$1" lines
  shift
  lines="$(text "$pdf")"
  local rest="$lines"
  for want in "$@"; do
    want="${want//€ /€}"
    if ! grep -qxF -- "$want" <<<"$rest"; then
      fail "$(basename "$pdf"): missing or out of order: $want"
      echo "$lines" | sed 's/^/    /'
      return
    fi
    rest="$(sed -n "/^$(printf '%s' "$want" | sed 's/[][\/.*^$]/\\&/g')\$/,\$p" <<<"$rest" | tail -n +2)"
  done
}

page_width() { pdfinfo "$1" | sed -n 's/^Page size: *\([0-9.]*\) x.*/\1/p'; }

# Opens the print dialog with Ctrl+P and answers it with $1.
print_dialog() {
  xdotool key ctrl+p
  window "(Print|Stampa)" || { fail "no print dialog"; return 1; }
  sleep 1
  xdotool key "$1"
  gone "(Print|Stampa)" || fail "the print dialog stays"
}

# --- Numora: a count on A4; the dialog cancelled first prints nothing -------
start Numora "Numora 1.0"
xdotool type --delay 80 3  # the 500 count
keys Return Return Return Return Return Return Return Return Return Return Return Return Return Return
xdotool type --delay 80 7  # the 0,01 count
sleep 0.5
print_dialog Escape
sleep 3
[ -z "$(find "$NUMORA_PDF_OUT" -maxdepth 1 -name '*.pdf' 2>/dev/null)" ] || fail "a cancelled print dialog printed"
print_dialog Return
pdf="$(printed numora_a4)"
if [ -z "$pdf" ]; then
  fail "Numora printed no PDF on Slip"
else
  expect_lines "$pdf" Numora "Conteggio" "Taglio Pezzi Valore" "€ 500 3 1.500,00" "€ 0,01 7 0,07" "Totale 1.500,07" Firma
  [ "$(page_width "$pdf")" = 595 ] || fail "Numora's slip is not on A4: $(page_width "$pdf") pt across"
  [ -z "$shots" ] || pdftoppm -png -r 110 "$pdf" "$shots/wine_cups_numora_a4"
fi
# The sheet stays as it was: the count is still there to record.
[ ! -e "$scratch/till/ArchivioNumora.csv" ] || fail "printing recorded the count"

# A queue that refuses jobs: told in a box, nothing printed.
cupsreject Slip
print_dialog Return
if window "ATTENZIONE!!"; then
  grep -q 'Foglio NON stampato: errore sulla stampante' "$log" || fail "the refused job's box does not say so"
  xdotool key Return
  gone "ATTENZIONE!!" || true
else
  fail "a queue that refuses jobs is not told"
fi
cupsaccept Slip
sleep 2
[ -z "$(find "$NUMORA_PDF_OUT" -maxdepth 1 -name '*.pdf' 2>/dev/null)" ] || fail "a refused job printed"
stop

# --- Raziz on the 80 mm roll, the default printer now -----------------------
lpadmin -d Scontrino
start Raziz Raziz
xdotool type --delay 80 3
keys Return Return Return Return Return Return Return Return Return Return Return Return Return Return
xdotool type --delay 80 7
sleep 0.5
print_dialog Return
pdf="$(printed raziz_roll)"
if [ -z "$pdf" ]; then
  fail "Raziz printed no PDF on Scontrino"
else
  expect_lines "$pdf" Raziz "Conteggio" "€ 500 3 1.500,00" "€ 0,01 7 0,07" "Totale 1.500,07" Firma
  [ "$(page_width "$pdf")" = 227 ] || fail "Raziz's slip is not on the 80 mm roll: $(page_width "$pdf") pt across"
  [ -z "$shots" ] || pdftoppm -png -r 110 "$pdf" "$shots/wine_cups_raziz_roll"
fi
stop
lpadmin -d Slip

[ "$failures" -eq 0 ] && echo "printed through Wine to the test's CUPS queues"
[ "$failures" -eq 0 ]
