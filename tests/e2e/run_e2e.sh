#!/usr/bin/env bash
# Drives the real Numora window under its own Xvfb with real X input (xdotool).
#
#   run_e2e.sh PATH-TO-BUILT-Train ARTEFACT-DIR
#
# The program is copied into a temporary folder with small fixture banks in data/, the
# sounds from the build folder and an empty job/. Five runs of the program, one after the
# other in that folder:
#   a. the review range with no records yet: the information box, the control panel stays;
#      a fixed-count drill of 3 over the 201 bank (range, mode and amount chosen by mouse,
#      the amount typed into the input box), the saved record, the end button;
#   b. with earlier records beside it, the viewer opens that record; the query screen shows
#      it; the progress chart in its place and back; the class table exported through the
#      save dialog; the exit button;
#   c. the editor adds a row to the self-made bank; a drill of 3 over that bank;
#   d. a drill of 3 on the review range: the questions whose latest answer was wrong.
#   e. the frame's close button in a running drill: No goes on with the drill, Yes saves the
#      record and ends the program.
#   f, g. two pupils, ann and bob, each with a folder in job/ and an earlier record there:
#      the log-in asks who drills (f picks the first pupil, g the second), the review
#      range poses only that pupil's wrong answers and the record lands in their folder.
#   h, i, j, k. with NUMORA_E2E_RUNS="h i j k", under pg_server.sh: the network edition and a
#      class competition (see there).
# Every check prints a PASS or FAIL line; the exit status is non-zero on any failure.
# The screenshots of every stage, the saved records and the program's output are kept in
# ARTEFACT-DIR, on success as on failure (each run of this script replaces them).
# Needs Xvfb, xdpyinfo, xdotool, ImageMagick (import, convert) and python3.
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 PATH-TO-BUILT-Train ARTEFACT-DIR" >&2
  exit 2
fi
train=$(readlink -f "$1")
art=$2
here=$(cd "$(dirname "$0")" && pwd)
check_py="$here/e2e_check.py"
started=$SECONDS

export LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_QUICK_BACKEND

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {  # check NAME COMMAND...: PASS when the command succeeds
  local name=$1; shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
py() {  # runs a check of e2e_check.py; it prints its own PASS/FAIL lines
  python3 "$check_py" "$@"
  local n=$?
  failures=$((failures + n))
  return "$n"
}

mkdir -p "$art"
rm -f "$art"/[a-k][0-9]-*.png "$art"/*.xl "$art"/*.csv "$art"/run-*.log "$art"/xvfb.log
work=$(mktemp -d /tmp/numora-e2e.XXXXXX)
xvfb_pid=
app_pid=

cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# ---------------------------------------------------------------------------
# The installation folder

if [ ! -x "$train" ]; then
  fail "built program $train exists"
  exit 1
fi
app="$work/app"
mkdir -p "$app/data" "$app/job" "$app/sound"
cp "$train" "$app/Train"
# The modules the program loads from its own folder when first used.
cp "$(dirname "$train")"/libnumora_*.so "$app/"
python3 "$check_py" fixture "$app/data" || { fail "fixture banks written"; exit 1; }
sound_src="$(dirname "$train")/sound"
if ls "$sound_src"/*.wav >/dev/null 2>&1; then
  cp "$sound_src"/*.wav "$app/sound/"
else
  # A tenth of a second of silence for each sound.
  python3 - "$app/sound" <<'EOF'
import sys, wave
for name in ("z0", "z1", "c0", "c1"):
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
        w.writeframes(b"\0\0" * 800)
EOF
fi
# The file dialog keeps its history in the settings: keep them out of the user's home.
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  XDG_DATA_HOME="$work/share"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
# The class table's save dialog starts in the account's documents folder: one of the test's own.
export HOME="$work/home"
mkdir -p "$HOME/Documents"

# ---------------------------------------------------------------------------
# The X server: the first free display of 60-89

for n in $(seq 60 89); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -noreset -nolisten tcp >"$art/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    if xdpyinfo -display ":$n" >/dev/null 2>&1 && kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      break 2
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
done
if [ -z "$xvfb_pid" ]; then
  fail "Xvfb started on a free display of 60-89"
  exit 1
fi
echo "Xvfb on $DISPLAY; program in $app"

# ---------------------------------------------------------------------------
# Helpers

win=; wx=0; wy=0   # the main window and its origin

shot() {  # shot NAME: screenshot of the whole screen into the artefact dir
  import -window root "$art/$1.png"
}

click() {  # click X Y: a left click at window origin + (X, Y)
  xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click 1
  sleep 0.15
}

wait_window() {  # wait_window TITLE-REGEX: prints the id of the visible window so named
  local id
  id=$(timeout 8 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1)
  [ -n "$id" ] && echo "$id"
}

wait_focus() {  # wait_focus ID: waits until the window has the keyboard focus
  local i
  for i in $(seq 40); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    [ "$i" -eq 20 ] && xdotool windowfocus "$1" 2>/dev/null
    sleep 0.05
  done
  return 1
}

dialog() {  # dialog TITLE-REGEX: waits for a dialog and its focus
  local id
  id=$(wait_window "$1") || { fail "window \"$1\" appears"; return 1; }
  wait_focus "$id" || { fail "window \"$1\" gets the keyboard focus"; return 1; }
  sleep 0.1
}

wait_gone() {  # wait_gone TITLE-REGEX: waits until no visible window is so named
  local i
  for i in $(seq 50); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

settle() {  # settle SHOT SCREEN [quiet]: screenshots until the screen is drawn, then checks it
  local i
  xdotool mousemove 1023 767  # no pointer, hover or tooltip over what is checked
  for i in $(seq 16); do
    shot "$1"
    python3 "$check_py" screen "$art/$1.png" "$wx" "$wy" "$2" >/dev/null && break
    sleep 0.25
  done
  if [ "${3:-}" = quiet ]; then
    python3 "$check_py" screen "$art/$1.png" "$wx" "$wy" "$2" >/dev/null || fail "$1: $2 screen drawn"
  else
    py screen "$art/$1.png" "$wx" "$wy" "$2"
  fi
}

start_app() {  # start_app RUN: starts the program, finds its window and checks its place
  (cd "$app" && exec ./Train) >"$art/run-$1.log" 2>&1 &
  app_pid=$!
  # This program's own window: in run k two programs run at once.
  win=$(timeout 8 xdotool search --sync --all --onlyvisible --pid "$app_pid" --name '^Numora V' 2>/dev/null | head -n 1)
  [ -n "$win" ] || { fail "run $1: main window appears"; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wx=$X; wy=$Y
  local title
  title=$(xdotool getwindowname "$win")
  check "run $1: window title is \"Numora V1.0 －单机版\"" test "$title" = "Numora V1.0 －单机版"
  # Centred: (1024-674)/2 = 175, (768-424)/2 = 172, give or take the rounding of the centre.
  check "run $1: window is 674x424, centred on the 1024x768 screen (at $X,$Y)" \
    test "$WIDTH" = 674 -a "$HEIGHT" = 424 -a $((X - 175)) -ge -1 -a $((X - 175)) -le 1 \
    -a $((Y - 172)) -ge -1 -a $((Y - 172)) -le 1
  # Input only once the window is drawn.
  if [ "$1" = a ]; then settle a1-welcome welcome; else settle "$1"0-welcome welcome quiet; fi
}

program_running() {
  local state
  state=$(ps -o stat= -p "$app_pid" 2>/dev/null)
  [ -n "$state" ] && [ "${state#Z}" = "$state" ]
}

expect_exit() {  # expect_exit RUN WHAT: the program ends with status 0 within 5 s
  local i status
  for i in $(seq 50); do
    program_running || break
    sleep 0.1
  done
  if program_running; then
    fail "run $1: $2 ends the program"
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
  else
    wait "$app_pid"
    status=$?
    check "run $1: $2 ends the program (exit status $status)" test "$status" = 0
  fi
  app_pid=
}

abort_run() {  # ends the program of a run that cannot go on
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; fi
  app_pid=
  return 1
}

# Points of the controls relative to the window's origin, from the forms in app/forms.
place() {  # place VARIABLE COMMAND CONTROL [WHERE]
  local value
  value=$(python3 "$check_py" "$2" "$3" ${4:-}) || { fail "the forms place $3"; exit 1; }
  printf -v "$1" '%s' "$value"
}
place RANGE_ARROW point FlatComboBox1 arrow
place MODE_ARROW point FlatComboBox2 arrow
place CUSTOM_BUTTON point FlatButton6
place LOGIN_BUTTON point FlatButton1
place VIEWER_BUTTON point FlatButton7
place EDITOR_BUTTON point FlatButton8
place EXIT_BUTTON point FlatButton2
place START_BUTTON point FlatButton3
place END_BUTTON point FlatButton4
place QUESTION_FIELD point FlatEdit6
place ANSWER_FIELD point FlatEdit7
place ADD_BUTTON point FlatButton13
place FINISH_BUTTON point FlatButton16
place CHART_BUTTON point FlatButton18
place EXPORT_BUTTON point FlatButton19
place LIST_SIZE size FlatComboBox1
# The frame's close button is drawn by the program, 21 pixels square, 8 from the right edge.
CLOSE_BUTTON="655 15"
LIST_WIDTH=${LIST_SIZE% *}  # the drop-down lists open as wide as their boxes

popup_geometry() {  # prints the geometry (--shell, prefix P_) of an open drop-down list
  local id
  for id in $(xdotool search --onlyvisible --classname '^numora$' 2>/dev/null); do
    [ "$id" = "$win" ] && continue
    xdotool getwindowgeometry --shell --prefix P_ "$id" | grep -q "^P_WIDTH=$LIST_WIDTH\$" || continue
    xdotool getwindowgeometry --shell --prefix P_ "$id"
    return 0
  done
  return 1
}

# pick "ARROW-X ARROW-Y" ROW VISIBLE-ROWS: opens a drop-down by its arrow, clicks a row of
# those shown first; ROW "last" takes the last row, which lies beyond them, by End and Return.
pick() {
  local geometry= P_X P_Y P_WIDTH P_HEIGHT P_SCREEN P_WINDOW row_height i
  click ${1% *} ${1#* }
  for i in $(seq 40); do geometry=$(popup_geometry) && break; sleep 0.1; done
  [ -n "$geometry" ] || { fail "drop-down list opens on a click on its arrow"; return 1; }
  eval "$geometry"
  if [ "$2" = last ]; then
    xdotool key End Return
  else
    # A list opens scrolled to its current row; Home brings the first rows back into view.
    xdotool key Home
    sleep 0.1
    row_height=$(((P_HEIGHT - 2) / $3))  # a 1-px frame around the rows
    xdotool mousemove --sync $((P_X + P_WIDTH / 2)) $((P_Y + 1 + row_height * $2 + row_height / 2)) click 1
  fi
  for i in $(seq 40); do popup_geometry >/dev/null || return 0; sleep 0.1; done
  fail "drop-down list closes on a click on a row"
  return 1
}

# choose RUN RANGE-ROW AMOUNT: range and fixed-count mode by mouse, the amount typed into
# the input box.
choose() {
  pick "$RANGE_ARROW" "$2" 10 || return 1
  pick "$MODE_ARROW" 1 2 || return 1
  click $CUSTOM_BUTTON
  dialog '^请输入$' || return 1
  xdotool type "$3"  # replaces the preselected "300"
  xdotool key Return
  wait_gone '^请输入$' || { fail "run $1: input box closes on Return"; return 1; }
}

# setup RUN RANGE-ROW AMOUNT: the choices, then the log-in.
setup_drill() {
  choose "$@" || return 1
  shot "$1"2-chosen
  click $LOGIN_BUTTON
  settle "$1"3-training training
}

# drill RUN BANK-ARGS...: start, answer as planned, the ending by the clock, the closing box.
drill() {
  local run=$1; shift
  local answers
  answers=$(python3 "$check_py" answers "$@") || { fail "run $run: answers planned"; return 1; }
  # The sound output (PulseAudio's client library) comes with the first sound, the start's.
  check "run $run: PulseAudio's library is not loaded before the first sound" \
    bash -c "! grep -q libpulse /proc/$app_pid/maps"
  click $START_BUTTON
  shot "$run"4-question
  check "run $run: the sound module and PulseAudio's library are loaded with the first sound" \
    bash -c "grep -q libnumora_sound.so /proc/$app_pid/maps && grep -q libpulse /proc/$app_pid/maps"
  local a
  for a in $answers; do
    xdotool type "$a"
    xdotool key Return
  done
  dialog '^提示!$' || return 1
  shot "$run"5-ended
  xdotool key Return
  wait_gone '^提示!$' || { fail "run $run: closing box answered with Return"; return 1; }
  settle "$run"6-record record
}

today() { date +%Y-%-m-%-d; }

record_path() {  # record_path N DAY-BEFORE: job/<date>-第N次.xl, of the day before or now
  local d
  for d in "$2" "$(today)"; do
    [ -f "$app/job/$d-第$1次.xl" ] && { echo "$app/job/$d-第$1次.xl"; return 0; }
  done
  echo "$app/job/$(today)-第$1次.xl"
  return 1
}

# ---------------------------------------------------------------------------
# a. A fixed-count drill of 3 over the 201 bank.

run_a() {
  local day
  day=$(today)
  start_app a || return 1
  # Nothing to review yet: the log-in on the review range says so and goes no further.
  choose a last 3 || return 1
  click $LOGIN_BUTTON
  dialog '^Information$' || return 1
  shot a1-nothing-to-review
  xdotool key Return
  wait_gone '^Information$' || { fail "run a: information box answered with Return"; return 1; }
  settle a1-control-panel welcome
  setup_drill a 1 3 || return 1
  drill a 201 right wrong padded || return 1
  local record
  record=$(record_path 1 "$day")
  check "run a: the record is saved as job/$(basename "$record")" test -f "$record"
  cp "$record" "$art/" 2>/dev/null
  py record "$record" 201 right wrong padded
  check "run a: job/ holds only the one record" test "$(ls "$app/job" | wc -l)" = 1
  click $END_BUTTON
  expect_exit a "the end button"
}

# ---------------------------------------------------------------------------
# b. The viewer opens the record of run a.

run_b() {
  local record name
  record=$(ls "$app"/job/*-第1次.xl 2>/dev/null | head -n 1)
  [ -n "$record" ] || { fail "run b: a record to view"; return 1; }
  name=$(basename "$record")
  py records "$app/job"
  start_app b || return 1
  # xdotool types a character the keyboard map lacks by remapping a key for it, and on a
  # busy machine the program may read the key before the new map: a lost "第" or "次" then
  # names a file that does not exist. Such a try ends in the error box and is made again.
  local try
  for try in 1 2 3; do
    click $VIEWER_BUTTON
    dialog '^Open$' || return 1
    xdotool type --delay 60 "$name"
    sleep 0.2
    shot b1-dialog
    xdotool key Return
    wait_gone '^Open$' || { fail "run b: file dialog closes on Return"; return 1; }
    sleep 0.5
    xdotool search --onlyvisible --name '^Numora－单机版$' >/dev/null 2>&1 || break
    echo "run b: the typed name was not read whole (try $try); the error box is closed"
    xdotool key Return
    wait_gone '^Numora－单机版$' || { fail "run b: error box closes on Return"; return 1; }
  done
  settle b2-query query
  # Qt Charts and Qt OpenGL come with the chart, not at start.
  check "run b: Qt Charts and Qt OpenGL are not loaded before the chart" \
    bash -c "! grep -qE 'libQt6(Charts|OpenGL)' /proc/$app_pid/maps"
  click $CHART_BUTTON
  settle b3-chart chart
  check "run b: the chart module, Qt Charts and Qt OpenGL are loaded with the chart" \
    bash -c "grep -q libnumora_chart.so /proc/$app_pid/maps && grep -q libQt6Charts /proc/$app_pid/maps &&
             grep -q libQt6OpenGL /proc/$app_pid/maps"
  click $EXPORT_BUTTON
  dialog '^导出表格$' || return 1
  shot b4-export
  xdotool key Return  # the offered name in the documents folder
  wait_gone '^导出表格$' || { fail "run b: save dialog closes on Return"; return 1; }
  local table="$HOME/Documents/成绩汇总.csv" i
  for i in $(seq 30); do [ -s "$table" ] && break; sleep 0.1; done
  cp "$table" "$art/" 2>/dev/null
  py table "$table" 6
  click $CHART_BUTTON
  settle b5-query query
  click $EXIT_BUTTON
  expect_exit b "the exit button"
}

# ---------------------------------------------------------------------------
# c. The editor adds "2+2=" / "4" to the self-made bank; a drill of 3 over that bank asks it.

run_c() {
  local day
  day=$(today)
  start_app c || return 1
  click $EDITOR_BUTTON
  click $QUESTION_FIELD
  xdotool type "2+2="
  click $ANSWER_FIELD
  xdotool type "4"
  click $ADD_BUTTON
  shot c0-editor
  click $FINISH_BUTTON
  dialog '^Warning$' || return 1
  shot c1-confirm
  xdotool key Return  # Yes is the default button
  wait_gone '^Warning$' || { fail "run c: confirmation box answered with Return"; return 1; }
  local i
  for i in $(seq 30); do grep -q '^2+2=' "$app/data/make.tm" && break; sleep 0.1; done
  py bank "$app/data" "2+2=" 4
  setup_drill c 0 3 || return 1
  drill c make --added "2+2=" 4 right wrong right || return 1
  local record
  record=$(record_path 2 "$day")
  check "run c: the record is saved as job/$(basename "$record") beside the first" test -f "$record"
  cp "$record" "$art/" 2>/dev/null
  py record "$record" make --added "2+2=" 4 right wrong right
  click $END_BUTTON
  expect_exit c "the end button"
}

# ---------------------------------------------------------------------------
# d. The review range: the wrong answers of runs a and c, answered right now.

run_d() {
  local day before="$work/job-before-d"
  day=$(today)
  rm -rf "$before"
  cp -r "$app/job" "$before"
  start_app d || return 1
  setup_drill d last 3 || return 1
  drill d review "$before" --added "2+2=" 4 right right right || return 1
  local record
  record=$(record_path 3 "$day")
  check "run d: the record is saved as job/$(basename "$record") beside the others" test -f "$record"
  cp "$record" "$art/" 2>/dev/null
  py record "$record" review "$before" --added "2+2=" 4 right right right
  click $END_BUTTON
  expect_exit d "the end button"
}

# ---------------------------------------------------------------------------
# e. The frame's close button in a running fixed-count drill of 5 over the 201 bank.

run_e() {
  local day record
  day=$(today)
  start_app e || return 1
  setup_drill e 1 5 || return 1
  click $START_BUTTON
  xdotool type "1"
  xdotool key Return
  click $CLOSE_BUTTON
  dialog '^Warning$' || return 1
  shot e4-close-asks
  xdotool key Escape  # No
  wait_gone '^Warning$' || { fail "run e: question answered with Escape"; return 1; }
  check "run e: No to the close button's question keeps the program" program_running
  wait_focus "$win" || { fail "run e: the window gets the keyboard focus back"; return 1; }
  xdotool type "2"
  xdotool key Return
  click $CLOSE_BUTTON
  dialog '^Warning$' || return 1
  xdotool key Return  # Yes is the default button
  expect_exit e "Yes to the close button's question"
  record=$(record_path 4 "$day")
  check "run e: the record is saved as job/$(basename "$record")" test -f "$record"
  cp "$record" "$art/run-e-record.xl" 2>/dev/null
  # Both answers, given before and after the No, and the three summary lines.
  check "run e: the record holds both answers and the summary" \
    test "$(grep -c $'\r$' "$record" 2>/dev/null)" = 5
}

# ---------------------------------------------------------------------------
# f, g. Pupils: run_pupil RUN PUPIL ROW, ROW the pupil's row in the dialog's list.

run_pupil() {
  local run=$1 pupil=$2 row=$3 day before="$work/job-before-$1" i record
  day=$(today)
  rm -rf "$before"
  cp -r "$app/job/$pupil" "$before"
  local outside
  outside=$(ls "$app/job" | wc -l)
  start_app "$run" || return 1
  choose "$run" last 3 || return 1
  click $LOGIN_BUTTON
  dialog '^选择练习者$' || return 1
  for ((i = 0; i < row; i++)); do xdotool key Down; done
  sleep 0.2
  shot "$run"2-pupil
  xdotool key Return  # 确定 is the default button
  wait_gone '^选择练习者$' || { fail "run $run: pupil dialog closes on Return"; return 1; }
  settle "$run"3-training training
  drill "$run" review "$before" right right right || return 1
  record="$app/job/$pupil/$day-第1次.xl"
  [ -f "$record" ] || record="$app/job/$pupil/$(today)-第1次.xl"
  check "run $run: the record is saved in $pupil's folder as job/$pupil/$(basename "$record")" \
    test -f "$record"
  cp "$record" "$art/run-$run-$pupil.xl" 2>/dev/null
  py record "$record" review "$before" right right right
  check "run $run: nothing new in job/ itself" test "$(ls "$app/job" | wc -l)" = "$outside"
  click $END_BUTTON
  expect_exit "$run" "the end button"
}
run_f() { python3 "$check_py" pupils "$app/job" || { fail "pupil folders written"; return 1; }; run_pupil f ann 0; }
run_g() { run_pupil g bob 1; }

# ---------------------------------------------------------------------------
# h, i. The network edition: two computers of one class room, each a program folder with its
# own numora.conf naming the test's PostgreSQL server, drill as pupils of the class's roster
# (h as ann on the first computer, i as bob on the second); the class table that
# numora-admin exports then holds both drills. Run by pg_server.sh, which names the server in
# PGHOST, PGPORT, PGUSER, PGPASSWORD and PGDATABASE; NUMORA_ADMIN is numora-admin and
# NUMORA_SQL_DIR its SQL files.

class_name=三年级二班

net_setup() {
  [ -x "${NUMORA_ADMIN:-}" ] && [ -n "${PGPORT:-}" ] || { fail "a server and numora-admin for the network runs"; return 1; }
  printf 'pupil-pass-%s\n' "$RANDOM$RANDOM" >"$work/pupil-password"
  "$NUMORA_ADMIN" init --pupil-password-file "$work/pupil-password" >"$art/admin-init.log" 2>&1 ||
    { fail "numora-admin init"; return 1; }
  printf '班级,姓名\n%s,ann\n%s,bob\n' "$class_name" "$class_name" >"$work/roster.csv"
  check "numora-admin imports the roster" "$NUMORA_ADMIN" import-roster "$work/roster.csv"
  local room
  for room in room1 room2; do
    mkdir -p "$work/$room/job"
    cp -r "$app/Train" "$app"/libnumora_*.so "$app/data" "$app/sound" "$work/$room/"
    cat >"$work/$room/numora.conf" <<EOC
[server]
host=127.0.0.1
port=$PGPORT
dbname=$PGDATABASE
user=numora_pupil
password=$(head -n 1 "$work/pupil-password")
sslmode=disable
class=$class_name
EOC
  done
}

# run_network RUN ROOM PUPIL ROW ANSWERS...: a fixed-count drill of 3 over the 201 bank as the
# roster's pupil in row ROW of the dialog.
run_network() {
  local run=$1 room=$2 pupil=$3 row=$4 i
  shift 4
  app="$work/$room"
  local records
  records=$(ls "$app/job/$pupil" 2>/dev/null | grep -c '\.xl$')
  start_app "$run" || return 1
  choose "$run" 1 3 || return 1
  click $LOGIN_BUTTON
  dialog '^选择练习者$' || return 1
  for ((i = 0; i < row; i++)); do xdotool key Down; done
  sleep 0.2
  shot "$run"2-roster
  xdotool key Return
  wait_gone '^选择练习者$' || { fail "run $run: roster dialog closes on Return"; return 1; }
  settle "$run"3-training training
  drill "$run" 201 "$@" || return 1
  check "run $run: the record is saved in job/$pupil/ as in the stand-alone edition" \
    test "$(ls "$app/job/$pupil" 2>/dev/null | grep -c '\.xl$')" = $((records + 1))
  click $END_BUTTON
  expect_exit "$run" "the end button"
}

run_h() { net_setup && run_network h room1 ann 0 right wrong padded; }
run_i() {
  run_network i room2 bob 1 right right right || return 1
  local table="$work/class.csv" i
  for i in $(seq 50); do
    "$NUMORA_ADMIN" export --class "$class_name" "$table" >/dev/null 2>&1 &&
      [ "$(grep -c '' "$table")" -ge 3 ] && break
    sleep 0.2
  done
  cp "$table" "$art/network-class-table.csv" 2>/dev/null
  py network_table "$table" ann:3:2 bob:3:3
  check "runs h, i: both outboxes are empty" \
    test -z "$(find "$work/room1/job/.net" "$work/room2/job/.net" -name '*.json' ! -name roster.json)"
}

# j. The server stopped: ann's second drill on the first computer is saved and waits in the
# outbox; with the server back, the program's next start sends it, and the class table
# holds all three drills.
run_j() {
  bash "$NUMORA_TEST_PG_SCRIPT" stop || { fail "run j: the server stops"; return 1; }
  run_network j room1 ann 0 right wrong wrong
  local status=$?
  local waiting
  waiting=$(find "$work/room1/job/.net" -path '*/outbox/*.json' ! -path '*/rejected/*' | wc -l)
  check "run j: the drill waits in the outbox while the server is away ($waiting)" test "$waiting" = 1
  bash "$NUMORA_TEST_PG_SCRIPT" start || { fail "run j: the server starts again"; return 1; }
  [ "$status" = 0 ] || return 1
  start_app j7 || return 1
  local i
  for i in $(seq 50); do
    [ -z "$(find "$work/room1/job/.net" -path '*/outbox/*.json' ! -path '*/rejected/*')" ] && break
    sleep 0.2
  done
  check "run j: the program's next start sends the waiting drill" \
    test -z "$(find "$work/room1/job/.net" -path '*/outbox/*.json' ! -path '*/rejected/*')"
  click $EXIT_BUTTON
  expect_exit j7 "the exit button"
  "$NUMORA_ADMIN" export --class "$class_name" "$work/class.csv" >/dev/null 2>&1
  cp "$work/class.csv" "$art/network-class-table-after-outage.csv" 2>/dev/null
  py network_table "$work/class.csv" ann:3:2 ann:3:1 bob:3:3
}

# k. A class competition: both computers' programs wait on their control panels; numora-admin
# starts a timed competition of 10 s; each program asks who drills, counts down, starts by
# itself, and ends at the server's end time; the exported ranking holds both pupils with
# their counts, and both programs are back on their control panels for the next round.
run_k() {
  local pid1 win1 pid2 win2 id seed answers i d pid dialogs
  app="$work/room1"
  start_app k1 || return 1
  pid1=$app_pid win1=$win
  app="$work/room2"
  start_app k2 || { kill "$pid1"; return 1; }
  pid2=$app_pid win2=$win
  id=$("$NUMORA_ADMIN" competition start --class "$class_name" --range 2 --mode timed --amount 10 2>"$art/admin-competition.log") ||
    { fail "run k: numora-admin starts the competition"; kill "$pid1" "$pid2"; return 1; }
  seed=$(psql -d "$PGDATABASE" -tAc "SELECT seed FROM numora.competitions WHERE id = '$id'")
  # Each program asks who drills: ann on the first computer, bob on the second.
  dialogs=0
  for i in $(seq 50); do
    for d in $(xdotool search --onlyvisible --name '^选择练习者$' 2>/dev/null); do
      pid=$(xdotool getwindowpid "$d" 2>/dev/null)
      xdotool windowraise "$d"; xdotool windowfocus --sync "$d"; sleep 0.2
      [ "$pid" = "$pid2" ] && xdotool key Down && sleep 0.1
      xdotool key Return
      dialogs=$((dialogs + 1))
      sleep 0.3
    done
    [ "$dialogs" -ge 2 ] && break
    sleep 0.1
  done
  check "run k: both programs ask who drills in the competition" test "$dialogs" = 2
  sleep 1
  shot k3-countdown
  # The count-down ends at the server's start time, 3 s after the start.
  sleep 3
  answers=$(python3 "$check_py" answers --seed "$seed" 201 right wrong right)
  xdotool windowraise "$win1"; xdotool windowfocus --sync "$win1"; sleep 0.2
  for a in $answers; do xdotool type "$a"; xdotool key Return; done
  shot k4-first
  answers=$(python3 "$check_py" answers --seed "$seed" 201 right right right)
  xdotool windowraise "$win2"; xdotool windowfocus --sync "$win2"; sleep 0.2
  for a in $answers; do xdotool type "$a"; xdotool key Return; done
  # Both drills end at the server's end time with their ending boxes.
  local boxes=0
  for i in $(seq 150); do
    for d in $(xdotool search --onlyvisible --name '^提示!$' 2>/dev/null); do
      xdotool windowraise "$d"; xdotool windowfocus --sync "$d"; sleep 0.2
      [ "$boxes" = 0 ] && shot k5-ended
      xdotool key Return
      boxes=$((boxes + 1))
      sleep 0.3
    done
    [ "$boxes" -ge 2 ] && break
    sleep 0.1
  done
  check "run k: both drills end at the competition's end" test "$boxes" = 2
  sleep 1
  app_pid=$pid1 win=$win1
  settle k6-next-round welcome
  local table="$work/ranking.csv"
  for i in $(seq 30); do
    "$NUMORA_ADMIN" competition ranking --id "$id" "$table" >/dev/null 2>&1 &&
      [ "$(psql -d "$PGDATABASE" -tAc "SELECT count(*) FROM numora.drills WHERE competition_id = '$id'")" = 2 ] && break
    sleep 0.2
  done
  cp "$table" "$art/competition-ranking.csv" 2>/dev/null
  py ranking "$table" 1,bob,3,3 2,ann,3,2
  check "run k: both drills are stored, marked with the competition" \
    test "$(psql -d "$PGDATABASE" -tAc "SELECT count(*) FROM numora.drills WHERE competition_id = '$id'")" = 2
  for pid in "$pid1" "$pid2"; do
    [ "$pid" = "$pid1" ] && win=$win1 || win=$win2
    app_pid=$pid
    xdotool windowraise "$win"; xdotool windowfocus --sync "$win"; sleep 0.2
    click $EXIT_BUTTON
    expect_exit k "the exit button after the competition"
  done
}

for run in ${NUMORA_E2E_RUNS:-a b c d e f g}; do
  echo "--- run $run"
  before=$failures
  if ! "run_$run"; then
    abort_run
    [ "$failures" -gt "$before" ] || fail "run $run stopped"
  fi
  [ "$failures" -gt "$before" ] && echo "(screenshots of run $run in $art)"
done

echo "--- $((SECONDS - started)) s"
if [ "$failures" -eq 0 ]; then
  echo "PASS: e2e (every check passed; screenshots in $art)"
  exit 0
fi
echo "FAIL: e2e ($failures failed checks; screenshots in $art)"
exit 1
