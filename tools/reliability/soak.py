#!/usr/bin/env python3
"""Soak: one headless run of the game plays the hub for two hours of game
time, cycle after cycle: a launch of a mini-app with its interstitial, a
while in it, the return; a purchase; a rewarded top-up; a calendar claim a
day later. The resident memory of the process is sampled at the start of
every cycle. A warm-up of --warm-up minutes comes first, in which the bounded
records fill: the start scene's debug log and the analytics stand-in's last
1024 events (full after about 80 minutes). Over the --hours that follow the
memory must stay flat: the samples' trend may not exceed --max-growth MB per
hour of game time.

    tools/reliability/soak.py [--hours 2] [--warm-up 90] [--max-growth 0.25] [--build DIR]

The last line is the figure."""

import fcntl
import math
import os
import re
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

MENU = "Canvas/Menu"
MARK = "soak: cycle "
END = "soak: end"
# The game's log comes through a pipe of one page, read a chunk at a time: the
# game can never be more than a page and a chunk ahead of the reader.
PIPE = 4096
CHUNK = 256
# Lines of about the length of the game's own, as the cost per line of the
# script's record is measured with lines of the mean length.
HOLD = 'log info "soak: hold ' + "-" * 80 + '"'


def mark(text):
    """A sample point: the marker line, then log lines alone, more than the pipe
    and the reader's chunk hold. The game cannot get past them before the reader
    has seen the marker and stopped the game, so every sample is taken at the
    same point of the run, however far behind the reader falls under load."""
    return [f'log info "{text}"'] + [HOLD] * ((PIPE + CHUNK) // (len(HOLD) - len("log info")) + 1)


def cycle(k):
    return mark(f"{MARK}{k}") + [
        # A launch and a while in the mini-app (walking), then back.
        f"click {MENU}/MainView/Shop/AutumnDemo1",
        f"click {MENU}/ItemSettings/Play",
        "wait-until expect-ad-shown interstitial within 12",
        "wait-until expect-no-ad-shown within 12",
        f"wait-until expect-active {MENU}/InterstitialLoader/Next within 12",
        f"click {MENU}/InterstitialLoader/Next",
        "wait-until expect-active-scene AutumnDemo1 within 12",
        "stick 0 1",
        "wait 10",
        "stick 0.7 -0.7",
        "wait 5",
        "stick 0 0",
        "click Canvas/Back",
        f"wait-until expect-active {MENU}/MainView within 12",
        # A purchase of an item locked again for it.
        "set-pref Coins int 50",
        "set-pref AutumnDemo3enabled int 0",
        "load-scene Start",
        f"wait-until expect-active {MENU}/MainView within 12",
        f"click {MENU}/MainView/Shop/AutumnDemo3",
        f"click {MENU}/PopUp/Box/Yes",
        "wait-until expect-pref AutumnDemo3enabled 1 within 2",
        # A rewarded top-up from an empty purse.
        "set-pref Coins int 0",
        "set-pref Diamonds int 0",
        "load-scene Start",
        f"wait-until expect-active {MENU}/MainView within 12",
        f"click {MENU}/MainView/Shop/Shooter",
        f"click {MENU}/PopUp/Box/Yes",
        f"wait-until expect-active {MENU}/PopUp/Box/OK within 15",
        f"click {MENU}/PopUp/Box/OK",
        # The next day's calendar prize.
        "clock-advance 86400",
        "wait-frames 1",
        f"click {MENU}/MainView/DailyRewardsLandscape/Open",
        "click Canvas/DailyRewardsLandscapeCanvas/Box/Claim",
        "wait-frames 1",
        "click Canvas/DailyRewardsLandscapeCanvas/Box/Close",
    ]


def script_lines(cycles):
    lines = ['clock-set "2026-12-30 10:00:00"', "set-pref Rated int 1", "ad-network interstitial fill",
             "ad-network interstitial latency 1", "ad-network rewarded fill", "ad-network rewarded latency 1",
             "wait-frames 2", f"expect-active {MENU}/MainView"]
    for k in range(cycles):
        lines += cycle(k)
    return lines + mark(END) + ["expect-no-error", "quit"]


GAME_TIME = re.compile(r"Ran (\d+) frames \(([0-9.]+) s of game time\)")
LOG_LINE = re.compile(r"^\[(info|warning|error)\] (.*)$")


def resident_mb(pid):
    """The resident memory of process pid; NaN once it has exited."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return math.nan


def stopped(pid):
    """Waits (at most 10 s) until every thread of pid is stopped; False if it has exited."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            states = []
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/stat") as f:
                    states.append(f.read().rsplit(")", 1)[1].split()[0])
        except OSError:
            return False
        if "Z" in states or "X" in states:
            return False
        if all(s in "tT" for s in states):
            return True
        time.sleep(0.001)
    raise RuntimeError(f"process {pid} did not stop")


def log_pipe():
    """A pipe for the game's log, of one page where the system allows it."""
    r, w = os.pipe()
    try:
        fcntl.fcntl(w, fcntl.F_SETPIPE_SZ, PIPE)
        size = fcntl.fcntl(w, fcntl.F_GETPIPE_SZ)
    except (AttributeError, OSError):
        size = 65536
    if size > PIPE:
        os.close(r)
        os.close(w)
        raise RuntimeError(f"the log pipe holds {size} bytes, more than the {PIPE} that the hold lines cover")
    return r, w


def play(args, work, cycles, lines=None, name=None):
    """Runs the soak script (or `lines`); (exit code, stderr tail, game seconds,
    [(cycle, MB, log lines so far, their characters)], [(level, text) of each
    log line from the first sample on])."""
    name = name or f"soak-{cycles}"
    script = common.write_script(os.path.join(work, name + ".play"), lines or script_lines(cycles))
    data = common.fresh_dir(os.path.join(work, "data-" + name))
    r, w = log_pipe()
    # A fixed threshold for the allocator's own mappings (glibc raises it as large
    # blocks are freed, by a history that differs from run to run): a large block,
    # such as the record's storage, is then always a mapping of its own, given
    # back when freed, in the soak and in the run that measures the record alike.
    env = dict(os.environ, GLIBC_TUNABLES="glibc.malloc.mmap_threshold=131072")
    proc = subprocess.Popen(common.game_command(args, data, script, ["--seed", "1"]), stdout=subprocess.DEVNULL,
                            stderr=w, env=env)
    os.close(w)
    samples, tail, seconds, record = [], [], 0.0, []
    received = b""  # read and not yet split into lines
    logged = chars = 0  # lines and bytes the game has written so far

    def sample(k):
        # Stopped, the game writes nothing more: what is in the pipe is all it has
        # logged, and its memory is that of this moment.
        nonlocal received, logged, chars
        os.kill(proc.pid, signal.SIGSTOP)
        try:
            if stopped(proc.pid):
                os.set_blocking(r, False)
                try:
                    while chunk := os.read(r, 65536):
                        received += chunk
                        logged += chunk.count(b"\n")
                        chars += len(chunk)
                except BlockingIOError:
                    pass
                os.set_blocking(r, True)
            samples.append((k, resident_mb(proc.pid), logged, chars))
        finally:
            os.kill(proc.pid, signal.SIGCONT)

    with os.fdopen(r, "rb", buffering=0) as pipe:
        while chunk := pipe.read(CHUNK):
            logged += chunk.count(b"\n")
            chars += len(chunk)
            received += chunk
            *complete, received = received.split(b"\n")
            for raw in complete:
                line = raw.decode(errors="replace")
                if MARK in line:
                    sample(int(line.rsplit(MARK, 1)[1].strip()))
                elif END in line:
                    sample(cycles)
                if samples:
                    if m := LOG_LINE.match(line):
                        record.append((m.group(1), m.group(2)))
                    elif record:  # the next line of a message of several
                        record[-1] = (record[-1][0], record[-1][1] + "\n" + line)
                if m := GAME_TIME.search(line):
                    seconds = float(m.group(2))
                if not line.startswith("[info]"):
                    tail = (tail + [line.rstrip()])[-20:]
    return proc.wait(), "\n".join(tail), seconds, samples, record


def trend(points):
    """Least-squares slope of (x, y) points."""
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / sxx if sxx else 0.0


def record_cost(args, work, record, cycles):
    """What the script's record of the log (a play script keeps the log of its
    run, for expect-log and expect-no-error) holds at each sample, in MB over
    the first: a second run logs the soak's lines again, each level and length
    as it was (the samples' marker lines as they were), and nothing else, so
    that the record grows, and its storage is reallocated, as it did in the
    soak; {cycle: MB}."""
    lines = []
    for level, text in record:
        if MARK in text or END in text:
            lines.append(f'log info "{text}"')
        else:
            lines.append(f'log {level} "{"x" * len(text)}"')
    code, tail, _, samples, _ = play(args, work, cycles, lines + ["quit"], name="log-cost")
    if code != 0 or not samples or any(math.isnan(mb) for _, mb, _, _ in samples):
        raise RuntimeError("the log-cost run failed:\n" + tail)
    return {c: mb - samples[0][1] for c, mb, _, _ in samples}


def main():
    p = common.arguments(__doc__.split("\n\n")[0], hours=2.0, warm_up=90.0, max_growth=0.25)
    args = p.parse_args()
    work = common.fresh_dir(args.work or os.path.join(args.build, "reliability", "soak"))
    # A short run tells how long a cycle lasts in game time.
    code, tail, seconds, _, _ = play(args, work, 2)
    if code != 0:
        return common.finish("soak: the soak script failed", [tail])
    per_cycle = seconds / 2
    cycles = max(8, math.ceil((args.hours * 3600 + args.warm_up * 60) / per_cycle) + 1)
    print(f"  a cycle lasts {per_cycle:.1f} s of game time: {cycles} cycles")
    code, tail, seconds, samples, record = play(args, work, cycles)
    failures = [] if code == 0 else [f"the soak run failed (exit {code}):\n{tail}"]
    if len(samples) < 8:
        return common.finish("soak: too few memory samples", failures + [f"{len(samples)} samples"])
    unread = [c for c, mb, _, _ in samples if math.isnan(mb)]
    if unread:
        return common.finish("soak: the game's memory could not be read", failures + [f"at cycles {unread[:10]}{' ...' if len(unread) > 10 else ''}"])

    # What the script keeps of the log is taken out: the game's own memory is what must stay flat.
    kept = record_cost(args, work, record, cycles)
    missing = [c for c, _, _, _ in samples if c not in kept]
    if missing:
        return common.finish("soak: the log-cost run missed samples", failures + [f"at cycles {missing}"])
    hours_at = lambda c: c * per_cycle / 3600  # noqa: E731
    own = [(c, mb - kept[c]) for c, mb, _, _ in samples]
    warm = min(len(samples) - 4, max(1, math.ceil(args.warm_up * 60 / per_cycle)))
    slope = trend([(hours_at(c), mb) for c, mb in own[warm:]])  # MB per hour of game time
    raw = trend([(hours_at(c), mb) for c, mb, _, _ in samples[warm:]])
    step = max(1, len(samples) // 12)
    print(f"  the script's record of the log: {len(record)} lines, {kept[samples[-1][0]]:.1f} MB at the end")
    print("  game time  cycle   resident  without the script's log")
    for (c, mb, _, _), (_, mine) in list(zip(samples, own))[::step] + [(samples[-1], own[-1])]:
        print(f"  {hours_at(c) * 60:6.1f} min  {c:4d}  {mb:7.1f} MB  {mine:7.1f} MB")
    first, last = own[warm][1], own[-1][1]
    warm_minutes = hours_at(own[warm][0]) * 60
    if seconds < args.hours * 3600 + args.warm_up * 60:
        failures.append(f"only {seconds:.0f} s of game time were played")
    if slope > args.max_growth:
        failures.append(f"memory grows by {slope:.2f} MB per hour of game time after the warm-up "
                        f"(at most {args.max_growth})")
    figure = (f"soak: {seconds / 3600:.2f} h of game time ({args.hours:g} h after {args.warm_up:g} min), {cycles} cycles; resident memory without the "
              f"script's log record {first:.1f} MB after {warm_minutes:.0f} min, {last:.1f} MB at the end, trend "
              f"{slope:+.2f} MB/h (at most {args.max_growth:+.2f}; {raw:+.2f} MB/h with the record)")
    return common.finish(figure, failures)


if __name__ == "__main__":
    sys.exit(main())
