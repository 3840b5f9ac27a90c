#!/usr/bin/env bash
# Installs the package on this machine as a new user would, uses it from two ordinary
# accounts under Xvfb, then removes and purges it. Changes the system, so it is not part of
# the test suite: run it by hand, as root, on a machine that may be changed.
#
#   try_installed.sh PATH-TO-numora_*.deb [ARTEFACT-DIR]
#
# Makes the accounts numora-pupil1 and numora-pupil2 with adduser when they are missing (and
# leaves them). Account 1 drills 3 questions of the 201 bank, as the pupil of its login name
# (the package's numora.conf): the record lands in job/numora-pupil1/, a folder of mode
# 0700; it saves a self-made row. A folder that account 1 plants under account 2's name
# makes account 2's log-in refuse with a warning. Account 2 saves over account 1's
# self-made bank and cannot delete account 1's record. Then remove keeps the records and
# the edited bank, and purge deletes /var/lib/numora and the settings.
# Every check prints a PASS or FAIL line; screenshots go into ARTEFACT-DIR.
set -u
deb="$(readlink -f "${1:?usage: $0 PATH-TO-DEB [ARTEFACT-DIR]}")"
art="$(readlink -m "${2:-/tmp/numora-installed}")"
[ "$(id -u)" -eq 0 ] || { echo "run as root" >&2; exit 2; }

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local name=$1; shift; if "$@"; then pass "$name"; else fail "$name"; fi; }

mkdir -p "$art"
chmod 1777 "$art"
driver="$art/drive.sh"
# The part that runs as the ordinary account: its own Xvfb, the program from /usr/bin.
cat > "$driver" <<'DRIVER'
set -u
out="$1/$(id -un)"; what="$2"
mkdir -p "$out"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$(mktemp -d)"
for n in $(seq 90 119); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -noreset -nolisten tcp >"$out/xvfb.log" 2>&1 &
  xvfb=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break 2; sleep 0.1; done
  kill "$xvfb"; wait "$xvfb" 2>/dev/null
done
trap 'kill "$xvfb" 2>/dev/null' EXIT
wx=0; wy=0
shot() { import -window root "$out/$1.png"; }
click() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click 1; sleep 0.3; }
find_window() { timeout 10 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
dialog() { local id; id=$(find_window "$1"); [ -n "$id" ] || return 1; xdotool windowfocus "$id" 2>/dev/null; sleep 0.4; }
pick() {  # opens a drop-down by its arrow and clicks row $2 of $3
  local id g=
  click ${1% *} ${1#* }
  for _ in $(seq 40); do
    for id in $(xdotool search --onlyvisible --classname . 2>/dev/null); do
      [ "$id" = "$win" ] && continue
      g=$(xdotool getwindowgeometry --shell --prefix P_ "$id")
      grep -q '^P_WIDTH=177$' <<< "$g" && break 2
      g=
    done
    sleep 0.1
  done
  eval "$g"
  local rh=$(((P_HEIGHT - 2) / $3))
  xdotool mousemove --sync $((P_X + P_WIDTH / 2)) $((P_Y + 1 + rh * $2 + rh / 2)) click 1
  sleep 0.4
}
/usr/bin/numora >"$out/$what.log" 2>&1 &
app=$!
win=$(find_window '^Numora V')
[ -n "$win" ] || { echo "window: none"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$win")"; wx=$X; wy=$Y
echo "window: $(xdotool getwindowname "$win") ${WIDTH}x${HEIGHT}"
sleep 1.5
shot "$what-1-start"
case "$what" in
  drill)
    pick "637 134" 1 10
    pick "637 182" 1 2
    click 623 230
    dialog '^请输入$' && xdotool type 3 && xdotool key Return
    sleep 0.5
    click 513 287; sleep 1
    click 362 349; sleep 0.5
    for a in 1 2 3; do xdotool type "$a"; xdotool key Return; sleep 0.3; done
    dialog '^提示!$' && xdotool key Return
    sleep 1; shot "$what-2-record"
    click 514 349
    ;;
  refused)
    pick "637 134" 1 10
    pick "637 182" 1 2
    click 623 230
    dialog '^请输入$' && xdotool type 3 && xdotool key Return
    sleep 0.5
    click 513 287
    if dialog '^Warning$'; then echo "warning: shown"; shot "$what-2-warning"; xdotool key Return; fi
    sleep 1; shot "$what-3-panel"
    click 601 351
    ;;
  editor)
    click 601 319
    click 155 324; xdotool type "$3"
    click 343 324; xdotool type "$4"
    click 91 356
    shot "$what-2-row"
    click 246 356
    dialog '^Warning$' && xdotool key Return
    sleep 1; shot "$what-3-saved"
    if xdotool search --onlyvisible --name '^Numora－单机版$' >/dev/null 2>&1; then echo "error box: open"; fi
    click 601 351
    ;;
esac
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && { kill "$app"; echo "program: killed"; }
wait "$app"; echo "exit status: $?"
DRIVER

as() {  # as ACCOUNT WHAT [ARGS...]: runs the driver as that account, prints its report
  local account=$1; shift
  runuser -u "$account" -- env -i HOME="/home/$account" PATH=/usr/bin:/bin \
    bash "$driver" "$art" "$@" 2>&1 | tee "$art/$account-$1.out"
}
ended_well() { grep -qx 'exit status: 0' "$art/$1-$2.out" && ! grep -q '^error box' "$art/$1-$2.out"; }

DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" > "$art/install.log" 2>&1
check "apt-get install $(basename "$deb")" test $? -eq 0
check "/etc/numora/numora.conf is a conffile" \
  bash -c "dpkg-query -W -f='\${Conffiles}' numora | grep -q '^ /etc/numora/numora.conf '"
check "the program reads the settings through /usr/lib/numora/numora.conf" \
  test "$(readlink /usr/lib/numora/numora.conf)" = /etc/numora/numora.conf
for account in numora-pupil1 numora-pupil2; do
  id "$account" >/dev/null 2>&1 || adduser --disabled-password --gecos "" "$account" >/dev/null 2>&1
  check "$account is an ordinary account in the group users" \
    bash -c "id -nG $account | grep -qw users && test \$(id -u $account) -ge 1000"
done
job=/var/lib/numora/job
make=/var/lib/numora/make
before=$(ls "$job" | wc -l)

as numora-pupil1 drill
check "account 1: the window appears" grep -q '^window: Numora V1.0 －单机版 674x424$' "$art/numora-pupil1-drill.out"
check "account 1: the drill ends and the program exits" ended_well numora-pupil1 drill
record=$(find "$job/numora-pupil1" -maxdepth 1 -user numora-pupil1 -name '*.xl' -newer "$art/install.log" 2>/dev/null | head -n 1)
check "account 1: its record is in $job/numora-pupil1/" test -n "$record"
check "account 1: nothing of it in $job itself" \
  test -z "$(find "$job" -maxdepth 1 -type f -user numora-pupil1)"
check "account 1: its pupil folder is its own, mode 0700" \
  test "$(stat -c '%a %U' "$job/numora-pupil1")" = "700 numora-pupil1"
check "account 1: the record holds three answers and the summary" \
  bash -c "iconv -f GBK -t UTF-8 '$record' | grep -c '^第[123]题' | grep -qx 3 && iconv -f GBK -t UTF-8 '$record' | grep -q '^训练题数为：3道'"

as numora-pupil1 editor "2+2=" 4
check "account 1: the editor saves the self-made bank" ended_well numora-pupil1 editor
check "account 1: the bank holds the new row" \
  bash -c "tail -n 1 $make/make.tm | grep -q '^2+2=' && tail -n 1 $make/make.da | grep -q '^4'"
check "account 1: the saved bank stays rewritable by the group" \
  test "$(stat -c '%a %U:%G' $make/make.tm)" = "664 numora-pupil1:users"

# Account 1 plants a folder under account 2's name: account 2 never writes into it.
runuser -u numora-pupil1 -- mkdir -m 0777 "$job/numora-pupil2"
as numora-pupil2 refused
check "account 2: the log-in warns of the other account's folder" \
  grep -qx 'warning: shown' "$art/numora-pupil2-refused.out"
check "account 2: the program goes on and exits normally" ended_well numora-pupil2 refused
check "account 2: nothing written into the planted folder" \
  test -z "$(ls -A "$job/numora-pupil2")" -a "$(stat -c %U "$job/numora-pupil2")" = numora-pupil1
check "account 2: no record of its own anywhere" test -z "$(find "$job" -user numora-pupil2)"

as numora-pupil2 editor "3+3=" 6
check "account 2: the editor saves over account 1's bank" ended_well numora-pupil2 editor
check "account 2: the bank holds both rows" \
  bash -c "tail -n 2 $make/make.tm | head -n 1 | grep -q '^2+2=' && tail -n 1 $make/make.tm | grep -q '^3+3='"
check "account 2: cannot delete account 1's record" \
  bash -c "! runuser -u numora-pupil2 -- rm -f '$record' 2>/dev/null && test -f '$record'"
check "account 2: cannot delete a shipped bank" \
  bash -c "! runuser -u numora-pupil2 -- rm -f /var/lib/numora/data/201.tm 2>/dev/null && test -f /var/lib/numora/data/201.tm"

cp "$make/make.tm" "$art/edited.tm"
DEBIAN_FRONTEND=noninteractive apt-get install -y --reinstall "$deb" > "$art/reinstall.log" 2>&1
check "reinstalling keeps the edited self-made bank" cmp -s "$art/edited.tm" "$make/make.tm"
DEBIAN_FRONTEND=noninteractive apt-get remove -y numora > "$art/remove.log" 2>&1
check "apt-get remove removes the program" test ! -e /usr/lib/numora/Train -a ! -e /usr/bin/numora
check "apt-get remove keeps the record" test -f "$record"
check "apt-get remove keeps the edited self-made bank" cmp -s "$art/edited.tm" "$make/make.tm"
check "records before this run are all still there" test "$(ls "$job" | wc -l)" -ge $((before + 1))
DEBIAN_FRONTEND=noninteractive apt-get purge -y numora > "$art/purge.log" 2>&1
check "apt-get purge deletes /var/lib/numora" test ! -e /var/lib/numora
check "apt-get purge deletes the settings" test ! -e /etc/numora/numora.conf
check "the package is gone" bash -c "! dpkg-query -W numora >/dev/null 2>&1"

echo "$failures failure(s); screenshots in $art"
[ "$failures" -eq 0 ]
