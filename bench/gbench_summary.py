#!/usr/bin/env python3
"""Prints one line per benchmark of a Google Benchmark JSON report (--benchmark_out):

    NAME: median 12.3 ms, worst 15.0 ms over 15 passes (processor time median 12.1 ms), 3 points

from the median and "max" aggregates that bench/gbench.h asks for."""
import json
import sys

KNOWN = {"name", "family_index", "per_family_instance_index", "run_name", "run_type",
         "repetitions", "threads", "aggregate_name", "aggregate_unit", "iterations",
         "real_time", "cpu_time", "time_unit", "repetition_index", "label",
         "error_occurred", "error_message"}


def figure(value, unit):
    return f"{value:.1f} {unit}" if value >= 10 or unit == "ms" else f"{value:.2f} {unit}"


def main(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    runs = {}
    for b in report["benchmarks"]:
        if b.get("error_occurred"):
            print(f"{b['run_name']}: failed: {b.get('error_message', '')}")
            continue
        if b.get("run_type") != "aggregate":
            continue
        runs.setdefault(b["run_name"], {})[b["aggregate_name"]] = b
    for name, aggregates in runs.items():
        median, worst = aggregates["median"], aggregates["max"]
        unit = median["time_unit"]
        line = (f"{name.split('/')[0].strip()}: median {figure(median['real_time'], unit)}, "
                f"worst {figure(worst['real_time'], unit)} over {median['repetitions']} passes "
                f"(processor time median {figure(median['cpu_time'], unit)})")
        for key, value in median.items():
            if key not in KNOWN and isinstance(value, (int, float)):
                line += f", {value:.0f} {key}"
        print(line)


if __name__ == "__main__":
    main(sys.argv[1])
