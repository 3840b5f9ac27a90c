#!/usr/bin/env bash
# A throw-away PostgreSQL 15 server for the server tests.
#
#   pg_server.sh run [--durable] [--max-connections N] COMMAND [ARG...]
#                                        start a server in a temporary folder, run COMMAND
#                                        against it, stop the server, remove the folder
#   pg_server.sh stop|start             stop or start that server again (for COMMAND, which
#                                        finds this script in NUMORA_TEST_PG_SCRIPT)
#
# The server listens on 127.0.0.1 only, on a free port, with scram-sha-256 passwords for every
# connection (so a wrong password is refused as on a school's server). Run as root, it runs as
# the unprivileged account nobody, as PostgreSQL refuses to run as root. COMMAND gets PGHOST,
# PGPORT, PGUSER, PGPASSWORD and PGDATABASE for the server's superuser.
# The tests' server skips flushing to disk, which a test never needs; --durable keeps a stock
# server's settings (fsync, synchronous_commit and full_page_writes on, 128 MB of shared
# buffers), as a benchmark must measure what a school would see. --max-connections sets
# max_connections (60 unless given).
# Exit code 77 (a skipped test) when PostgreSQL 15 is not installed.
set -euo pipefail

bindir=/usr/lib/postgresql/15/bin

as_server() {
  if [ "$(id -u)" = 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent "$@"
  else
    "$@"
  fi
}

start_server() {
  local dir=$1 port
  port=$(cat "$dir/port")
  # -t bounds the wait; the log says why a start failed.
  as_server "$bindir/pg_ctl" start -D "$dir/data" -l "$dir/log/server.log" -w -t 30 \
    -o "-p $port" >/dev/null
}

stop_server() {
  local dir=$1
  as_server "$bindir/pg_ctl" stop -D "$dir/data" -m fast -w -t 30 >/dev/null
}

case "${1:-}" in
  start)
    start_server "$NUMORA_TEST_PG_DIR"
    exit 0
    ;;
  stop)
    stop_server "$NUMORA_TEST_PG_DIR"
    exit 0
    ;;
  run)
    shift
    ;;
  *)
    echo "usage: $0 run COMMAND [ARG...] | start | stop" >&2
    exit 2
    ;;
esac

durable=
max_connections=60
while [ $# -gt 0 ]; do
  case "$1" in
    --durable) durable=1; shift ;;
    --max-connections)
      [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "--max-connections needs a number" >&2; exit 2; }
      max_connections=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 run [--durable] [--max-connections N] COMMAND [ARG...]" >&2; exit 2; }

if [ ! -x "$bindir/initdb" ] || [ ! -x "$bindir/pg_ctl" ]; then
  echo "skipped: PostgreSQL 15 is not installed ($bindir/initdb); scripts/install-deps.sh installs it"
  exit 77
fi

dir=$(mktemp -d)
cleanup() {
  if [ -f "$dir/data/postmaster.pid" ]; then stop_server "$dir" || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT
# The server's account must reach its folders inside this one, but not list it.
chmod 711 "$dir"
mkdir -m 700 "$dir/data" "$dir/log" "$dir/socket"
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
umask 077
printf '%s\n' "$password" >"$dir/data.pw"
if [ "$(id -u)" = 0 ]; then chown nobody:nogroup "$dir/data" "$dir/log" "$dir/socket" "$dir/data.pw"; fi

as_server "$bindir/initdb" -D "$dir/data" -U numora_test --pwfile="$dir/data.pw" \
  --auth=scram-sha-256 --no-sync -E UTF8 --locale=C.UTF-8 >"$dir/log/initdb.log" 2>&1 ||
  { cat "$dir/log/initdb.log"; exit 1; }
rm -f "$dir/data.pw"
cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir/socket'
max_connections = $max_connections
EOF
if [ -z "$durable" ]; then
  cat >>"$dir/data/postgresql.conf" <<EOF
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 32MB
EOF
fi
# Only TCP from this machine, with a password.
cat >"$dir/data/pg_hba.conf" <<EOF
host all all 127.0.0.1/32 scram-sha-256
EOF

started=
for _ in $(seq 10); do
  echo $((20000 + RANDOM % 40000)) >"$dir/port"
  if start_server "$dir" 2>/dev/null; then started=1; break; fi
done
[ -n "$started" ] || { echo "FAIL: the PostgreSQL server did not start"; cat "$dir/log/server.log"; exit 1; }

export PGHOST=127.0.0.1 PGPORT="$(cat "$dir/port")" PGUSER=numora_test PGPASSWORD="$password"
export PGDATABASE=postgres PGCONNECT_TIMEOUT=10
export NUMORA_TEST_PG_DIR="$dir" NUMORA_TEST_PG_SCRIPT="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
status=0
"$@" || status=$?
if [ "$status" != 0 ] && [ "$status" != 77 ]; then
  echo "--- server log ---"
  tail -n 40 "$dir/log/server.log" || true
fi
exit "$status"
