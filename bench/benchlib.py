"""What the benchmarks share: the process tree of a started program, its
memory and processor time, a loopback page server with fresh profiles, and
the formatting of the tables."""

import argparse
import ctypes
import http.server
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
COMPLETE_LIMIT = 60.0  # seconds a program may take to report COMPLETE before the run counts as failed

HIVE_HEADER = "Windows Registry Editor Version 5.00\n\n"
HIVE = HIVE_HEADER + (
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main]\n"
    '"Start Page"="{url}"\n'
)


def hive_dwords(key, values):
    """A key of velnor's user.reg with DWORD values: {name: number}."""
    lines = [f"[HKEY_CURRENT_USER\\{key}]"] + [f'"{name}"=dword:{value:08x}' for name, value in values.items()]
    return "\n".join(lines) + "\n"


def write_private(path, text):
    """A new file only its owner may read, as velnor's profile must be."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(text)



# ---------------------------------------------------------------- /proc helpers


def read_stat(pid):
    """(ppid, utime+stime ticks, start time, state, comm) of a process, or None."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            data = f.read().decode("utf-8", "replace")
    except OSError:
        return None
    # The name is in parentheses and may itself hold spaces and parentheses.
    open_at, close_at = data.find("("), data.rfind(")")
    comm = data[open_at + 1 : close_at]
    fields = data[close_at + 2 :].split()
    # fields[0] is field 3 of proc(5): state; ppid is 4, utime 14, stime 15, starttime 22.
    return int(fields[1]), int(fields[11]) + int(fields[12]), int(fields[19]), fields[0], comm


def all_processes():
    table = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            stat = read_stat(int(name))
            if stat:
                table[int(name)] = stat
    return table


def process_tree(root):
    """{pid: (ppid, cpu ticks, start time, state, comm)} of root and all its descendants."""
    table = all_processes()
    if root not in table:
        return {}
    children = {}
    for pid, stat in table.items():
        children.setdefault(stat[0], []).append(pid)
    tree, todo = {}, [root]
    while todo:
        pid = todo.pop()
        if pid in tree or pid not in table:
            continue
        tree[pid] = table[pid]
        todo.extend(children.get(pid, []))
    return tree


def thread_run_times(pid):
    """{thread id: nanoseconds it has run} of every live thread of pid. Finer
    than the clock ticks of /proc/PID/stat, whose 10 ms steps are the whole
    of an idle browser's processor time."""
    times = {}
    try:
        threads = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return times
    for tid in threads:
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                times[int(tid)] = int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return times


def processor_time_over(program, seconds, period=0.25):
    """({pid: seconds of processor time}, tree at the end): what each process of
    the program's tree used over the next `seconds`, from each thread's run
    time in nanoseconds. The threads are read every `period` s, so a thread
    that ends in the window counts up to its last reading: a process's clock
    ticks would count it fully, but only in steps of 10 ms, as much as a whole
    idle process uses. A thread first seen in the window started in it."""
    start_tree = program.tree()
    first = {pid: thread_run_times(pid) for pid in start_tree}
    last = {pid: dict(threads) for pid, threads in first.items()}
    end = time.monotonic() + seconds
    while True:
        time.sleep(max(0.0, min(period, end - time.monotonic())))
        tree = program.tree()
        for pid in tree:
            last.setdefault(pid, {}).update(thread_run_times(pid))
        if time.monotonic() >= end:
            break
    used = {pid: sum(ns - first.get(pid, {}).get(tid, 0) for tid, ns in threads.items()) / 1e9
            for pid, threads in last.items() if pid in tree}
    gone = [pid for pid in start_tree if pid not in tree]
    return used, tree, gone


def memory_of(pids):
    """(PSS kB, USS kB, processes that could not be read) summed over pids."""
    pss = uss = unreadable = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                fields = {}
                for line in f:
                    parts = line.split()
                    if len(parts) >= 2 and parts[0].endswith(":"):
                        fields[parts[0][:-1]] = int(parts[1])
        except (OSError, ValueError):
            unreadable += 1
            continue
        if "Pss" not in fields:
            unreadable += 1
            continue
        pss += fields["Pss"]
        uss += fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0)
    return pss, uss, unreadable


PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")
PRESENT_BIT = bytes(b & 0x80 for b in range(256))  # keeps the top bit of a byte
PFN_MASK = (1 << 55) - 1


def resident_ranges(pid):
    """Address ranges of a process's mappings that have resident pages."""
    ranges, current = [], None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split(None, 1)[0]
            if "-" in head and not head.endswith(":"):
                start, end = head.split("-")
                current = (int(start, 16), int(end, 16))
            elif head == "Rss:" and current and int(line.split()[1]) > 0:
                ranges.append(current)
    return ranges


def physical_pages(pid):
    """Physical page numbers of every resident page of a process (needs root)."""
    pages = []
    with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        for start, end in resident_ranges(pid):
            first, count = start // PAGE_SIZE, (end - start) // PAGE_SIZE
            pagemap.seek(first * 8)
            while count > 0:
                n = min(count, 1 << 16)
                data = pagemap.read(n * 8)
                count -= n
                if len(data) < n * 8:
                    break
                # Bit 63 (the top bit of each entry's last byte) says the page is present.
                flags = data[7::8].translate(PRESENT_BIT)
                at = flags.find(b"\x80")
                while at >= 0:
                    pages.append(int.from_bytes(data[at * 8 : at * 8 + 8], "little") & PFN_MASK)
                    at = flags.find(b"\x80", at + 1)
    return pages


def distinct_memory_of(pids):
    """kB of distinct physical pages mapped by the processes: what the tree would take
    if nothing else ran, every page shared inside it counted once. None without root."""
    seen = set()
    try:
        for pid in pids:
            seen.update(physical_pages(pid))
    except OSError:
        return None
    if not seen or seen == {0}:  # page numbers read as 0 without CAP_SYS_ADMIN
        return None
    return len(seen) * PAGE_SIZE // 1024


def x_server_pid():
    """The Xvfb process that serves our DISPLAY, when there is one (read only)."""
    display = os.environ.get("DISPLAY", "")
    if not display.startswith(":"):
        return None
    number = display[1:].split(".")[0]
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if argv and os.path.basename(argv[0]) == b"Xvfb" and len(argv) > 1 and argv[1] == f":{number}".encode():
            return int(name)
    return None


def become_subreaper():
    """Descendants whose parent ends are handed to this process instead of init, so
    every process a benchmark started stays ours to stop and to reap."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
    except (OSError, AttributeError):
        pass


def sweep_descendants():
    """Stops whatever is still running below this process (between benchmarks
    nothing should be) and reaps it."""
    for _ in range(2):
        strays = [pid for pid in process_tree(os.getpid()) if pid != os.getpid()]
        for pid in strays:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if strays:
            time.sleep(0.2)
        reap_orphans()


def reap_orphans():
    """Collects the exit status of every ended descendant handed to us."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


# ------------------------------------------------------------------- processes


class Program:
    """One started program: its own process group, stdout watched for COMPLETE."""

    def __init__(self, argv, env, log_path):
        self.argv = argv
        self.log_path = log_path
        self.complete = threading.Event()
        self.complete_at = None
        self.cpu_at_complete = None
        self.cpu_by_process = []
        self.asleep = 0  # the last "ASLEEP n" velnor printed (VELNOR_REPORT_SLEEPING_TABS)
        self.home = None  # the folder of its XDG folders and HOME
        self.known = {}  # pid -> start time of every process seen in its tree
        self.lock = threading.Lock()  # guards known (the reader thread adds to it too)
        with open(log_path, "wb") as log:
            self.started_at = time.monotonic()
            self.proc = subprocess.Popen(
                argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=log, start_new_session=True
            )
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        # Keeps reading to the end, so the program never blocks on a full pipe.
        for line in self.proc.stdout:
            if line.startswith(b"ASLEEP "):
                self.asleep = int(line.split()[1])
            if line.strip() == b"COMPLETE" and not self.complete.is_set():
                self.complete_at = time.monotonic()
                # The processor time the whole tree has used to get here.
                tree = self.tree()
                self.cpu_at_complete = sum(stat[1] for stat in tree.values()) / CLOCK_TICKS
                self.cpu_by_process = [(tree[pid][4], tree[pid][1] / CLOCK_TICKS)
                                       for pid in sorted(tree, key=lambda p: tree[p][2])]
                self.complete.set()

    def wait_complete(self, limit=COMPLETE_LIMIT):
        """Seconds from spawn to COMPLETE; raises when it does not come."""
        deadline = time.monotonic() + limit
        while not self.complete.wait(0.05):
            if self.proc.poll() is not None:
                raise RuntimeError(f"{self.argv[0]} ended with status {self.proc.returncode} before COMPLETE")
            if time.monotonic() > deadline:
                raise RuntimeError(f"{self.argv[0]} did not report COMPLETE within {limit:.0f} s")
        return self.complete_at - self.started_at

    def tree(self):
        tree = process_tree(self.proc.pid)
        with self.lock:
            for pid, stat in tree.items():
                self.known[pid] = stat[2]
        return tree

    def log_tail(self, lines=8):
        try:
            with open(self.log_path, "rb") as f:
                text = f.read().decode("utf-8", "replace").splitlines()
        except OSError:
            return ""
        return "\n".join("      | " + line for line in text[-lines:])

    def stop(self):
        """Ends the program and every process it started; waits until they are gone."""
        if self.proc.poll() is None:
            self.tree()
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.proc.wait(timeout=3)
        except subprocess.TimeoutExpired:
            pass
        # Helpers notice their parent going and leave on their own; give them a moment.
        deadline = time.monotonic() + 3
        while self._stragglers() and time.monotonic() < deadline:
            time.sleep(0.05)
        for pid in self._stragglers():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            self.proc.wait(timeout=3)
        except subprocess.TimeoutExpired:
            pass
        self.reader.join(timeout=2)
        if self.proc.stdout:
            self.proc.stdout.close()
        reap_orphans()

    def _stragglers(self):
        alive = []
        with self.lock:
            known = list(self.known.items())
        for pid, started in known:
            stat = read_stat(pid)
            # Same process (not a reused number) and not yet a zombie.
            if stat and stat[2] == started and stat[3] != "Z":
                alive.append(pid)
        return alive


class Workspace:
    """The temporary folder of a benchmark session, with a loopback page server."""

    def __init__(self, files):
        """files: {name: bytes} served from the root of the server."""
        self.root = tempfile.mkdtemp(prefix="velnor-bench-")
        self.pages = os.path.join(self.root, "pages")
        os.mkdir(self.pages)
        for name, data in files.items():
            with open(os.path.join(self.pages, name), "wb") as f:
                f.write(data)
        pages = self.pages

        class Quiet(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=pages, **kwargs)

            def log_message(self, *args):
                pass

        self.handler = Quiet
        self.server = self._serve("127.0.0.1", 0)
        self.port = self.server.server_address[1]
        self.hosts = {"127.0.0.1": self.server}  # further loopback addresses, each a site of its own
        self.homes = 0
        self.programs = []

    def _serve(self, address, port):
        server = http.server.ThreadingHTTPServer((address, port), self.handler)
        server.daemon_threads = True
        threading.Thread(target=server.serve_forever, daemon=True).start()
        return server

    def site_urls(self, name, count):
        """The same page on `count` sites: 127.0.0.1, 127.0.0.2, ... (every
        address of 127/8 is the loopback device's; a browser counts each IP
        address as a site of its own), all on the server's port."""
        urls = []
        for n in range(1, count + 1):
            host = f"127.0.0.{n}"
            if host not in self.hosts:
                self.hosts[host] = self._serve(host, self.port)
            urls.append(f"http://{host}:{self.port}/{name}")
        return urls

    def read(self, name):
        with open(os.path.join(self.pages, name), "rb") as f:
            return f.read()

    def url(self, name):
        return f"http://127.0.0.1:{self.port}/{name}"

    def fresh_env(self, start_page=None, hive="", data_files=None):
        """(environment, folder): fresh XDG folders and HOME in a new folder; with a
        start page, velnor's hive names it as the home page. `hive` is further
        text of velnor's user.reg (keys and values in its format); data_files,
        {name: text}, are written to velnor's data folder before it starts."""
        self.homes += 1
        home = os.path.join(self.root, f"home{self.homes}")
        env = dict(os.environ)
        for var, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("HOME", "home")):
            path = os.path.join(home, sub)
            os.makedirs(path, mode=0o700)
            env[var] = path
        if start_page or hive:
            folder = os.path.join(env["XDG_CONFIG_HOME"], "velnor")
            os.mkdir(folder, mode=0o700)
            text = HIVE.format(url=start_page) + "\n" if start_page else HIVE_HEADER
            write_private(os.path.join(folder, "user.reg"), text + hive)
        if data_files:
            folder = os.path.join(env["XDG_DATA_HOME"], "velnor")
            os.mkdir(folder, mode=0o700)
            for name, text in data_files.items():
                write_private(os.path.join(folder, name), text)
        return env, home

    def start(self, argv, start_page=None, extra_env=None, hive="", data_files=None):
        """Starts a program in fresh folders (see fresh_env); its standard error goes to a file there."""
        env, home = self.fresh_env(start_page, hive, data_files)
        env.update(extra_env or {})
        program = Program(argv, env, os.path.join(home, "stderr.log"))
        program.home = home
        self.programs.append(program)
        return program

    def finish(self, program):
        """Stops the program and all it started, and removes its folders."""
        self.programs.remove(program)
        program.stop()
        sweep_descendants()
        shutil.rmtree(program.home, ignore_errors=True)

    def close(self):
        for program in list(self.programs):
            program.stop()
        self.programs.clear()
        sweep_descendants()
        for server in self.hosts.values():
            server.shutdown()
            server.server_close()
        shutil.rmtree(self.root, ignore_errors=True)


# ----------------------------------------------------------------- formatting


def fmt_stats(values, unit, scale=1.0, digits=3):
    """median, min-max and relative spread of values."""
    if not values:
        return "no successful run"
    med = statistics.median(values) * scale
    lo, hi = min(values) * scale, max(values) * scale
    spread = (hi - lo) / med * 100 if med else 0.0
    return f"{med:{9 + digits - 3}.{digits}f} {unit}   [{lo:.{digits}f} .. {hi:.{digits}f}]  spread {spread:4.1f}%"


def verdict(ratio, target):
    if ratio is None:
        return "cannot tell (a program failed every run)"
    return f"{ratio:.2f} (target <= {target:.2f}: {'MET' if ratio <= target else 'NOT MET'})"


def ratio_of(values, base):
    if not values or not base:
        return None
    return statistics.median(values) / statistics.median(base)


def say(text=""):
    print(text, flush=True)


def describe_processes(items, unit, digits):
    """The main processes one by one, the sandbox helpers summed."""
    helpers = [value for comm, value in items if comm in ("bwrap", "xdg-dbus-proxy")]
    parts = [f"{comm} {value:.{digits}f}{unit}" for comm, value in items if comm not in ("bwrap", "xdg-dbus-proxy")]
    if helpers:
        parts.append(f"sandbox helpers ({len(helpers)}) {sum(helpers):.{digits}f}{unit}")
    return ", ".join(parts)


def fmt_ratio(ratio):
    return "n/a" if ratio is None else f"{ratio:.2f}"


def report_failures(failures):
    if failures:
        say(f"    {len(failures)} run(s) failed:")
        for failure in failures:
            say(f"      {failure}")


def stop_group(proc, known_tree):
    """Kills a program's process group and every process seen in its tree."""
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    for pid, stat in known_tree.items():
        now = read_stat(pid)
        if now and now[2] == stat[2]:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass
