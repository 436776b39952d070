#!/usr/bin/env python3
"""Where the start-up to the first load goes, in velnor and the bare program
(without and with the sandbox): when, from the program's own exec, the
network process, the sandbox's D-Bus proxy and the web process are started,
and when COMPLETE comes. The moments come from the kernel's exec and fork
events recorded by `perf` for the whole machine (nothing stops the programs,
unlike strace, which stops a program at every traced call and made every
step several times slower); each program's processes are told apart by
their parents. Interleaved starts, medians. Needs perf and root.

    scripts/with-xvfb bench/startup_profile.py build [--starts N]
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsing  # noqa: E402
from benchlib import Workspace, load_average, say  # noqa: E402

FORK = re.compile(r"^\s*(\d+)\s+([\d.]+):\s+sched:sched_process_fork: .*? pid=(\d+) child_comm=.*? child_pid=(\d+)")
EXEC = re.compile(r"^\s*(\d+)\s+([\d.]+):\s+sched:sched_process_exec: filename=(\S+) pid=(\d+)")
STEPS = (("network process started", "WebKitNetworkProcess"), ("D-Bus proxy started", "xdg-dbus-proxy"),
         ("web process started", "WebKitWebProcess"))


def starts(ws, build, count, marks_file):
    """Starts each program `count` times, interleaved; writes 'name pid COMPLETE-seconds-from-spawn'."""
    programs = [("velnor", [f"{build}/velnor", "--report-complete"]), ("bare", [f"{build}/bench/bare_view"]),
                ("bare, sandbox on", [f"{build}/bench/bare_view", "--sandbox"])]
    with open(marks_file, "w") as out:
        for start_no in range(count):
            for name, argv in programs if start_no % 2 == 0 else list(reversed(programs)):
                program = ws.start(argv + [ws.url(f"small.html?start={start_no}")],
                                   extra_env={"VELNOR_STARTUP_MARKS": "1"})
                try:
                    complete = program.wait_complete()
                    time.sleep(0.3)  # the marks after COMPLETE
                    with open(program.log_path, errors="replace") as log:
                        steps = [line.split()[3:5] for line in log if line.startswith("velnor: start-up mark ")]
                    out.write(f"{name}\t{program.proc.pid}\t{complete:.6f}\t"
                              + " ".join(f"{step}={at}" for step, at in steps) + "\n")
                except RuntimeError as e:
                    say(f"  {name}: {e}")
                finally:
                    ws.finish(program)
    return [name for name, _ in programs]


def read_events(perf, data):
    text = subprocess.run([perf, "script", "-i", data, "-F", "pid,time,event,trace"], capture_output=True,
                          text=True, check=True).stdout
    parent, execs = {}, {}
    for line in text.splitlines():
        match = FORK.match(line)
        if match:
            parent[int(match.group(4))] = int(match.group(3))
            continue
        match = EXEC.match(line)
        if match:
            execs.setdefault(int(match.group(4)), []).append((float(match.group(2)), os.path.basename(match.group(3))))
    return parent, execs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--starts", type=int, default=10)
    parser.add_argument("--marks", help=argparse.SUPPRESS)  # the run under perf: start the programs only
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if args.marks:
        ws = Workspace(browsing.pages())
        try:
            names = starts(ws, build, args.starts, args.marks)
        finally:
            ws.close()
        with open(args.marks + ".names", "w") as f:
            f.write("".join(name + "\n" for name in names))
        return
    perf = shutil.which("perf")
    if not perf:
        sys.exit("startup_profile: needs perf (linux-perf)")
    folder = tempfile.mkdtemp(prefix="velnor-startup-profile-")
    data, marks_file = os.path.join(folder, "perf.data"), os.path.join(folder, "marks")
    say(f"Start-up profile: {args.starts} starts each, on {len(os.sched_getaffinity(0))} of {os.cpu_count()} "
        f"processors (load average {load_average()})")
    # perf records while a second run of this script starts the programs,
    # and stops when it ends.
    subprocess.run([perf, "record", "-q", "-a", "-k", "CLOCK_MONOTONIC", "-e", "sched:sched_process_exec", "-e",
                    "sched:sched_process_fork", "-o", data, "--", sys.executable, os.path.abspath(__file__), build,
                    "--starts", str(args.starts), "--marks", marks_file], check=True)
    with open(marks_file + ".names") as f:
        names = f.read().split("\n")[:-1]
    try:
        parent, execs = read_events(perf, data)
        runs = {}
        with open(marks_file) as f:
            for line in f:
                name, pid, complete, steps = line.rstrip("\n").split("\t")
                runs[int(pid)] = (name, float(complete), [step.split("=") for step in steps.split()])
        below = {}  # program pid: [(time, executable)] of its tree
        for pid, events in execs.items():
            ancestor, hops = pid, 0
            while ancestor and ancestor not in runs and hops < 64:
                ancestor, hops = parent.get(ancestor), hops + 1
            if ancestor in runs:
                below.setdefault(ancestor, []).extend(events)
        marks = {name: {} for name in names}
        for pid, (name, complete, steps) in runs.items():
            events = sorted(below.get(pid, []))
            own = [t for t, exe in events if exe in ("velnor", "bare_view")]
            if not own:
                continue
            points = {}
            for label, exe in STEPS:
                first = next((t for t, seen in events if seen == exe), None)
                if first is not None:
                    points[label] = first - own[0]
            for step, at in steps:  # velnor's own marks, on the same clock
                points[f"velnor: {step}"] = float(at) - own[0]
            # COMPLETE is timed from the spawn: the exec comes a moment after it, the same for all.
            points["COMPLETE (from the spawn)"] = complete
            for label, value in points.items():
                marks[name].setdefault(label, []).append(value)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    labels = [label for label, _ in STEPS] + ["COMPLETE (from the spawn)"]
    labels += sorted({label for rows in marks.values() for label in rows if label.startswith("velnor: ")},
                     key=lambda label: statistics.median(marks["velnor"][label]))
    say(f"  {'median seconds from the exec':30s} " + " ".join(f"{name:>17s}" for name in names))
    for label in labels:
        cells = [f"{statistics.median(marks[name][label]):17.3f}" if marks[name].get(label) else f"{'-':>17s}"
                 for name in names]
        say(f"  {label:30s} {' '.join(cells)}")


if __name__ == "__main__":
    main()
