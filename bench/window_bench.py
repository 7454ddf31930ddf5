#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The pet's cost as a running window, next to a bare Qt window of the same
size measured in the same run. Each run starts its own X server (Xvfb), the
openbox window manager, a private D-Bus session with an unlocked keyring and
a throwaway HOME; the programs take turns (interleaved rounds) and the figures
are medians over the rounds.

  bench/window_bench.py idle     [--build DIR] [--rounds N] [--seconds S] [--warmup S]
  bench/window_bench.py carried  [...]
  bench/window_bench.py startup  [--rounds N]
  bench/window_bench.py soak     [--seconds S] [--every S]

--before PATH measures another build of the pet in the same run, for the
figures of a change before and after it.

idle:    the window left alone, the pointer outside it. Against a bare window
         repainting every 700 ms (the pet's tick), and the same with a 40 ms
         timer reading its position.
carried: the window moved to and fro by 4 px every 40 ms for the whole
         measurement. Against a bare window repainting at the display rate.
startup: launch to the first real picture on the screen, and the CPU used up
         to then (bench/frame_watch).
soak:    the pet alone for a long run of drags (the window moved to and fro,
         then let go) and strokes (the pointer rubbed over the cat), with its
         private dirty memory read every --every seconds: the series and its
         growth from the first reading.

CPU time and context switches (the wakeups) are summed over the program's
threads from /proc/PID/task/*/{schedstat,status}; private dirty memory is read
from /proc/PID/smaps_rollup at the end of the measurement.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SCREEN = (640, 480)
FRAME_MS = 16


def inner_env_ready():
    return os.environ.get("WUMBLE_BENCH_INNER") == "1"


def reexec_in_session():
    """Runs this script again inside a private D-Bus session and HOME."""
    tmp = tempfile.mkdtemp(prefix="wumble-bench-")
    env = dict(os.environ)
    for k in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
              "QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "WAYLAND_DISPLAY"):
        env.pop(k, None)
    home = os.path.join(tmp, "home")
    env.update(WUMBLE_BENCH_INNER="1", HOME=home, XDG_CONFIG_HOME=home + "/.config",
               XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache",
               XDG_RUNTIME_DIR=os.path.join(tmp, "run"))
    for d in (env["XDG_CONFIG_HOME"], env["XDG_DATA_HOME"], env["XDG_CACHE_HOME"], env["XDG_RUNTIME_DIR"]):
        os.makedirs(d, exist_ok=True)
    os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
    try:
        return subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)]
                               + sys.argv[1:], env=env)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


class Desktop:
    """Xvfb with a plain black root, openbox, and an unlocked keyring."""

    def __init__(self):
        self.procs = []

    def __enter__(self):
        subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input=b"bench",
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % SCREEN,
                                 "-br", "-nolisten", "tcp"], pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        self.procs.append(xvfb)
        display = b""
        while not display.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            display += chunk
        os.close(r)
        os.environ["DISPLAY"] = ":" + display.decode().strip()
        self.procs.append(subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        for _ in range(200):
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True)
            if "window id" in out.stdout:
                break
            time.sleep(0.05)
        park_pointer()
        return self

    def __exit__(self, *exc):
        for p in reversed(self.procs):
            p.terminate()
            p.wait()


def park_pointer():
    subprocess.run(["xdotool", "mousemove", str(SCREEN[0] - 1), str(SCREEN[1] - 1)])


def task_counters(pid):
    """(CPU ns, context switches) summed over the threads of `pid`, the CPU
    time of its ended child processes (the network helper) included."""
    cpu = switches = 0
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # cutime and cstime, in clock ticks: fields 16 and 17 of the line.
    cpu += (int(fields[13]) + int(fields[14])) * 1000000000 // os.sysconf("SC_CLK_TCK")
    base = "/proc/%d/task" % pid
    for t in os.listdir(base):
        try:
            with open("%s/%s/schedstat" % (base, t)) as f:
                cpu += int(f.read().split()[0])
            with open("%s/%s/status" % (base, t)) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except FileNotFoundError:  # a thread that ended meanwhile
            pass
    return cpu, switches


def private_dirty_kib(pid):
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith("Private_Dirty:"):
                return int(line.split()[1])
    return 0


def find_window(pid):
    out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True, timeout=30)
    return out.stdout.split()[0]


def mover(win, seconds):
    """One xdotool process that moves the window to and fro by 4 px every 40 ms."""
    args = ["xdotool", "windowmove", "--sync", win, "40", "40"]
    for i in range(1, int(seconds / 0.04) + 1):
        k = i % 100
        k = 100 - k if k > 50 else k
        args += ["sleep", "0.04", "windowmove", "--sync", win, str(40 + 4 * k), "40"]
    return subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def measure_running(cmd, seconds, warmup, carried):
    # A freshly built program's pages are still dirty in the page cache,
    # and would count as its private dirty memory until written back.
    os.sync()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        win = find_window(proc.pid)
        subprocess.run(["xdotool", "windowmove", "--sync", win, "40", "40"])
        park_pointer()
        time.sleep(warmup)
        move = mover(win, seconds + 1) if carried else None
        if move:
            time.sleep(0.5)  # the moves are under way before the count starts
        cpu0, sw0 = task_counters(proc.pid)
        t0 = time.monotonic()
        time.sleep(seconds)
        cpu1, sw1 = task_counters(proc.pid)
        elapsed = time.monotonic() - t0
        dirty = private_dirty_kib(proc.pid)
        if move:
            move.kill()
            move.wait()
        return {"cpu%": 100.0 * (cpu1 - cpu0) / 1e9 / elapsed, "wakeups/s": (sw1 - sw0) / elapsed,
                "dirty MiB": dirty / 1024.0}
    finally:
        proc.terminate()
        proc.wait()


def measure_startup(frame_watch, cmd):
    os.sync()
    out = subprocess.run([frame_watch] + cmd, capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        raise RuntimeError(out.stderr.strip())
    ms, cpu = out.stdout.split()
    time.sleep(0.3)  # let the window manager forget the window
    return {"launch->frame ms": float(ms), "CPU ms": float(cpu)}


def stroke(win_x, win_y, seconds):
    """Rubs the pointer to and fro over the cat for a while."""
    args = []
    for i in range(int(seconds / 0.03)):
        dx = (i % 20) * 3 if (i // 20) % 2 == 0 else (20 - i % 20) * 3
        args += ["mousemove", str(win_x + 130 + dx), str(win_y + 160), "sleep", "0.03"]
    subprocess.run(["xdotool"] + args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def soak(pet, seconds, every, warmup):
    proc = subprocess.Popen([pet], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        win = find_window(proc.pid)
        subprocess.run(["xdotool", "windowmove", "--sync", win, "40", "40"])
        time.sleep(warmup)
        t0 = time.monotonic()
        series = [(0.0, private_dirty_kib(proc.pid))]
        print("%7.0f s  %8.0f KiB" % series[-1], flush=True)
        next_read = every
        while time.monotonic() - t0 < seconds:
            move = mover(win, 4)  # a drag: 4 s of moves, then let go
            move.wait()
            time.sleep(1.5)  # the fall and the landing
            stroke(40, 40, 4)  # strokes: hearts and purring
            park_pointer()
            time.sleep(1)
            if time.monotonic() - t0 >= next_read:
                series.append((time.monotonic() - t0, private_dirty_kib(proc.pid)))
                print("%7.0f s  %8.0f KiB" % series[-1], flush=True)
                next_read += every
        first, last = series[0][1], series[-1][1]
        print("\nsoak: %d s of drags and strokes; private dirty %.0f -> %.0f KiB (%+.0f KiB), highest %.0f KiB"
              % (seconds, first, last, last - first, max(k for _, k in series)))
    finally:
        proc.terminate()
        proc.wait()


def report(title, results, subject, reference):
    print("\n" + title)
    keys = list(next(iter(results.values()))[0].keys())
    width = max(len(n) for n in results) + 2
    print("".ljust(width) + "".join(k.rjust(18) for k in keys))
    med = {}
    for name, rows in results.items():
        med[name] = {k: statistics.median(r[k] for r in rows) for k in keys}
        print(name.ljust(width) + "".join(("%.3f" % med[name][k]).rjust(18) for k in keys))
    ratio = {k: (med[subject][k] / med[reference][k] if med[reference][k] else float("nan")) for k in keys}
    print(("ratio " + subject + " / " + reference).ljust(width)
          + "".join(("%.2fx" % ratio[k]).rjust(18) for k in keys))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("kind", choices=["idle", "carried", "startup", "soak"])
    ap.add_argument("--build", default="build", help="the build folder (default: build)")
    ap.add_argument("--rounds", type=int, help="interleaved rounds (default 2; startup 10)")
    ap.add_argument("--seconds", type=float, default=60, help="length of each measurement")
    ap.add_argument("--warmup", type=float, default=30,
                    help="seconds after the window shows: its start-up fetches, and the network helper's"
                         " linger after them, are over by then")
    ap.add_argument("--pet", help="the program to measure (default: BUILD/src/wumble)")
    ap.add_argument("--before", help="another build of the program, measured in the same run (its"
                                     " figures and ratios are shown too): a change's before and after")
    ap.add_argument("--every", type=float, default=60, help="soak: seconds between memory readings")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    pet = os.path.abspath(args.pet) if args.pet else os.path.join(build, "src", "wumble")
    bare = os.path.join(build, "bench", "bare_window")
    before = os.path.abspath(args.before) if args.before else None
    for exe in (pet, bare) + ((before,) if before else ()):
        if not os.access(exe, os.X_OK):
            sys.exit("not built: " + exe)
    if not inner_env_ready():
        sys.exit(reexec_in_session())

    if args.kind == "soak":
        with Desktop():
            soak(pet, args.seconds, args.every, args.warmup)
        return
    if args.kind == "idle":
        progs = {"wumble": [pet], "bare 700 ms": [bare, "--repaint", "700"],
                 "bare 700 ms + 40 ms pos()": [bare, "--repaint", "700", "--poll", "40"]}
        reference = "bare 700 ms"
    elif args.kind == "carried":
        progs = {"wumble": [pet], "bare %d ms" % FRAME_MS: [bare, "--repaint", str(FRAME_MS)]}
        reference = "bare %d ms" % FRAME_MS
    else:
        progs = {"wumble": [pet], "bare": [bare]}
        reference = "bare"
    if before:
        progs = {"wumble": progs["wumble"], "wumble before": [before] + progs["wumble"][1:], **{
            k: v for k, v in progs.items() if k != "wumble"}}
    rounds = args.rounds or (10 if args.kind == "startup" else 2)
    frame_watch = os.path.join(build, "bench", "frame_watch")

    results = {name: [] for name in progs}
    with Desktop():
        for r in range(rounds):
            names = list(progs) if r % 2 == 0 else list(reversed(progs))
            for name in names:
                if args.kind == "startup":
                    row = measure_startup(frame_watch, progs[name])
                else:
                    row = measure_running(progs[name], args.seconds, args.warmup, args.kind == "carried")
                results[name].append(row)
                print("round %d  %-28s %s" % (r + 1, name,
                                              "  ".join("%s %.3f" % (k, v) for k, v in row.items())),
                      flush=True)
    report("%s: medians of %d rounds" % (args.kind, rounds), results, "wumble", reference)
    if before:
        report("the same, the build before", results, "wumble before", reference)


if __name__ == "__main__":
    main()
