#!/usr/bin/env python3
"""Where the start-up to the first load goes, in velnor and the bare program:
the moments, from the spawn, at which the network process, the sandbox and
the web process are started (strace, execve only, filtered in the kernel so
that the rest runs at full speed), the page's request reaches the loopback
server, and COMPLETE comes. Interleaved starts, medians.

    scripts/with-xvfb bench/startup_profile.py build [--starts N]
"""

import argparse
import os
import re
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsing  # noqa: E402
from benchlib import Workspace, load_average, say  # noqa: E402

EXEC = re.compile(r'^(\d+)\s+(\d+\.\d+) execve\("([^"]+)"')


def execs(trace_file):
    """{program name: [seconds since the epoch of each execve of it]}."""
    seen = {}
    with open(trace_file) as f:
        for line in f:
            match = EXEC.match(line)
            if match:
                seen.setdefault(os.path.basename(match.group(3)), []).append(float(match.group(2)))
    return seen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--starts", type=int, default=10)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    strace = shutil.which("strace")
    if not strace:
        sys.exit("startup_profile: needs strace")
    ws = Workspace(browsing.pages())
    arrivals = []
    original = ws.handler.do_GET

    def noted_get(handler):
        arrivals.append((time.time(), handler.path))
        return original(handler)

    ws.handler.do_GET = noted_get
    programs = [("velnor", [f"{build}/velnor", "--report-complete"]), ("bare", [f"{build}/bench/bare_view"]),
                ("sandboxed", [f"{build}/bench/bare_view", "--sandbox"])]
    marks = {name: {} for name, _ in programs}
    say(f"Start-up profile: {args.starts} starts each, on {len(os.sched_getaffinity(0))} of {os.cpu_count()} "
        f"processors (load average {load_average()})")
    try:
        for start_no in range(args.starts):
            for name, argv in programs if start_no % 2 == 0 else list(reversed(programs)):
                page = ws.url(f"small.html?start={name}{start_no}")
                trace = os.path.join(ws.root, f"trace-{name}-{start_no}")
                spawned = time.time()
                program = ws.start([strace, "-f", "--seccomp-bpf", "-ttt", "-e", "trace=execve", "-o", trace]
                                   + argv + [page])
                try:
                    complete = program.wait_complete()
                    started = execs(trace)
                    request = next((t for t, path in arrivals if path.endswith(f"start={name}{start_no}")), None)
                    points = {"spawn to COMPLETE": complete}
                    for label, exe, nth in (("network process started", "WebKitNetworkProcess", 0),
                                            ("D-Bus proxy started", "xdg-dbus-proxy", 0),
                                            ("last bwrap started", "bwrap", -1),
                                            ("web process started", "WebKitWebProcess", 0)):
                        if exe in started:
                            points[label] = started[exe][nth] - spawned
                    if request:
                        points["page requested"] = request - spawned
                    for label, value in points.items():
                        marks[name].setdefault(label, []).append(value)
                except RuntimeError as e:
                    say(f"  {name}: {e}")
                finally:
                    ws.finish(program)
    finally:
        ws.close()
    labels = ["network process started", "D-Bus proxy started", "last bwrap started", "web process started",
              "page requested", "spawn to COMPLETE"]
    say(f"  {'median seconds from the spawn':32s} {'velnor':>9s} {'bare':>9s} {'bare, sandbox on':>9s}")
    for label in labels:
        cells = []
        for name, _ in programs:
            values = marks[name].get(label)
            cells.append(f"{statistics.median(values):9.3f}" if values else f"{'-':>9s}")
        say(f"  {label:32s} {' '.join(cells)}")
    say("  (under strace every execve stops the program for a moment; compare the columns, not the totals)")


if __name__ == "__main__":
    main()
