#!/usr/bin/env bash
# Installs what is missing, builds and runs every benchmark, then prints one table.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DNUMORA_BUILD_TESTS=OFF
bin="$root/build-bench"
runs="${NUMORA_BENCH_RUNS:-15}"

work="$(mktemp -d)"
display=":$(( 40 + RANDOM % 20 ))"
Xvfb "$display" -screen 0 1024x768x24 -noreset >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() { kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

cp -r "$bin/Train" "$work/app"

# Milliseconds from the start of a program to the X server mapping its first window with
# the given title (map_timer listens for MapNotify, so nothing polls beside the program).
time_to_window() {
  local title="$1"; shift
  "$bin/bench/map_timer" 1 "$title" "$@" | awk '/^median/ {print $2}'
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# The three programs take turns, so a passing load on the machine falls on each alike.
program=(); minimal=(); text=()
for _ in $(seq "$runs"); do
  program+=("$(time_to_window "Numora V1.0" "$work/app/Train")")
  minimal+=("$(time_to_window "Minimal Qt window" "$bin/bench/minimal_window")")
  text+=("$(time_to_window "Minimal Qt window" "$bin/bench/minimal_window" --text)")
done
program_ms=$(printf '%s\n' "${program[@]}" | median)
minimal_ms=$(printf '%s\n' "${minimal[@]}" | median)
text_ms=$(printf '%s\n' "${text[@]}" | median)
ratio=$(awk -v a="$program_ms" -v b="$minimal_ms" 'BEGIN { printf "%.2f", a / b }')
text_ratio=$(awk -v a="$program_ms" -v b="$text_ms" 'BEGIN { printf "%.2f", a / b }')

# Idle memory: the program at rest on its start screen.
"$work/app/Train" >/dev/null 2>&1 &
pid=$!
until xdotool search --onlyvisible --name "Numora V1.0" >/dev/null 2>&1; do sleep 0.01; done
sleep 2
rss_kib=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
kill "$pid"; wait "$pid" 2>/dev/null || true

QT_QPA_PLATFORM=offscreen
export QT_QPA_PLATFORM
# A micro-benchmark on Google Benchmark: its median and worst pass per benchmark, from its
# JSON report; what the program prints itself is left in $work/printed.
gbench() {  # gbench PROGRAM [ARGUMENTS...]
  "$@" --benchmark_out="$work/gbench.json" --benchmark_out_format=json >"$work/printed" 2>/dev/null
  python3 "$root/bench/gbench_summary.py" "$work/gbench.json"
}
bank="$(gbench "$bin/bench/bench_bank_load")
$(tail -n 2 "$work/printed")"
step="$(gbench "$bin/bench/bench_answer_step")
$(grep '^log-in' "$work/printed")"
editor=$("$bin/bench/bench_editor_open" 2>/dev/null | tail -n 3)
record=$(gbench "$bin/bench/bench_record_save")
review="$(gbench "$bin/bench/bench_review_set" "$bin/Train/data")
$(grep '^peak memory' "$work/printed")"
chart=$(gbench "$bin/bench/bench_record_chart" "$bin/Train/data" | paste -sd ";" | sed "s/;/; /")
memory=$("$bin/bench/bench_bank_memory" 2>/dev/null | tail -n 3)
# Starts its own PulseAudio server with a null sink and records its monitor.
latency=$("$bin/bench/bench_sound_latency" 2>/dev/null | tail -n 2)

printf '\n| benchmark | result |\n|---|---|\n'
printf '| start-up to first mapped window (median of %s) | Train %s ms; minimal Qt window %s ms (ratio %s); minimal window with one line of text %s ms (ratio %s) |\n' \
  "$runs" "$program_ms" "$minimal_ms" "$ratio" "$text_ms" "$text_ratio"
printf '| loading a 1,000,000-row bank | %s |\n' "$(echo "$bank" | tr '\n' ' ')"
printf '| one answer step over a 100,000-row bank | %s |\n' "$(echo "$step" | tr '\n' ' ')"
printf '| opening the editor on 100,000 rows | %s |\n' "$(echo "$editor" | tr '\n' ' ')"
printf '| saving a 10,000-line record | %s |\n' "$(echo "$record" | tr '\n' ' ')"
printf '| review set with the twelve shipped banks (1,000 records of 100 lines and its parts; a 256 KiB bank row; six 16 MiB records) | %s |\n' "$(echo "$review" | paste -sd ";" | sed "s/;/; /g")"
printf '| progress chart of a folder of 1,000 records (points read; read, shown and drawn) | %s |\n' "$chart"
printf '| peak memory of a 200 MB bank | %s |\n' "$(echo "$memory" | tr '\n' ' ')"
printf '| answer step to its sound at the sink (50 answers, PulseAudio null sink) | %s |\n' "$(echo "$latency" | tr '\n' ' ')"
printf '| idle memory of the program | %s MiB resident |\n' "$(awk -v k="$rss_kib" 'BEGIN { printf "%.1f", k / 1024 }')"
printf '\n(%s cores, %s)\n' "$(nproc)" "$(date -u +%Y-%m-%d)"

# The network edition: 40, 400 and 2,000 pupils submitting drills to a PostgreSQL server of
# its own, with a stock server's durable settings (nothing turned off to win) and room for
# every pupil's computer's connection. NUMORA_BENCH_PUPILS changes the list of sizes.
printf '\n## Network edition: submitting drills\n\n'
status=0
bash "$root/tests/server/pg_server.sh" run --durable --max-connections 2100 \
  "$bin/bench/bench_server_submit" --admin "$bin/admin/numora-admin" --sql-dir "$root/server/sql" \
  --pupils "${NUMORA_BENCH_PUPILS:-40,400,2000}" || status=$?
if [ "$status" = 77 ]; then
  echo "skipped: PostgreSQL 15 is not installed (scripts/install-deps.sh installs it)"
elif [ "$status" != 0 ]; then
  echo "FAILED: the submission benchmark ended with status $status"
  exit "$status"
fi

# A class competition: 1,000 pupils in one, then 5,000 in 100 classes' competitions at once,
# each answering every 1.5 s (on average) for 3 minutes, on a stock durable server again. A
# pool of 50 connections carries the pupils' batches (max_connections stays Debian's 100; the
# README says why). NUMORA_BENCH_COMPETITION_SECONDS shortens the competitions.
printf '\n## Network edition: a class competition\n\n'
status=0
bash "$root/tests/server/pg_server.sh" run --durable --max-connections 100 \
  "$bin/bench/bench_competition" --admin "$bin/admin/numora-admin" --sql-dir "$root/server/sql" \
  --run 1000:1 --run 5000:100 --seconds "${NUMORA_BENCH_COMPETITION_SECONDS:-180}" || status=$?
if [ "$status" = 77 ]; then
  echo "skipped: PostgreSQL 15 is not installed (scripts/install-deps.sh installs it)"
elif [ "$status" != 0 ]; then
  echo "FAILED: the competition benchmark ended with status $status"
  exit "$status"
fi
