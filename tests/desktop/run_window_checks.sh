#!/usr/bin/env bash
# The real program's windows under Xvfb, once without and once with a window manager
# (openbox): the window class that window managers and desktop files match, and where the
# input box, the message dialog and the open dialog open while the main window stands away
# from the screen's centre. Usage: run_window_checks.sh TRAIN
set -uo pipefail
train=$1
for tool in Xvfb xdotool xprop xwininfo xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
# A display no other X server holds: another test's server may still be running or closing.
xvfb_pid=
for _ in $(seq 20); do
  n=$((60 + RANDOM % 30))
  [ -e "/tmp/.X$n-lock" ] && continue
  display=":$n"
  Xvfb "$display" -screen 0 1280x1024x24 -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break 2; sleep 0.05; done
  kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=
done
[ -n "$xvfb_pid" ] || { echo "FAIL: no X server could be started"; exit 1; }
app_pid=
wm_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display"
# The real X platform, whatever the test command set for the offscreen window tests.
export QT_QPA_PLATFORM=xcb
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
cp -r "$(dirname "$train")" "$work/app"

failures=0
check() {  # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}

# Prints "x y width height" of a window's frame: its own place and size widened by the
# frame extents the window manager announces (none without a window manager). xwininfo
# gives the true place of a framed window; xdotool counts the frame's offset twice.
frame_of() {
  local info x y w h l=0 r=0 t=0 b=0 extents
  info=$(xwininfo -id "$1" 2>/dev/null) || { echo "0 0 0 0"; return; }
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  if [ -n "$extents" ]; then IFS=, read -r l r t b <<<"$extents"; fi
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

centred_over() {  # centred_over DIALOG-FRAME MAIN-FRAME: centres within 2 pixels
  local dx dy dw dh mx my mw mh
  read -r dx dy dw dh <<<"$1"
  read -r mx my mw mh <<<"$2"
  local ex=$((2 * dx + dw - 2 * mx - mw)) ey=$((2 * dy + dh - 2 * my - mh))
  echo "   dialog frame $1, main window $2"
  [ "${ex#-}" -le 4 ] && [ "${ey#-}" -le 4 ]
}

# check_dialog LABEL X Y TITLE: clicks the main window at X,Y and checks the dialog that opens.
check_dialog() {
  local label=$1 x=$2 y=$3 title=$4 dialog frame
  xdotool mousemove --window "$win" "$x" "$y" click 1
  dialog=$(timeout 8 xdotool search --sync --onlyvisible --name "$title" 2>/dev/null | head -n 1)
  if [ -z "$dialog" ]; then check "$label: the dialog \"$title\" opens" false; return; fi
  sleep 0.5  # the window manager frames it and Qt settles its place
  frame=$(frame_of "$dialog")
  check "$label: \"$title\" opens centred over the main window" centred_over "$frame" "$(frame_of "$win")"
  xdotool key Escape
  for _ in $(seq 50); do xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 || return; sleep 0.1; done
  check "$label: \"$title\" closes on Escape" false
}

run() {  # run LABEL [WINDOW-MANAGER]
  local label=$1 wm=${2:-}
  if [ -n "$wm" ]; then
    if ! command -v "$wm" >/dev/null; then echo "skipped: $wm is not installed"; return; fi
    "$wm" >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
  fi
  "$work/app/Train" >/dev/null 2>&1 &
  app_pid=$!
  win=$(timeout 20 xdotool search --sync --onlyvisible --name "^Numora V1.0" 2>/dev/null | head -n 1)
  if [ -z "$win" ]; then
    # Say what stood in the way: the program, the window manager, the window unmapped.
    echo "   no visible main window after 20 s: program $(ps -o stat= -p "$app_pid" 2>/dev/null || echo gone)," \
      "window manager $( [ -n "$wm" ] && (ps -o stat= -p "$wm_pid" 2>/dev/null || echo gone) || echo none)," \
      "windows so named: $(xdotool search --name "^Numora V1.0" 2>/dev/null | tr '\n' ' ')"
    win=$(timeout 20 xdotool search --sync --onlyvisible --name "^Numora V1.0" 2>/dev/null | head -n 1)
  fi
  if [ -z "$win" ]; then check "$label: the main window shows" false; return; fi
  check "$label: window class numora, Numora" \
    test "$(xprop -id "$win" WM_CLASS)" = 'WM_CLASS(STRING) = "numora", "Numora"'
  check "$label: the title the user sees is unchanged" \
    test "$(xprop -id "$win" _NET_WM_NAME)" = '_NET_WM_NAME(UTF8_STRING) = "Numora V1.0 －单机版"'
  # Away from the screen's centre, where a dialog without an owner would go.
  xdotool windowmove --sync "$win" 90 70
  sleep 0.3
  check_dialog "$label" 623 230 '^请输入$'  # the custom-amount button: the input box
  check_dialog "$label" 513 287 '^Error$'   # log-in with nothing chosen: a message dialog
  check_dialog "$label" 601 287 '^Open$'    # the viewer button: the open dialog
  kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; wm_pid=; fi
}

run "no window manager"
run "openbox" openbox
echo "$failures failed"
[ "$failures" -eq 0 ]
