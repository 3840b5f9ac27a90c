#!/usr/bin/env bash
# Builds the Debian package into OUTPUT-DIR and checks it without installing it:
#
#   check_package.sh OUTPUT-DIR
#
# the files, links and permissions (dpkg-deb -c), the control fields and dependencies
# (dpkg-deb -I), the settings file and its conffile entry, the menu entry, icons and
# AppStream data (unpacked into a temporary folder and validated), lintian's errors, and,
# when run as root, the maintainer scripts run on that temporary folder through DPKG_ROOT:
# first install, an upgrade over an edited self-made bank and a record, a removal and a
# purge.
# Every check prints a PASS or FAIL line; the exit status is non-zero on any failure.
set -u
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:?usage: $0 OUTPUT-DIR}"

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {  # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}

work="$(mktemp -d /tmp/numora-package.XXXXXX)"
trap 'rm -rf "$work"' EXIT

if ! bash "$root/scripts/package.sh" "$out" > "$work/build.log" 2>&1; then
  cat "$work/build.log"
  fail "scripts/package.sh builds the package"
  exit 1
fi
version="$(sed -n 's/^project(Numora VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
deb="$out/numora_${version}_amd64.deb"
check "the package is named numora_${version}_amd64.deb" test -f "$deb"
[ -f "$deb" ] || exit 1

# ---------------------------------------------------------------------------
# Contents: "MODE OWNER PATH [-> TARGET]" for every entry

dpkg-deb -c "$deb" | awk '{ line = $1 " " $2 " " $6; for (i = 7; i <= NF; i++) line = line " " $i; print line }' \
  > "$work/contents"
has() { grep -qxF -- "$1" "$work/contents"; }
for entry in \
  "-rwxr-xr-x root/root ./usr/lib/numora/Train" \
  "-rw-r--r-- root/root ./usr/lib/numora/libnumora_chart.so" \
  "-rw-r--r-- root/root ./usr/lib/numora/libnumora_sound.so" \
  "lrwxrwxrwx root/root ./usr/lib/numora/data -> /var/lib/numora/data" \
  "lrwxrwxrwx root/root ./usr/lib/numora/job -> /var/lib/numora/job" \
  "lrwxrwxrwx root/root ./usr/bin/numora -> ../lib/numora/Train" \
  "lrwxrwxrwx root/root ./usr/lib/numora/numora.conf -> /etc/numora/numora.conf" \
  "-rw-r--r-- root/root ./etc/numora/numora.conf" \
  "-rw-r--r-- root/root ./usr/share/applications/example.numora.Numora.desktop" \
  "-rw-r--r-- root/root ./usr/share/metainfo/example.numora.Numora.metainfo.xml" \
  "-rw-r--r-- root/root ./usr/share/man/man1/numora.1.gz" \
  "-rw-r--r-- root/root ./usr/share/doc/numora/copyright" \
  "-rw-r--r-- root/root ./usr/share/doc/numora/changelog.gz"; do
  check "contains: $entry" has "$entry"
done
for wav in z0 z1 c0 c1; do
  check "sound $wav.wav, mode 0644" has "-rw-r--r-- root/root ./usr/lib/numora/sound/$wav.wav"
done
for size in 16 32 48 64 128 256; do
  check "icon ${size}x${size}" has "-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x${size}/apps/numora.png"
done
for bank in "$root"/data/*.tm "$root"/data/*.da; do
  name="${bank##*/}"
  check "shipped bank $name" has "-rw-r--r-- root/root ./usr/share/numora/data/$name"
done
# dpkg owns nothing under /var: what is there belongs to the users and outlives upgrades.
check "nothing under /var in the package" bash -c "! grep -q ' \./var/' '$work/contents'"
check "every entry is owned by root" bash -c "! grep -v ' root/root ' '$work/contents'"
check "no set-id, sticky or world-writable file or folder" \
  bash -c "! grep -v '^l' '$work/contents' | grep -E '^(.{3}[sS]|.{6}[sS]|.{8}w|.{9}[tT])'"
check "folders are 0755" bash -c "! grep '^d' '$work/contents' | grep -v '^drwxr-xr-x '"

# ---------------------------------------------------------------------------
# Control fields and dependencies

field() { dpkg-deb -f "$deb" "$1"; }
check "Package is numora" test "$(field Package)" = numora
check "Version is $version" test "$(field Version)" = "$version"
check "Architecture is amd64" test "$(field Architecture)" = amd64
check "Section is education" test "$(field Section)" = education
depends="$(field Depends | tr -d ' ' | tr ',' '\n' | sed 's/(.*//' | sort -u)"
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6 libpulse0 libjpeg62-turbo libc6 \
  libstdc++6 fonts-arphic-ukai fonts-arphic-uming fonts-wqy-zenhei; do
  check "depends on $package" grep -qxF "$package" <<< "$depends"
done
check "no dependency on a -dev package or a debug tool" bash -c "! grep -E -- '-dev$|^(cmake|g\\+\\+|gdb)$' <<< '$depends'"
check "libraries carry a minimum version from dpkg-shlibdeps" \
  bash -c "field() { dpkg-deb -f '$deb' \"\$1\"; }; field Depends | grep -q 'libqt6core6 (>= 6'"
dpkg-deb -I "$deb" > "$work/info"
check "postinst and postrm are executable control scripts" \
  bash -c "grep -Eq '^ +[0-9]+ bytes, +[0-9]+ lines +\\* +postinst ' '$work/info' && grep -Eq '^ +[0-9]+ bytes, +[0-9]+ lines +\\* +postrm ' '$work/info'"

# ---------------------------------------------------------------------------
# Desktop integration, from the unpacked files

tree="$work/root"
dpkg-deb -x "$deb" "$tree"
dpkg-deb -e "$deb" "$work/control"
desktop="$tree/usr/share/applications/example.numora.Numora.desktop"
check "desktop-file-validate accepts the menu entry" desktop-file-validate "$desktop"
for line in "Name=Numora" "Name[zh_CN]=Numora 口算训练" "Categories=Education;Math;" \
  "StartupWMClass=Numora" "Exec=numora" "Icon=numora" "Type=Application"; do
  check "menu entry: $line" grep -qxF "$line" "$desktop"
done
check "menu entry has an English and a Chinese comment" \
  bash -c "grep -q '^Comment=.' '$desktop' && grep -q '^Comment\\[zh_CN\\]=.' '$desktop'"
check "appstreamcli validate --no-net accepts the metadata" \
  appstreamcli validate --no-net "$tree/usr/share/metainfo/example.numora.Numora.metainfo.xml"
for size in 16 32 48 64 128 256; do
  check "icon ${size}x${size} is a ${size}x${size} RGBA PNG" python3 - \
    "$tree/usr/share/icons/hicolor/${size}x${size}/apps/numora.png" "$size" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
size = int(sys.argv[2])
ok = data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
w, h, depth, colour = struct.unpack(">IIBB", data[16:26])
sys.exit(0 if ok and (w, h, depth, colour) == (size, size, 8, 6) else 1)
PY
done
# The licence: GPL-3.0-or-later, as Qt Charts allows free software only under the GPL 3.
copyright="$tree/usr/share/doc/numora/copyright"
check "copyright is machine-readable and licenses every file GPL-3.0-or-later" \
  bash -c "head -1 '$copyright' | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
    grep -A2 -x 'Files: \*' '$copyright' | grep -qx 'License: GPL-3.0-or-later' &&
    grep -q '/usr/share/common-licenses/GPL-3' '$copyright'"
check "AppStream project_license is GPL-3.0-or-later" \
  grep -q '<project_license>GPL-3.0-or-later</project_license>' \
  "$tree/usr/share/metainfo/example.numora.Numora.metainfo.xml"
check "LICENSE holds the text of the GPL version 3" cmp -s "$root/LICENSE" /usr/share/common-licenses/GPL-3
check "/etc/numora/numora.conf is the package's only conffile" \
  test "$(cat "$work/control/conffiles" 2>/dev/null)" = /etc/numora/numora.conf
# The program reads it as INI: "default=account" in the section [pupils].
check "numora.conf sets [pupils] default=account" \
  awk '/^\[/ { section = $0 } section == "[pupils]" && /^default=account$/ { found = 1 }
       END { exit !found }' "$tree/etc/numora/numora.conf"
check "the program is a stripped PIE" \
  bash -c "file -L '$tree/usr/lib/numora/Train' | grep -q 'pie executable.*, stripped'"
for module in chart:libQt6Charts sound:libpulse; do
  file="$tree/usr/lib/numora/libnumora_${module%%:*}.so"
  check "the ${module%%:*} module is a stripped shared object" \
    bash -c "file -L '$file' | grep -q 'shared object.*, stripped'"
  # In Depends through the module, loaded when first used, not at start.
  check "the program does not link ${module#*:}, the ${module%%:*} module does" \
    bash -c "! readelf -d '$tree/usr/lib/numora/Train' | grep -q '${module#*:}' &&
             readelf -d '$file' | grep -q 'NEEDED.*${module#*:}'"
done

# ---------------------------------------------------------------------------
# lintian: no errors (the warnings left are listed in the README)

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" > "$work/lintian" 2>&1
  status=$?
  cat "$work/lintian"
  check "lintian reports no errors" test "$status" -eq 0
else
  fail "lintian is installed"
fi

# ---------------------------------------------------------------------------
# Maintainer scripts on the unpacked tree

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the maintainer scripts set owners and groups, which needs root"
  [ "$failures" -eq 0 ]
  exit
fi
run_script() {
  DPKG_ROOT="$tree" sh "$work/control/$1" "$2" > "$work/script.log" 2>&1 || { cat "$work/script.log"; return 1; }
}
state="$tree/var/lib/numora"
mode_of() { stat -c '%a %U:%G' "$1"; }

check "postinst configure (first install) succeeds" run_script postinst configure
check "job/ is sticky and writable by every account" test "$(mode_of "$state/job")" = "1777 root:root"
check "data/ is root's" test "$(mode_of "$state/data")" = "755 root:root"
check "make/ is writable by the group users, new files inherit it" \
  test "$(mode_of "$state/make")" = "2775 root:users"
for bank in "$root"/data/*.tm "$root"/data/*.da; do
  name="${bank##*/}"
  case "$name" in
    make.*)
      check "data/$name links into make/" test "$(readlink "$state/data/$name")" = "/var/lib/numora/make/$name"
      check "make/$name is the shipped bank, rewritable by the group" \
        bash -c "cmp -s '$bank' '$state/make/$name' && test \"\$(stat -c '%a %U:%G' '$state/make/$name')\" = '664 root:users'"
      ;;
    *)
      check "data/$name is the shipped bank, read-only" \
        bash -c "cmp -s '$bank' '$state/data/$name' && test \"\$(stat -c '%a %U:%G' '$state/data/$name')\" = '644 root:root'"
      ;;
  esac
done
check "nothing left half-written in data/" bash -c "! ls -A '$state/data' | grep -q dpkg-new"

# An upgrade: the pupils edited the self-made questions and saved a record; the newer
# package ships changed banks.
printf '9+9=\r\n' >> "$state/make/make.tm"
cp "$state/make/make.tm" "$work/edited.tm"
printf 'record\r\n' > "$state/job/2026-12-17-第1次.xl"
printf '1+1=\r\n' > "$tree/usr/share/numora/data/make.tm"
printf '2\r\n' > "$tree/usr/share/numora/data/make.da"
printf '7+7=\r\n' > "$tree/usr/share/numora/data/201.tm"
check "postinst configure (upgrade) succeeds" run_script postinst configure
check "upgrade keeps the edited self-made questions" cmp -s "$work/edited.tm" "$state/make/make.tm"
check "upgrade installs the new self-made answers, which nobody edited" \
  cmp -s "$tree/usr/share/numora/data/make.da" "$state/make/make.da"
check "upgrade installs the new version of an unchanged bank" \
  cmp -s "$tree/usr/share/numora/data/201.tm" "$state/data/201.tm"
check "upgrade keeps the record" test "$(cat "$state/job/2026-12-17-第1次.xl")" = "$(printf 'record\r')"

# A link another account planted in make/ is neither followed nor replaced.
printf 'victim\n' > "$work/victim"
rm -f "$state/make/make.da"
ln -s "$work/victim" "$state/make/make.da"
printf '3\r\n' > "$tree/usr/share/numora/data/make.da"
check "postinst configure with a planted link succeeds" run_script postinst configure
check "the planted link's target is untouched" test "$(cat "$work/victim")" = victim
check "the planted link is left as it was" test "$(readlink "$state/make/make.da")" = "$work/victim"
check "a third configure still keeps the edited questions" cmp -s "$work/edited.tm" "$state/make/make.tm"

# An account of the group users swaps make/make.tm, as fast as it can, between a plain file,
# a link to /dev/zero, a link to a pipe and a pipe while postinst runs. A script that checks
# the name and then opens it again hangs on /dev/zero or a pipe; it must finish, and never
# open the pipe a link points to (the watcher notes when someone opens it for reading).
mkfifo "$work/trap.fifo"
( exec 4>"$work/trap.fifo"; echo opened > "$work/trap-opened" ) &
watcher=$!
python3 - "$state/make" "$work/trap.fifo" <<'PY' &
import os, sys
folder, trap = sys.argv[1], sys.argv[2]
target = os.path.join(folder, "make.tm")
swap = os.path.join(folder, ".swap")
content = open(target, "rb").read()
while True:
    for kind in ("file", "zero", "trap", "pipe"):
        if os.path.lexists(swap):
            os.unlink(swap)
        if kind == "file":
            with open(swap, "wb") as f:
                f.write(content)
        elif kind == "zero":
            os.symlink("/dev/zero", swap)
        elif kind == "trap":
            os.symlink(trap, swap)
        else:
            os.mkfifo(swap)
        os.replace(swap, target)
PY
swapper=$!
swapped_runs() {
  local i
  for i in 1 2 3 4 5; do
    timeout 60 env DPKG_ROOT="$tree" sh "$work/control/postinst" configure > "$work/script.log" 2>&1 ||
      { cat "$work/script.log"; return 1; }
  done
}
check "postinst configure finishes five times while make.tm is swapped (60 s each at most)" swapped_runs
kill "$swapper" "$watcher" 2>/dev/null
wait "$swapper" "$watcher" 2>/dev/null
check "postinst never opened what a planted link points to" test ! -e "$work/trap-opened"
check "postinst leaves no snapshot behind in data/" bash -c "! ls -A '$state/data' | grep -q dpkg-check"
rm -f "$state/make/make.tm" "$state/make/.swap"
cp "$work/edited.tm" "$state/make/make.tm"

check "postrm remove succeeds" run_script postrm remove
check "remove keeps the records" test -f "$state/job/2026-12-17-第1次.xl"
check "remove keeps the self-made bank" cmp -s "$work/edited.tm" "$state/make/make.tm"
check "postrm purge succeeds" run_script postrm purge
check "purge deletes /var/lib/numora" test ! -e "$state"
check "purge leaves the planted link's target alone" test "$(cat "$work/victim")" = victim

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
