#!/usr/bin/env bash
# Builds the Debian packages numora and numora-server into OUTPUT-DIR and checks them
# without installing them:
#
#   check_package.sh OUTPUT-DIR
#
# the files, links and permissions (dpkg-deb -c), the control fields and dependencies
# (dpkg-deb -I), the settings file and its conffile entry, the menu entries, icons and
# AppStream data (unpacked into a temporary folder and validated), the SQL files where
# numora-admin looks for them, lintian's errors, and, when run as root, the maintainer
# scripts run on that temporary folder through DPKG_ROOT: first install, an upgrade over an
# edited self-made bank, a record and planted links, a removal and a purge.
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
server_deb="$out/numora-server_${version}_amd64.deb"
check "the package is named numora_${version}_amd64.deb" test -f "$deb"
check "the server's package is named numora-server_${version}_amd64.deb" test -f "$server_deb"
[ -f "$deb" ] && [ -f "$server_deb" ] || exit 1

# ---------------------------------------------------------------------------
# Contents: "MODE OWNER PATH [-> TARGET]" for every entry

contents() {
  dpkg-deb -c "$1" | awk '{ line = $1 " " $2 " " $6; for (i = 7; i <= NF; i++) line = line " " $i; print line }'
}
contents "$deb" > "$work/contents"
has() { grep -qxF -- "$1" "$work/contents"; }
for entry in \
  "-rwxr-xr-x root/root ./usr/lib/numora/Train" \
  "-rwxr-xr-x root/root ./usr/bin/numora-teacher" \
  "-rw-r--r-- root/root ./usr/lib/numora/libnumora_chart.so" \
  "-rw-r--r-- root/root ./usr/lib/numora/libnumora_sound.so" \
  "lrwxrwxrwx root/root ./usr/lib/numora/data -> /var/lib/numora/data" \
  "lrwxrwxrwx root/root ./usr/lib/numora/job -> /var/lib/numora/job" \
  "lrwxrwxrwx root/root ./usr/bin/numora -> ../lib/numora/Train" \
  "lrwxrwxrwx root/root ./usr/lib/numora/numora.conf -> /etc/numora/numora.conf" \
  "-rw-r----- root/root ./etc/numora/numora.conf" \
  "-rw-r--r-- root/root ./usr/share/applications/example.numora.Numora.desktop" \
  "-rw-r--r-- root/root ./usr/share/applications/example.numora.Teacher.desktop" \
  "-rw-r--r-- root/root ./usr/share/metainfo/example.numora.Numora.metainfo.xml" \
  "-rw-r--r-- root/root ./usr/share/man/man1/numora.1.gz" \
  "-rw-r--r-- root/root ./usr/share/man/man1/numora-teacher.1.gz" \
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

# numora-server: exactly these files (folders aside), each root's.
{
  printf '%s\n' \
    "-rwxr-xr-x root/root ./usr/bin/numora-admin" \
    "-rw-r--r-- root/root ./usr/share/man/man1/numora-admin.1.gz" \
    "-rw-r--r-- root/root ./usr/share/doc/numora-server/copyright" \
    "-rw-r--r-- root/root ./usr/share/doc/numora-server/changelog.gz"
  for sql in "$root"/server/sql/[0-9][0-9][0-9]_*.sql; do
    echo "-rw-r--r-- root/root ./usr/share/numora-server/sql/${sql##*/}"
  done
} | sort > "$work/server-expected"
contents "$server_deb" > "$work/server-contents"
grep -v '^d' "$work/server-contents" | sort > "$work/server-files"
if diff "$work/server-expected" "$work/server-files" > "$work/server-diff"; then
  pass "numora-server holds numora-admin, its manual page, its documents and every SQL file, nothing else"
else
  cat "$work/server-diff"
  fail "numora-server holds numora-admin, its manual page, its documents and every SQL file, nothing else"
fi
check "numora-server's folders are 0755 and root's" \
  bash -c "! grep '^d' '$work/server-contents' | grep -v '^drwxr-xr-x root/root '"

# ---------------------------------------------------------------------------
# Control fields and dependencies

field() { dpkg-deb -f "$deb" "$1"; }
check "Package is numora" test "$(field Package)" = numora
check "Version is $version" test "$(field Version)" = "$version"
check "Architecture is amd64" test "$(field Architecture)" = amd64
check "Section is education" test "$(field Section)" = education
depends="$(field Depends | tr -d ' ' | tr ',' '\n' | sed 's/(.*//' | sort -u)"
# libqt6sql6-psql: Qt SQL loads its PostgreSQL driver as a plugin, which dpkg-shlibdeps
# cannot see.
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6 libqt6sql6 libqt6sql6-psql \
  libpulse0 libjpeg62-turbo libc6 libstdc++6 fonts-arphic-ukai fonts-arphic-uming fonts-wqy-zenhei; do
  check "depends on $package" grep -qxF "$package" <<< "$depends"
done
server_field() { dpkg-deb -f "$server_deb" "$1"; }
check "numora-server: Package, Version, Architecture, Source" \
  test "$(server_field Package) $(server_field Version) $(server_field Architecture) $(server_field Source)" \
  = "numora-server $version amd64 numora"
server_depends="$(server_field Depends | tr -d ' ' | tr ',' '\n' | sed 's/(.*//' | sort -u)"
for package in postgresql libqt6sql6-psql libqt6sql6 libqt6core6 libpq5 libc6 libstdc++6; do
  check "numora-server depends on $package" grep -qxF "$package" <<< "$server_depends"
done
check "numora-server needs no window, sound or font package" \
  bash -c "! grep -E '^(libqt6(gui|widgets|charts)6|libpulse0|libjpeg62-turbo|fonts-.*)$' <<< '$server_depends'"
check "no dependency on a -dev package or a debug tool" \
  bash -c "! grep -E -- '-dev$|^(cmake|g\\+\\+|gdb)$' <<< '$depends
$server_depends'"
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
server_tree="$work/server"
dpkg-deb -x "$server_deb" "$server_tree"
desktop="$tree/usr/share/applications/example.numora.Numora.desktop"
check "desktop-file-validate accepts the menu entry" desktop-file-validate "$desktop"
for line in "Name=Numora" "Name[zh_CN]=Numora 口算训练" "Categories=Education;Math;" \
  "StartupWMClass=Numora" "Exec=numora" "Icon=numora" "Type=Application"; do
  check "menu entry: $line" grep -qxF "$line" "$desktop"
done
check "menu entry has an English and a Chinese comment" \
  bash -c "grep -q '^Comment=.' '$desktop' && grep -q '^Comment\\[zh_CN\\]=.' '$desktop'"
# The teacher's console: its window class is the program's name.
teacher_desktop="$tree/usr/share/applications/example.numora.Teacher.desktop"
check "desktop-file-validate accepts the teacher's menu entry" desktop-file-validate "$teacher_desktop"
for line in "Name[zh_CN]=Numora 教师端" "Categories=Education;Math;" "StartupWMClass=numora-teacher" \
  "Exec=numora-teacher" "Icon=numora" "Type=Application"; do
  check "teacher's menu entry: $line" grep -qxF "$line" "$teacher_desktop"
done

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
check "numora-server has the same changelog and copyright as numora" \
  bash -c "cmp -s '$tree/usr/share/doc/numora/changelog.gz' '$server_tree/usr/share/doc/numora-server/changelog.gz' &&
    cmp -s '$copyright' '$server_tree/usr/share/doc/numora-server/copyright'"
for sql in "$root"/server/sql/[0-9][0-9][0-9]_*.sql; do
  check "shipped SQL file ${sql##*/} is the source's" \
    cmp -s "$sql" "$server_tree/usr/share/numora-server/sql/${sql##*/}"
done
# Without the files, init stops before it connects; with them it goes on to connect, which
# fails on a socket folder that does not exist.
check "numora-admin init finds the SQL files where the package puts them" \
  bash -c "env -u NUMORA_SQL_DIR timeout 30 '$server_tree/usr/bin/numora-admin' \
    --db 'host=/nonexistent port=1' init 2>&1 | grep -q 'cannot connect'"
# The program reads it as INI: "default=account" in the section [pupils].
check "numora.conf sets [pupils] default=account" \
  awk '/^\[/ { section = $0 } section == "[pupils]" && /^default=account$/ { found = 1 }
       END { exit !found }' "$tree/etc/numora/numora.conf"
# The network edition's section is only an example in a comment: stand-alone stays the default.
check "numora.conf has no [server] section, only a commented-out example" \
  bash -c "! grep -q '^\[server\]' '$tree/etc/numora/numora.conf' &&
    grep -qx ';\[server\]' '$tree/etc/numora/numora.conf'"
for program in "$tree/usr/lib/numora/Train" "$tree/usr/bin/numora-teacher" \
  "$server_tree/usr/bin/numora-admin"; do
  check "${program##*/} is a stripped PIE" bash -c "file -L '$program' | grep -q 'pie executable.*, stripped'"
done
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
  lintian --fail-on error "$deb" "$server_deb" > "$work/lintian" 2>&1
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
check "job/.net/ is root's, sticky and writable by every account" \
  test "$(mode_of "$state/job/.net")" = "1777 root:root"
check "numora.conf is readable by the group users only" \
  test "$(mode_of "$tree/etc/numora/numora.conf")" = "640 root:users"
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
# Before the upgrade an account put a link to a folder of root's where job/.net/ belongs, and
# dpkg unpacked a new version of the settings as root's.
mkdir -m 0700 "$work/private"
rm -rf "$state/job/.net"
ln -s "$work/private" "$state/job/.net"
chown -h nobody "$state/job/.net"
chown root:root "$tree/etc/numora/numora.conf"
check "postinst configure (upgrade) succeeds" run_script postinst configure
check "upgrade: job/.net/ is a folder of root's again, the link moved aside" \
  bash -c "test ! -L '$state/job/.net' && test \"\$(stat -c '%a %U:%G' '$state/job/.net')\" = '1777 root:root' &&
    test \"\$(readlink '$state/job.net.moved-aside')\" = '$work/private'"
check "upgrade: the linked folder is untouched" test "$(mode_of "$work/private")" = "700 root:root"
check "upgrade: numora.conf is given to the group users again" \
  test "$(mode_of "$tree/etc/numora/numora.conf")" = "640 root:users"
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
