#!/usr/bin/env bash
# scripts/install-deps.sh while another program holds the package manager's lock, as the
# automatic updates do after start-up: it says it is waiting and installs once the lock is
# free. Installs a small package built here from a local file and purges it afterwards, so
# it needs root (exit 77, skipped, otherwise) but no network.
set -u
root="$(cd "$(dirname "$0")/../.." && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "SKIP: installing a package needs root"; exit 77; }

failures=0
check() {  # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then echo "PASS: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}

work="$(mktemp -d /tmp/numora-deps.XXXXXX)"
probe=numora-lock-probe
cleanup() {
  [ -z "${holder:-}" ] || kill "$holder" 2>/dev/null
  dpkg --purge "$probe" > /dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/pkg/DEBIAN"
cat > "$work/pkg/DEBIAN/control" <<CONTROL
Package: $probe
Version: 1.0
Architecture: all
Maintainer: Numora tests <tests@numora.example>
Description: empty package for the installer's lock test
CONTROL
dpkg-deb --build "$work/pkg" "$work/$probe.deb" > /dev/null || exit 1
dpkg --purge "$probe" > /dev/null 2>&1

# The lock dpkg's front ends take (fcntl), held for 5 seconds.
python3 - "$work/held" <<'PY' &
import fcntl, os, sys, time
with open("/var/lib/dpkg/lock-frontend", "w") as lock:
    fcntl.lockf(lock, fcntl.LOCK_EX)
    open(sys.argv[1], "w").close()
    time.sleep(5)
PY
holder=$!
for _ in $(seq 100); do [ -e "$work/held" ] && break; sleep 0.1; done
check "the lock is held when the installer starts" test -e "$work/held"

NUMORA_DEPS_PACKAGES="$work/$probe.deb" timeout 300 bash "$root/scripts/install-deps.sh" \
  > "$work/out" 2>&1
status=$?
cat "$work/out"
check "install-deps.sh succeeds once the lock is free" test "$status" -eq 0
check "install-deps.sh says it is waiting for the package manager" \
  grep -q "The package manager is busy" "$work/out"
check "the package was installed" \
  bash -c "dpkg-query -W -f='\${Status}' $probe 2>/dev/null | grep -q 'install ok installed'"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
