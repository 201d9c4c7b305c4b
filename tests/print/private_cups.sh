#!/usr/bin/env bash
# Runs a command beside a CUPS scheduler of its own: cupsd in a private
# folder (its own cupsd.conf listening on a socket there, cups-files.conf
# with User lp), two queues on the cups-pdf:/ backend, "Slip" (A4, the
# default printer) and "Scontrino" (an 80 mm till roll), and CUPS_SERVER set
# to the socket, so every program the command starts sees these printers
# and no other. cups-pdf writes each job as a PDF into the job user's ~/PDF.
#
#   private_cups.sh <command> [args...]
#
# The command also gets NUMORA_PDF_OUT (that ~/PDF folder) and NUMORA_CUPS
# (the private folder). Every PDF that appears in ~/PDF meanwhile is removed
# afterwards, the scheduler stopped and its folder deleted. The command may
# run for NUMORA_PRINT_TIMEOUT seconds (default 240).
# Exit: the command's; 77 (skipped) where no scheduler can be started
# here, unless CI=true, where that is a failure.
set -uo pipefail

cannot() {
  echo "private_cups: $*" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 77
}

[ "$(id -u)" -eq 0 ] || cannot "cupsd runs its backends as lp only when started by root"
for tool in cupsd lpadmin lpstat pdftotext; do
  command -v "$tool" >/dev/null || cannot "$tool is missing (packages cups, printer-driver-cups-pdf, poppler-utils)"
done
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
[ -x /usr/lib/cups/backend/cups-pdf ] && [ -f "$ppd" ] || cannot "printer-driver-cups-pdf is missing"

dir=$(mktemp -d /tmp/numora-cups.XXXXXX)
chmod 755 "$dir"  # the filters run as lp and read the spool below it
mkdir -p "$dir"/{etc/ppd,spool,cache,state,log}
mkdir -m 1777 "$dir/tmp"
out="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
before=$(mktemp "$dir/before.XXXXXX")
[ -d "$out" ] && had_out=1 || had_out=0
[ -d "$out" ] && ls -1 "$out" > "$before"

cupsd_pid=""
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  if [ -d "$out" ]; then
    for f in "$out"/*; do
      [ -e "$f" ] || continue
      grep -qxF -- "$(basename "$f")" "$before" || rm -f -- "$f"
    done
    [ "$had_out" = 1 ] || rmdir "$out" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

cat > "$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$dir/cups-files.conf" <<CONF
User lp
Group lp
SystemGroup root
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
CONF

# The till roll: cups-pdf's own description with one paper, an 80 mm roll
# with 72 mm of it printable, as a receipt printer has.
roll="$dir/roll80.ppd"
sed -E -e 's/^\*Default(PageSize|PageRegion|ImageableArea|PaperDimension): A4/*Default\1: Roll80/' \
    -e '/^\*PageSize A4\//a *PageSize Roll80/80 mm roll: "<</PageSize[227 842]/ImagingBBox null>>setpagedevice"' \
    -e '/^\*PageRegion A4\//a *PageRegion Roll80/80 mm roll: "<</PageSize[227 842]/ImagingBBox null>>setpagedevice"' \
    -e '/^\*ImageableArea A4\//a *ImageableArea Roll80/80 mm roll: "11 0 216 842"' \
    -e '/^\*PaperDimension A4\//a *PaperDimension Roll80/80 mm roll: "227 842"' \
    -e '/^\*(PageSize|PageRegion|ImageableArea|PaperDimension) /d' \
    "$ppd" > "$roll"

cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" > "$dir/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER="$dir/cups.sock"
# lpstat -r exits 0 either way; only its words tell a running scheduler.
running() { [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; }
for _ in $(seq 300); do
  running && break
  kill -0 "$cupsd_pid" 2>/dev/null || break
  sleep 0.1
done
running || { cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null; cannot "cupsd did not start"; }
# PDF (as Qt prints) becomes PostScript through Cairo, which keeps the
# characters of the text for pdftotext to find in cups-pdf's PDF; the
# other ways turn the fonts into glyphs without them.
lpadmin -p Slip -E -v cups-pdf:/ -P "$ppd" -o pdftops-renderer-default=pdftocairo &&
  lpadmin -p Scontrino -E -v cups-pdf:/ -P "$roll" -o pdftops-renderer-default=pdftocairo &&
  lpadmin -d Slip || { tail -20 "$dir/log/error_log" >&2 2>/dev/null; echo "private_cups: lpadmin failed" >&2; exit 1; }

export NUMORA_PDF_OUT="$out" NUMORA_CUPS="$dir"
timeout -k 5 "${NUMORA_PRINT_TIMEOUT:-240}" "$@"
rc=$?
[ "$rc" = 0 ] || tail -20 "$dir/log/error_log" >&2 2>/dev/null
exit "$rc"
