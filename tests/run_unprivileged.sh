#!/usr/bin/env sh
# Root writes into read-only folders and reads unreadable files, so the tests of those
# failures skip themselves when run as root. Run as root, this runs them again as an
# unprivileged user, from a copy of the test programs that user can reach.
set -eu
filter='*ReadOnly*:*Unreadable*'
if [ "$(id -u)" != 0 ]; then
  echo "not root: the permission tests already ran in the regular suite"
  exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
for program in "$@"; do
  name="$(basename "$program")"
  cp "$program" "$work/$name"
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env HOME="$work" TMPDIR=/tmp QT_QPA_PLATFORM=offscreen "$work/$name" --gtest_filter="$filter" \
    > "$work/$name.log" 2>&1 || { cat "$work/$name.log"; exit 1; }
  cat "$work/$name.log"
  # As another user nothing may skip: a skip here means the permissions did not apply.
  if grep -q '^\[  SKIPPED \]' "$work/$name.log"; then exit 1; fi
  grep -q '^\[  PASSED  \] [1-9]' "$work/$name.log"
done
