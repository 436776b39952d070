"""The browsing benchmark: start-up, memory, many tabs and idle, each figure a
ratio to the bare program in the same run.

Velnor and bare_view run interleaved, with fresh profiles, against the same two
pages of the loopback server:
  - one small page (1 KB) given on the command line: the time from spawn to its
    load (five starts of each program per round), and the PSS of the process
    tree 3 s after the first of them;
  - ten tabs of one large page (about 2 MB: 150 text sections, a table, 40
    images, a little script at DOMContentLoaded) given on the command line: the
    time to the tenth load, the PSS of the tree 3 s later, and the processor
    time the tree uses in the 10 s after that.
Velnor runs with no home page set, as a user's first start does.
"""

import glob
import os
import random
import statistics
import struct
import time
import zlib

from benchlib import describe_processes, fmt_stats, load_average, memory_of, processor_time_over, report_failures, say

SETTLE = 3.0  # seconds between the last load and the memory sample
# Start-up varies by 10 to 20 % from one start to the next on a shared
# machine: each round starts each program this many times with the small
# page (the first of them also gives the memory figure), interleaved.
STARTS_PER_ROUND = 5
IDLE_WINDOW = 10.0  # seconds of the idle measurement, right after the memory sample
TABS = 10
IMAGES = 40
SECTIONS = 150

# Velnor's ten tabs against one such tab alone in Velnor: how near ten tabs
# come to loading side by side.
ALONE_TARGET = 1.25
# Ratios to the bare program that Velnor must stay within.
TARGETS = {
    "start-up to first load": 0.95,
    "1 tab memory": 0.95,
    "10 tabs: time to the 10th load": 0.60,
    "10 tabs memory": 0.75,
    "idle after 10 tabs": 1.5,
}

WORDS = ("browser page engine window tab history favorite address memory process render layout "
         "paint network cache script style table image section paragraph text 浏览器 网页 收藏夹 "
         "历史记录 地址 标签页 内存 进程").split()


def png(width, height, rgb):
    """A plain one-colour PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def small_page():
    body = "".join(f"<p>Paragraph {i}: a short line of text on a small local page.</p>\n" for i in range(16))
    page = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Small page</title></head>\n"
            f"<body><h1>Small page</h1>\n{body}</body></html>\n")
    return page.encode()


def large_page():
    rng = random.Random(20261216)
    parts = ["<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Large page</title>\n",
             "<style>section{margin:1em 0} td{border:1px solid #ccc;padding:2px} img{margin:2px}</style>\n",
             "<script>document.addEventListener('DOMContentLoaded', () => {\n"
             "  const n = document.querySelectorAll('section').length;\n"
             "  document.getElementById('summary').textContent = n + ' sections';\n"
             "});</script></head>\n<body><h1>Large page</h1><p id=\"summary\"></p>\n"]
    for i in range(IMAGES):
        parts.append(f"<img src=\"img{i}.png\" width=\"64\" height=\"64\" alt=\"image {i}\">")
    parts.append("\n<table>\n")
    for row in range(400):
        cells = "".join(f"<td>{rng.choice(WORDS)} {row * 6 + col}</td>" for col in range(6))
        parts.append(f"<tr>{cells}</tr>\n")
    parts.append("</table>\n")
    for s in range(SECTIONS):
        parts.append(f"<section><h2>Section {s}</h2>\n")
        for _ in range(10):
            parts.append("<p>" + " ".join(rng.choice(WORDS) for _ in range(180)) + "</p>\n")
        parts.append("</section>\n")
    parts.append("</body></html>\n")
    return "".join(parts).encode()


def pages():
    """The files this benchmark serves: {name: bytes}."""
    files = {"small.html": small_page(), "large.html": large_page()}
    for i in range(IMAGES):
        files[f"img{i}.png"] = png(64, 64, (40 + i * 5, 120, 200 - i * 4))
    return files


def available_mib():
    """MemAvailable of /proc/meminfo in MiB, or None."""
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1]) // 1024
    return None


def web_processes_per_site():
    """The browser's WebProcessesPerSite on this machine, as it is now: one per
    processor up to four, six with eight processors and 4 GiB free, at most
    one per 512 MiB free."""
    processors = max(1, len(os.sched_getaffinity(0)))
    free = available_mib()
    room = processors >= 8 and free is not None and free >= 4096
    processes = min(processors, 6 if room else 4)
    return processes if free is None else max(1, min(processes, free // 512))


def velnor_layout():
    """bare_view's options for Velnor's layout of same-site tabs on this machine:
    its sandbox, its web processes per site (see web_processes_per_site), and
    no GL where there is no graphics processor. The processor quota of a
    control group is not looked at here."""
    options = ["--sandbox", "--share-processes", str(web_processes_per_site())]
    if not glob.glob("/dev/dri/renderD*"):
        options.append("--paint-without-gl")
    return options


def run(ws, build, rounds):
    velnor = f"{build}/velnor"
    bare = f"{build}/bench/bare_view"
    small = ws.url("small.html")
    tabs = [ws.url(f"large.html?tab={i}") for i in range(1, TABS + 1)]
    programs = [("velnor", [velnor, "--report-complete"]), ("bare", [bare])]
    # For reference only: the bare program with its web processes in the
    # sandbox, as Velnor runs them (one tab).
    reference = ("bare, sandbox on", [bare, "--sandbox"])
    reference_figures = {"start-up to first load": [], "1 tab memory": []}
    # Also for reference only: the ten tabs in the bare program laid out as
    # Velnor lays them out (see velnor_layout), which tells how much of the
    # ten-tab figures is that layout and how much Velnor's own work.
    layout = ("bare, Velnor's layout", [bare] + velnor_layout())
    layout_figures = {"10 tabs: time to the 10th load": [], "10 tabs memory": [], "idle after 10 tabs": []}
    # Every reading by round, for the ratio within each round as well: there
    # both programs ran within about a minute of each other, so a slow spell
    # of the machine moves both of them.
    by_round = {name: {key: {} for key in TARGETS} for name, _ in programs}
    shapes = {}
    idle_shapes = {}  # name: [(process, milliseconds of processor time)] in the idle window, last round
    failures = []
    alone = []  # velnor, one tab of the large page alone: seconds to its load
    size = len(ws.read("large.html")) / 1e6
    say(f"1. Browsing: Velnor against the bare program, {rounds} rounds, interleaved, one warm-up round first")
    say(f"   small page {len(ws.read('small.html'))} bytes; {TABS} tabs of a {size:.1f} MB page; "
        f"memory {SETTLE:.0f} s after the last load, idle over the {IDLE_WINDOW:.0f} s after that")
    say(f"   (load average {load_average()})")

    def record(name, key, round_no, value):
        by_round[name][key].setdefault(round_no, []).append(value)

    for round_no in range(rounds + 1):
        counted = round_no > 0
        order = programs if round_no % 2 == 0 else list(reversed(programs))
        for name, argv in order + [reference, layout]:
            for kind, addresses in (("1 tab", [small]), ("10 tabs", tabs), ("1 large tab", tabs[:1])):
                if (name == reference[0] and kind != "1 tab") or (name == layout[0] and kind != "10 tabs"):
                    continue
                if kind == "1 large tab":
                    # The limit of loading side by side: one such tab alone, velnor only.
                    if name == "velnor":
                        program = ws.start(argv + addresses)
                        try:
                            seconds = program.wait_complete()
                            if counted:
                                alone.append(seconds)
                        except RuntimeError as e:
                            failures.append(f"{name}, {kind}: {e}\n{program.log_tail()}")
                        finally:
                            ws.finish(program)
                    continue
                program = ws.start(argv + addresses)
                try:
                    seconds = program.wait_complete()
                    time.sleep(SETTLE)
                    tree = program.tree()
                    per_process = {pid: memory_of([pid]) for pid in tree}
                    if any(m[2] for m in per_process.values()):
                        raise RuntimeError("a process of the tree could not be measured")
                    pss_mb = sum(m[0] for m in per_process.values()) / 1024
                    if kind == "10 tabs":
                        idle_by_process, after_tree, gone = processor_time_over(program, IDLE_WINDOW)
                        if gone:
                            raise RuntimeError(f"{len(gone)} process(es) ended during the idle window")
                    if not counted:
                        continue
                    shapes[(name, kind)] = [(tree[pid][4], per_process[pid][0] / 1024)
                                            for pid in sorted(tree, key=lambda p: tree[p][2])]
                    if name == reference[0]:
                        reference_figures["start-up to first load"].append(seconds)
                        reference_figures["1 tab memory"].append(pss_mb)
                    elif name == layout[0]:
                        layout_figures["10 tabs: time to the 10th load"].append(seconds)
                        layout_figures["10 tabs memory"].append(pss_mb)
                        layout_figures["idle after 10 tabs"].append(sum(idle_by_process.values()))
                    elif kind == "1 tab":
                        record(name, "start-up to first load", round_no, seconds)
                        record(name, "1 tab memory", round_no, pss_mb)
                    else:
                        record(name, "10 tabs: time to the 10th load", round_no, seconds)
                        record(name, "10 tabs memory", round_no, pss_mb)
                        record(name, "idle after 10 tabs", round_no, sum(idle_by_process.values()))
                    if kind == "10 tabs":
                        idle_shapes[name] = [(after_tree[pid][4], idle_by_process[pid] * 1000)
                                             for pid in sorted(after_tree, key=lambda p: after_tree[p][2])]
                except RuntimeError as e:
                    failures.append(f"{name}, {kind}: {e}\n{program.log_tail()}")
                finally:
                    ws.finish(program)
        # The further starts of the round: time to the first load only.
        for start_no in range(STARTS_PER_ROUND - 1):
            for name, argv in order if start_no % 2 else list(reversed(order)):
                program = ws.start(argv + [small])
                try:
                    seconds = program.wait_complete()
                    if counted:
                        record(name, "start-up to first load", round_no, seconds)
                except RuntimeError as e:
                    failures.append(f"{name}, start-up: {e}\n{program.log_tail()}")
                finally:
                    ws.finish(program)
    say(f"   (load average after: {load_average()})")
    figures = {name: {key: [value for r in sorted(rounds_of) for value in rounds_of[r]]
                      for key, rounds_of in keys.items()} for name, keys in by_round.items()}
    units = {"start-up to first load": "s", "1 tab memory": "MB", "10 tabs: time to the 10th load": "s",
             "10 tabs memory": "MB", "idle after 10 tabs": "s"}
    say(f"   {'':32s} {'velnor (median)':>16s} {'bare (median)':>16s} {'ratio':>7s} {'target':>7s}")
    table = []
    for key, target in TARGETS.items():
        mine, base = figures["velnor"][key], figures["bare"][key]
        if not mine or not base:
            say(f"   {key:32s} no successful run")
            continue
        ratio = statistics.median(mine) / statistics.median(base) if statistics.median(base) else float("inf")
        table.append((key, ratio, target))
        mark = "met" if ratio <= target else "NOT MET"
        digits = 3 if key == "idle after 10 tabs" else 2  # an idle browser runs for milliseconds
        say(f"   {key:32s} {statistics.median(mine):13.{digits}f} {units[key]:2s} "
            f"{statistics.median(base):13.{digits}f} {units[key]:2s} {ratio:7.2f} {target:7.2f}  {mark}")
    for key, values in reference_figures.items():
        if values and figures["velnor"][key]:
            ratio = statistics.median(figures["velnor"][key]) / statistics.median(values)
            say(f"   for reference: {key}, bare with the sandbox on {statistics.median(values):.2f} {units[key]}, "
                f"velnor / that {ratio:.2f}")
    for key, values in layout_figures.items():
        if values and figures["velnor"][key] and figures["bare"][key]:
            that, bare_median = statistics.median(values), statistics.median(figures["bare"][key])
            digits = 3 if key == "idle after 10 tabs" else 2
            ratios = (f"that / bare {that / bare_median:.2f}, velnor / that "
                      f"{statistics.median(figures['velnor'][key]) / that:.2f}" if that and bare_median else "")
            say(f"   for reference: {key}, bare in Velnor's layout ({' '.join(layout[1][1:])}) "
                f"{that:.{digits}f} {units[key]}: {ratios}")
    if alone and figures["velnor"]["10 tabs: time to the 10th load"]:
        ten = statistics.median(figures["velnor"]["10 tabs: time to the 10th load"])
        one = statistics.median(alone)
        usable = len(os.sched_getaffinity(0))
        # The target holds where the ten can load side by side: on all of a machine's many processors.
        if usable == os.cpu_count() and usable >= TABS:
            mark = f"target <= {ALONE_TARGET:.2f}: {'met' if ten / one <= ALONE_TARGET else 'NOT MET'}"
        else:
            mark = f"on {usable} processors, for reference; the target of {ALONE_TARGET:.2f} is for many"
        say(f"   velnor, one tab of the large page alone {fmt_stats(alone, 's', 1, 2)}; ten tabs / that "
            f"{ten / one:.2f} ({mark})")
    say("   ratio within each round (median of the round's runs), and their median:")
    for key in TARGETS:
        mine, base = by_round["velnor"][key], by_round["bare"][key]
        ratios = [statistics.median(mine[r]) / statistics.median(base[r])
                  for r in sorted(mine) if r in base and statistics.median(base[r])]
        if ratios:
            say(f"     {key:32s} {' '.join(f'{r:.2f}' for r in ratios)}   median {statistics.median(ratios):.2f}")
    say("   every run:")
    for name, _ in programs:
        for key in TARGETS:
            digits = 3 if key == "idle after 10 tabs" else 2
            say(f"     {name:6s} {key:32s} {fmt_stats(figures[name][key], units[key], 1, digits)}")
    say("   PSS by process (last round, in order of start):")
    for (name, kind), shape in sorted(shapes.items()):
        say(f"     {name:6s} {kind:8s} {describe_processes(shape, ' MB', 1)}")
    say("   processor time by process in the idle window (last round, in order of start):")
    for name, shape in sorted(idle_shapes.items()):
        say(f"     {name:6s} {describe_processes(shape, ' ms', 1)}")
    report_failures(failures)
    return table
