#!/usr/bin/env bash
# Runs a demo flavour binary of the host against the demo back office:
# makes the demo server's certificate on first use (in the user's data
# directory), starts the server on port 8443, runs the host in the foreground
# and stops the server when the host ends. Exits with the host's status.
#   scripts/run-demo.sh path/to/helmark-desktop-demo
# HELMARK_DEMO_LOG=FILE makes the server write one line per request there.
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:?usage: scripts/run-demo.sh path/to/helmark-desktop-demo}
port=8443
hosts=(helmark.localhost admin.helmark.localhost www.helmark.localhost api.helmark.localhost ws.helmark.localhost)

data="${XDG_DATA_HOME:-$HOME/.local/share}/helmark-demo-back-office"
mkdir -p "$data"
chmod 700 "$data"
if [ ! -s "$data/cert.pem" ] || [ ! -s "$data/key.pem" ] || ! openssl x509 -checkend 86400 -noout -in "$data/cert.pem" >/dev/null; then
  san=$(printf 'DNS:%s,' "${hosts[@]}")
  (umask 077 && openssl req -x509 -newkey rsa:2048 -nodes -days 825 -subj "/CN=helmark.localhost" \
    -addext "subjectAltName=${san%,}" -keyout "$data/key.pem" -out "$data/cert.pem" 2>/dev/null)
fi

server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

node demo/server.mjs --cert="$data/cert.pem" --key="$data/key.pem" --address=127.0.0.1 --port="$port" \
  ${HELMARK_DEMO_LOG:+"--log=$HELMARK_DEMO_LOG"} &
server=$!
for _ in $(seq 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "The demo back office did not start (is port $port in use?)." >&2
    exit 1
  fi
  sleep 0.1
done

args=("--test-certificate=$data/cert.pem")
for host in "${hosts[@]}"; do args+=("--test-certificate-host=$host"); done
status=0
"$binary" "${args[@]}" || status=$?
exit "$status"
