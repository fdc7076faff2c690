#!/usr/bin/env bash
# A text job through CUPS: the time from `lp` to the printer's end of job,
# against the line's limit.
#
# Starts a cupsd of its own (every folder below a temporary one, a free
# loopback port, a ServerBin with CUPS's filters and only the pagewerk
# backend), a queue on CUPS's generic PostScript PPD to the virtual printer's
# TCP port at 9600 bits per second, and prints a short UTF-8 text file with
# `lp`. The job is over for CUPS when the backend has heard the printer's
# end of job; the limit is the bytes that reached the printer at 960 bytes a
# second plus the pauses of choice 3's framing (2 s and 3 s, 91 timer ticks,
# 4.998 s).
#
#   bench/cups-job.sh [build-dir] [pdftops|gs]
#
# The second argument is the queue's PDF-to-PostScript renderer: poppler's
# pdftops (the README's advice) or Ghostscript (CUPS's default).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
renderer=${2:-pdftops}
for tool in cupsd lpadmin lp lpstat bc; do
  command -v "$tool" >/dev/null || { echo "cups-job: needs $tool" >&2; exit 1; }
done
[ -x "$build/pagewerk-cups-backend" ] && [ -x "$build/virtual-printer" ] || { echo "cups-job: build first (make build)" >&2; exit 1; }
[ -d /usr/lib/cups/filter ] || { echo "cups-job: needs CUPS's filters in /usr/lib/cups" >&2; exit 1; }

work=$(mktemp -d)
printer=
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  [ -n "$printer" ] && kill "$printer" 2>/dev/null && wait "$printer" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# cupsd runs its filters as lp, who must reach the spool and write the
# temporary folder; it runs the backend as root because only its owner may.
chmod 755 "$work"
mkdir -p "$work"/{conf,spool,log,state,cache,tmp,serverbin/backend,client,jobs}
if [ "$(id -u)" = 0 ]; then chown root:lp "$work/tmp" && chmod 1770 "$work/tmp"; fi
ln -s /usr/lib/cups/filter "$work/serverbin/filter"
ln -s /usr/lib/cups/daemon "$work/serverbin/daemon"
cp "$build/pagewerk-cups-backend" "$work/serverbin/backend/pagewerk"
chmod 700 "$work/serverbin/backend/pagewerk"

free_port() {
  local port
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
  echo "cups-job: no free port" >&2
  exit 1
}
port=$(free_port)
cat > "$work/conf/cups-files.conf" <<CONF
ServerRoot $work/conf
ServerBin $work/serverbin
DataDir /usr/share/cups
RequestRoot $work/spool
StateDir $work/state
CacheDir $work/cache
TempDir $work/tmp
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
Printcap $work/state/printcap
FileDevice No
CONF
cat > "$work/conf/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
server=$!
for _ in $(seq 200); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.05; done
export CUPS_SERVER="127.0.0.1:$port" CUPS_SERVERROOT="$work/client"

"$build/virtual-printer" --listen 127.0.0.1:0 --speed 9600 --jobs "$work/jobs" --capture "$work/capture" \
  >"$work/printer.out" 2>"$work/printer.log" &
printer=$!
for _ in $(seq 200); do [ -s "$work/printer.out" ] && break; sleep 0.05; done
address=$(head -n 1 "$work/printer.out")

lpadmin -p bench -E -v "pagewerk:socket://$address" -m drv:///sample.drv/generic.ppd \
  -o pdftops-renderer-default="$renderer" 2>/dev/null
printf 'Grüße aus Köln: 5 € für Smørrebrød\nZweite Zeile, ça va?\n' > "$work/greeting.txt"

started=$(date +%s.%N)
job=$(lp -d bench "$work/greeting.txt" | sed -n 's/^request id is \([^ ]*\).*/\1/p')
until lpstat -W completed -o bench | grep -q "^$job "; do sleep 0.1; done
ended=$(date +%s.%N)

bytes=$(stat -c %s "$work/capture")
took=$(echo "$ended - $started" | bc)
limit=$(echo "scale=3; $bytes / 960 + 4.998" | bc)
over=$(echo "scale=2; 100 * ($took - $limit) / $limit" | bc)
echo "text job: $(stat -c %s "$work/greeting.txt") bytes of UTF-8 text, $bytes bytes on the line (renderer $renderer)"
printf 'lp to the printer'"'"'s end of job: %.2f s; line limit %.2f s (bytes/960 + 4.998 s of pauses); %+.2f %%\n' \
  "$took" "$limit" "$over"
