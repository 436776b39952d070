"""How many web processes the tabs of one site should get: ten tabs of the
2 MB page of browsing.py in Velnor with each cap given (through
VELNOR_PROCESSES_PER_SITE, which takes the place of the machine's rule),
against the bare program's ten tabs and one tab of the page alone in Velnor,
interleaved, medians over the rounds. Time is spawn to the tenth load, memory
the PSS of the tree 3 s after it.
"""

import os
import statistics
import time

import browsing
from benchlib import fmt_stats, load_average, memory_of, report_failures, say

CAPS = (4, 6, 8, 10)


def run(ws, build, rounds, caps=CAPS):
    velnor = [f"{build}/velnor", "--report-complete"]
    bare = [f"{build}/bench/bare_view"]
    tabs = [ws.url(f"large.html?tab={i}") for i in range(1, browsing.TABS + 1)]
    variants = [(f"velnor, {cap} per site", velnor + tabs, {"VELNOR_PROCESSES_PER_SITE": str(cap)}) for cap in caps]
    variants += [("velnor, as shipped", velnor + tabs, {}),
                 ("bare program", bare + tabs, {}),
                 ("velnor, one tab alone", velnor + [tabs[0]], {})]
    usable = len(os.sched_getaffinity(0))
    say(f"7. Web processes per site: {browsing.TABS} tabs of the 2 MB page, {rounds} rounds, interleaved, "
        f"on {usable} of {os.cpu_count()} processors")
    say(f"   (load average {load_average()})")
    times = {name: [] for name, *_ in variants}
    cpu = {name: [] for name, *_ in variants}
    pss = {name: [] for name, *_ in variants}
    web_processes = {}
    failures = []
    for round_no in range(rounds):
        order = variants if round_no % 2 == 0 else list(reversed(variants))
        for name, argv, extra in order:
            program = ws.start(argv, extra_env=extra)
            try:
                times[name].append(program.wait_complete())
                cpu[name].append(program.cpu_at_complete)
                time.sleep(browsing.SETTLE)
                tree = program.tree()
                pss_kb, _, unreadable = memory_of(list(tree))
                if unreadable:
                    raise RuntimeError("a process of the tree could not be measured")
                pss[name].append(pss_kb / 1024)
                web_processes[name] = sum(1 for stat in tree.values() if stat[4].startswith("WebKitWebProc"))
            except RuntimeError as e:
                failures.append(f"{name}: {e}\n{program.log_tail()}")
            finally:
                ws.finish(program)
    say(f"   (load average after: {load_average()})")
    alone = statistics.median(times["velnor, one tab alone"]) if times["velnor, one tab alone"] else None
    bare_time = statistics.median(times["bare program"]) if times["bare program"] else None
    bare_pss = statistics.median(pss["bare program"]) if pss["bare program"] else None
    for name, *_ in variants:
        if not times[name]:
            say(f"    {name:24s} no successful run")
            continue
        t, m = statistics.median(times[name]), statistics.median(pss[name])
        ratios = []
        if alone:
            ratios.append(f"time / one tab alone {t / alone:.2f}")
        if bare_time:
            ratios.append(f"time / bare {t / bare_time:.2f}")
        if bare_pss:
            ratios.append(f"memory / bare {m / bare_pss:.2f}")
        say(f"    {name:24s} time {fmt_stats(times[name], 's', 1, 2)}")
        say(f"    {'':24s} processor time until loaded {fmt_stats(cpu[name], 's', 1, 2)}")
        say(f"    {'':24s} PSS {fmt_stats(pss[name], 'MB', 1, 0)}   web processes {web_processes.get(name, '?')}")
        say(f"    {'':24s} {', '.join(ratios)}")
    report_failures(failures)
