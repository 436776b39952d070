"""Many tabs that need not all be alive: a session of 30 tabs reopened at
start, and 60 tabs of which all but 10 have been put to sleep. Each against
the bare program in the same run, interleaved, medians over the rounds.

Restoring: velnor starts with a session file as it writes one (30 tabs of the
2 MB page, the run before ended normally) and ReopenTabsAtStart set, so that
it reopens those tabs by itself; the time is spawn to COMPLETE (every tab that
has a page view has loaded: once only the front tab loads at a restore, that
is the front tab's load) and memory the PSS of the tree 3 s later. The bare
program loads the front tab's page alone.

Sleeping: 60 tabs of the small page, each on a site of its own (127.0.0.1 to
127.0.0.60), so that each has a web process of its own. Velnor lets a
background tab sleep after SLEEP_AFTER seconds and, with
VELNOR_REPORT_SLEEPING_TABS set, prints "ASLEEP n" each time one falls
asleep; the sample is taken once ASLEEP_WANTED sleep (or after
SLEEP_WAIT_LIMIT seconds, when it says so). The web processes left are
printed beside it: the engine keeps some processes of closed pages for
later pages of their sites, so they do not tell how many tabs sleep. The
bare program holds the same 60 tabs.
"""

import os
import statistics
import time

import browsing
from benchlib import fmt_stats, hive_dwords, load_average, memory_of, report_failures, say

VELNOR_KEY = "Software\\Velnor\\Browser"
SESSION_TABS = 30
SESSION_FRONT = 14  # a tab in the middle, so that tabs before and after it wait
RESTORE_TARGETS = {"time": 1.1, "memory": 1.2}
SLEEPING_TABS = 60
ASLEEP_WANTED = 50
SLEEP_AFTER = 3  # seconds
SLEEP_WAIT_LIMIT = 30.0
SLEEPING_TARGET = 0.35
LOAD_LIMIT = 240.0  # seconds for 60 tabs on two processors


def session_file(addresses, front, ended_normally=True):
    """A session as velnor's session keeper writes it."""
    lines = ["velnor-session 1", f"ended-normally {1 if ended_normally else 0}", f"front {front}"]
    for number, address in enumerate(addresses, 1):
        lines += [f"tab {address}", f"title Large page {number}"]
    return "\n".join(lines) + "\n"


def web_processes(tree):
    return sum(1 for stat in tree.values() if stat[4].startswith("WebKitWebProc"))


def pss_of(program):
    tree = program.tree()
    pss_kb, _, unreadable = memory_of(list(tree))
    if unreadable:
        raise RuntimeError("a process of the tree could not be measured")
    return pss_kb / 1024, web_processes(tree)


def ratio_line(name, mine, base, target, unit, digits=2):
    if not mine or not base:
        return f"    {name}: no successful run"
    ratio = statistics.median(mine) / statistics.median(base)
    mark = "met" if ratio <= target else "NOT MET"
    return (f"    {name}: velnor {statistics.median(mine):.{digits}f} {unit}, bare {statistics.median(base):.{digits}f} "
            f"{unit}, ratio {ratio:.2f} (target <= {target:.2f}: {mark})")


def restore(ws, build, rounds):
    tabs = [ws.url(f"large.html?restored={i}") for i in range(1, SESSION_TABS + 1)]
    front = tabs[SESSION_FRONT]
    hive = hive_dwords(VELNOR_KEY, {"ReopenTabsAtStart": 1})
    session = {"session": session_file(tabs, SESSION_FRONT)}
    variants = [("velnor", [f"{build}/velnor", "--report-complete"], hive, session),
                ("bare", [f"{build}/bench/bare_view", front], "", None)]
    say(f"8. Restoring a session: {SESSION_TABS} tabs of the 2 MB page reopened at start, tab {SESSION_FRONT + 1} "
        f"in front, against the bare program loading that tab; {rounds} rounds, interleaved, on "
        f"{len(os.sched_getaffinity(0))} of {os.cpu_count()} processors (load average {load_average()})")
    times = {name: [] for name, *_ in variants}
    cpu = {name: [] for name, *_ in variants}
    pss = {name: [] for name, *_ in variants}
    processes = {}
    failures = []
    for round_no in range(rounds):
        for name, argv, hive_text, files in variants if round_no % 2 == 0 else list(reversed(variants)):
            program = ws.start(argv, hive=hive_text, data_files=files)
            try:
                times[name].append(program.wait_complete(LOAD_LIMIT))
                cpu[name].append(program.cpu_at_complete)
                time.sleep(browsing.SETTLE)
                megabytes, processes[name] = pss_of(program)
                pss[name].append(megabytes)
            except RuntimeError as e:
                failures.append(f"{name}: {e}\n{program.log_tail()}")
            finally:
                ws.finish(program)
    for name, *_ in variants:
        say(f"    {name:6s} time to COMPLETE {fmt_stats(times[name], 's', 1, 2)}")
        say(f"    {'':6s} processor time {fmt_stats(cpu[name], 's', 1, 2)}")
        say(f"    {'':6s} PSS {fmt_stats(pss[name], 'MB', 1, 0)}   web processes (last round) "
            f"{processes.get(name, '?')}")
    say(ratio_line("time to the front tab's load", times["velnor"], times["bare"], RESTORE_TARGETS["time"], "s"))
    say(ratio_line("memory", pss["velnor"], pss["bare"], RESTORE_TARGETS["memory"], "MB", 0))
    report_failures(failures)


def wait_for_sleep(program, wanted, limit):
    """(seconds waited, tabs asleep, web processes left): waits until velnor
    says `wanted` tabs sleep, or `limit` seconds."""
    started = time.monotonic()
    while program.asleep < wanted and time.monotonic() - started < limit:
        time.sleep(0.1)
    return time.monotonic() - started, program.asleep, web_processes(program.tree())


def sleeping(ws, build, rounds):
    tabs = ws.site_urls("small.html", SLEEPING_TABS)
    hive = hive_dwords(VELNOR_KEY, {"SleepTabsAfterSeconds": SLEEP_AFTER})
    variants = [("velnor", [f"{build}/velnor", "--report-complete"] + tabs, hive),
                ("bare", [f"{build}/bench/bare_view"] + tabs, "")]
    say(f"9. Sleeping tabs: {SLEEPING_TABS} tabs of the small page, each on a site of its own; velnor lets a "
        f"background tab sleep after {SLEEP_AFTER} s and is sampled once it says {ASLEEP_WANTED} sleep")
    say(f"   (within {SLEEP_WAIT_LIMIT:.0f} s of the last load); the bare program 3 s after its last load; "
        f"{rounds} rounds, interleaved, on {len(os.sched_getaffinity(0))} of {os.cpu_count()} processors "
        f"(load average {load_average()})")
    pss = {name: [] for name, *_ in variants}
    load_times = {name: [] for name, *_ in variants}
    left = []
    asleep = []
    waited = []
    failures = []
    for round_no in range(rounds):
        for name, argv, hive_text in variants if round_no % 2 == 0 else list(reversed(variants)):
            program = ws.start(argv, hive=hive_text, extra_env={"VELNOR_REPORT_SLEEPING_TABS": "1"})
            try:
                load_times[name].append(program.wait_complete(LOAD_LIMIT))
                if name == "velnor":
                    seconds, sleeping_now, processes = wait_for_sleep(program, ASLEEP_WANTED, SLEEP_WAIT_LIMIT)
                    waited.append(seconds)
                    asleep.append(sleeping_now)
                    left.append(processes)
                time.sleep(browsing.SETTLE)
                megabytes, _ = pss_of(program)
                pss[name].append(megabytes)
            except RuntimeError as e:
                failures.append(f"{name}: {e}\n{program.log_tail()}")
            finally:
                ws.finish(program)
    for name, *_ in variants:
        say(f"    {name:6s} time to the last load {fmt_stats(load_times[name], 's', 1, 2)}")
        say(f"    {'':6s} PSS {fmt_stats(pss[name], 'MB', 1, 0)}")
    if asleep:
        note = "" if min(asleep) >= ASLEEP_WANTED else f" (NOT ALL ROUNDS got there within {SLEEP_WAIT_LIMIT:.0f} s)"
        say(f"    velnor: tabs asleep when sampled {' '.join(map(str, asleep))}, web processes left "
            f"{' '.join(map(str, left))}; waited {' '.join(f'{s:.1f}' for s in waited)} s after the last load{note}")
    say(ratio_line("memory, 60 tabs of which 50 asleep", pss["velnor"], pss["bare"], SLEEPING_TARGET, "MB", 0))
    report_failures(failures)
