#!/usr/bin/env python3
"""Kills `incubator monitor` outright (SIGKILL) at random moments, again and again, and checks
that every reading it printed before a kill reaches the daily file exactly once, untorn.

A simulated controller on a pseudo-terminal sends a reading every 20 ms; the monitor saves every
300 ms (INCUBATOR_SAVE_EVERY_MS) so that many kills land in a periodic save. Each run dies at one
of these moments, chosen at random:
  reading  while readings flow (any instant in the first 1.5 s)
  save     around a periodic save
  exit     during the closing save (SIGTERM, then SIGKILL a few ms later)
  replay   during the start, while the journal a killed run left is being put into the file
A last run ends cleanly; then the daily files are compared with what was printed.

With --face window the same is done to the window (offscreen), which prints nothing: there each
start is checked instead. What the day's file held at a kill, followed by what the journal held,
must be exactly what the day's file holds once the next start has put the journal there.

usage: kill-campaign.py EXE [--face monitor|window] [--runs N] [--seed S] [--keep DIR]
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

MOMENTS = ("reading", "save", "exit", "replay")


class Collector(threading.Thread):
    """Reads a pipe to its end as fast as it fills (a full pipe would make the monitor drop lines)."""

    def __init__(self, pipe):
        super().__init__(daemon=True)
        self.pipe, self.data = pipe, bytearray()

    def run(self):
        while True:
            chunk = os.read(self.pipe.fileno(), 65536)
            if not chunk:
                return
            self.data += chunk


def wait_until(condition, timeout, step=0.005):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(step)
    return condition()


def start_monitor(exe, data_dir, port, env):
    proc = subprocess.Popen([exe, "--decimal", ",", "--data-dir", data_dir, "monitor", "--port", port],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    out, err = Collector(proc.stdout), Collector(proc.stderr)
    out.start()
    err.start()
    return proc, out, err


def start_window(exe, data_dir, port, env):
    os.makedirs(data_dir, exist_ok=True)
    ini = os.path.join(data_dir, "incubator.ini")
    if not os.path.exists(ini):
        with open(ini, "wb") as f:
            f.write(f"[ComPort1]\r\nOpenStart=1\r\nPort={port}\r\n".encode())
    proc = subprocess.Popen([exe, "--decimal", ",", "--data-dir", data_dir], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, env=dict(env, QT_QPA_PLATFORM="offscreen"))
    err = Collector(proc.stderr)
    err.start()
    return proc, err


def journal_readings(data_dir):
    """The readings a journal holds, as the day's file will take them (whole records only)."""
    try:
        with open(os.path.join(data_dir, "incubator.journal"), "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return []
    records = data.split(b"\n")[:-1]
    return [r.decode("cp1251") for r in records if r and not r.startswith(b"\x01")]


def window_campaign(exe, data_dir, port, env, runs, rng):
    """Kills the window at random instants; every start must put exactly what the journal held
    after the kill behind what the day's file held then."""
    kills = 0
    journal = os.path.join(data_dir, "incubator.journal")
    for run in range(runs):
        proc, err = start_window(exe, data_dir, port, env)
        # Let readings flow a while (the journal grows), then kill at a random instant.
        wait_until(lambda: os.path.exists(journal) and os.path.getsize(journal) > 0, 30)
        time.sleep(rng.uniform(0, 1.2))
        proc.send_signal(signal.SIGKILL)
        proc.wait(timeout=60)
        kills += 1
        before, owed = daily_lines(data_dir), journal_readings(data_dir)
        # The next start (a monitor that is stopped at once) puts the journal into the day's file.
        mon, out, merr = start_monitor(exe, data_dir, "/dev/incubator-campaign-no-port", env)
        wait_until(lambda: b"monitoring" in merr.data, 30)
        mon.send_signal(signal.SIGTERM)
        finish(mon, out, merr)
        after = daily_lines(data_dir)
        if after != before + owed:
            raise AssertionError(f"window run {run}: the day's file held {len(before)} readings and the journal "
                                 f"{len(owed)}; after the next start it holds {len(after)}")
    return kills


def finish(proc, out, err):
    proc.wait(timeout=60)
    out.join(10)
    err.join(10)
    # A line counts as printed when the whole of it reached the pipe.
    text = bytes(out.data).decode("utf-8")
    return text.split("\n")[:-1], bytes(err.data).decode("utf-8", "replace")


def one_run(exe, data_dir, port, env, moment, rng):
    # The sleeps below are the random instants of the kill, the point of the campaign; what a
    # moment needs first (the monitor running, some lines out) is waited for as a condition.
    proc, out, err = start_monitor(exe, data_dir, port, env)
    if moment == "replay":
        time.sleep(rng.uniform(0, 0.03))
    elif moment == "reading":
        time.sleep(rng.uniform(0.02, 1.5))
    elif moment == "save":
        # Saves come every 300 ms from the start of the run: aim at one, a little either side.
        wait_until(lambda: b"monitoring" in err.data, 30)
        time.sleep(0.3 * rng.randint(1, 4) + rng.uniform(-0.01, 0.01))
    elif moment == "exit":
        wait_until(lambda: out.data.count(b"\n") >= 3, 30)
        time.sleep(rng.uniform(0, 0.3))
        proc.send_signal(signal.SIGTERM)
        time.sleep(rng.uniform(0, 0.004))
    proc.send_signal(signal.SIGKILL)
    return finish(proc, out, err)


def daily_lines(data_dir):
    log_dir = os.path.join(data_dir, "log")
    lines = []
    for name in sorted(os.listdir(log_dir)) if os.path.isdir(log_dir) else []:
        with open(os.path.join(log_dir, name), "rb") as f:
            text = f.read().decode("cp1251")
        if text and not text.startswith("\r\n"):
            raise AssertionError(f"{name} does not begin with CR LF")
        lines += text.split("\r\n")[1:]
    return lines


def check(printed_runs, lines):
    """Each run's printed lines stand in the daily file as one block, in run order. Between two
    blocks there may be at most one reading per run that printed nothing after it: the one a kill
    caught after its journal write and before its line reached stdout."""
    at, slack, extras = 0, 1, 0
    for i, printed in enumerate(printed_runs):
        if not printed:
            slack += 1
            continue
        for skip in range(slack + 1):
            if lines[at + skip:at + skip + len(printed)] == printed:
                break
        else:
            near = lines[at:at + slack + len(printed) + 2]
            raise AssertionError(f"run {i}: its {len(printed)} printed readings are not the next block of "
                                 f"the daily file (at line {at}); first printed {printed[0]!r}, file has {near[:4]!r}")
        extras += skip
        at += skip + len(printed)
        slack = 1
    rest = len(lines) - at
    if rest > slack:
        raise AssertionError(f"{rest} readings after the last printed block (at most {slack} may be there)")
    return extras + rest


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--keep", help="leave the data directory here")
    parser.add_argument("--face", choices=("monitor", "window"), default="monitor")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="incubator-kill-")
    data_dir = os.path.join(work, "data")
    env = dict(os.environ, INCUBATOR_SAVE_EVERY_MS="300")
    sim = subprocess.Popen([args.exe, "simulate", "--pty", "--interval", "20"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
    try:
        port = sim.stdout.readline().decode().strip()
        if args.face == "window":
            kills = window_campaign(args.exe, data_dir, port, env, args.runs, rng)
            print(f"seed {args.seed}: {kills} kills of the window, each start put the journal into the day's "
                  f"file exactly ({len(daily_lines(data_dir))} readings in all); none lost, none doubled")
            return 0
        printed_runs, counts = [], {m: 0 for m in MOMENTS}
        journal = os.path.join(data_dir, "incubator.journal")
        for run in range(args.runs):
            moment = rng.choice(MOMENTS)
            if moment == "replay" and not (os.path.exists(journal) and os.path.getsize(journal) > 0):
                moment = "reading"
            counts[moment] += 1
            printed, _ = one_run(args.exe, data_dir, port, env, moment, rng)
            printed_runs.append(printed)
        proc, out, err = start_monitor(args.exe, data_dir, port, env)
        wait_until(lambda: out.data.count(b"\n") >= 3, 30)
        proc.send_signal(signal.SIGTERM)
        printed, err_text = finish(proc, out, err)
        if proc.returncode != 0:
            raise AssertionError(f"the last run ended with {proc.returncode}: {err_text}")
        printed_runs.append(printed)
        lines = daily_lines(data_dir)
        extras = check(printed_runs, lines)
        total = sum(len(p) for p in printed_runs)
        print(f"seed {args.seed}: {args.runs} kills ({', '.join(f'{m} {n}' for m, n in counts.items())}); "
              f"{total} readings printed, {len(lines)} in the daily file, {extras} journaled but not printed "
              f"when killed; none lost, none doubled")
        return 0
    except AssertionError as e:
        print(f"seed {args.seed}: FAILED: {e}", file=sys.stderr)
        if not args.keep:
            args.keep = work + "-failed"
        return 1
    finally:
        sim.kill()
        sim.wait()
        if args.keep:
            shutil.copytree(data_dir, args.keep, dirs_exist_ok=True)
            print(f"data directory kept in {args.keep}", file=sys.stderr)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
