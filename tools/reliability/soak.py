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

import math
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

MENU = "Canvas/Menu"
MARK = "soak: cycle "


def cycle(k):
    return [
        f'log info "{MARK}{k}"',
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
    return lines + ['log info "soak: end"', "expect-no-error", "quit"]


GAME_TIME = re.compile(r"Ran (\d+) frames \(([0-9.]+) s of game time\)")


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return math.nan


def play(args, work, cycles, lines=None):
    """Runs the soak script (or `lines`); (exit code, stderr tail, game seconds,
    [(cycle, MB, log lines so far, their characters)])."""
    name = f"soak-{cycles}" if lines is None else "log-cost"
    script = common.write_script(os.path.join(work, name + ".play"), lines or script_lines(cycles))
    data = common.fresh_dir(os.path.join(work, "data-" + name))
    proc = subprocess.Popen(common.game_command(args, data, script, ["--seed", "1"]), stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, errors="replace")
    samples, tail, seconds = [], [], 0.0
    logged = chars = 0
    for line in proc.stderr:
        logged += 1
        chars += len(line)
        if MARK in line:
            samples.append((int(line.rsplit(MARK, 1)[1]), resident_mb(proc.pid), logged, chars))
        elif "soak: end" in line:
            samples.append((cycles, resident_mb(proc.pid), logged, chars))
        if m := GAME_TIME.search(line):
            seconds = float(m.group(2))
        if not line.startswith("[info]"):
            tail = (tail + [line.rstrip()])[-20:]
    return proc.wait(), "\n".join(tail), seconds, samples


def trend(points):
    """Least-squares slope of (x, y) points."""
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / sxx if sxx else 0.0


def log_cost(args, work, length):
    """MB that the run keeps per log line of `length` characters: a play script
    keeps every line of its run, for expect-log and expect-no-error."""
    count = 50000
    text = "x" * max(1, length - len('[info] ') - 1)
    lines = [f'log info "{MARK}0"'] + [f'log info "{text}"'] * count + [f'log info "{MARK}1"', "quit"]
    code, tail, _, samples = play(args, work, 1, lines)
    if code != 0 or len(samples) != 2:
        raise RuntimeError("the log-cost run failed:\n" + tail)
    return (samples[1][1] - samples[0][1]) / (samples[1][2] - samples[0][2])


def main():
    p = common.arguments(__doc__.split("\n\n")[0], hours=2.0, warm_up=90.0, max_growth=0.25)
    args = p.parse_args()
    work = common.fresh_dir(args.work or os.path.join(args.build, "reliability", "soak"))
    # A short run tells how long a cycle lasts in game time.
    code, tail, seconds, _ = play(args, work, 2)
    if code != 0:
        return common.finish("soak: the soak script failed", [tail])
    per_cycle = seconds / 2
    cycles = max(8, math.ceil((args.hours * 3600 + args.warm_up * 60) / per_cycle) + 1)
    print(f"  a cycle lasts {per_cycle:.1f} s of game time: {cycles} cycles")
    code, tail, seconds, samples = play(args, work, cycles)
    failures = [] if code == 0 else [f"the soak run failed (exit {code}):\n{tail}"]
    if len(samples) < 8:
        return common.finish("soak: too few memory samples", failures + [f"{len(samples)} samples"])

    # What the script keeps of the log is taken out: the game's own memory is what must stay flat.
    lines, chars = samples[-1][2], samples[-1][3]
    per_line = log_cost(args, work, round(chars / lines))
    hours_at = lambda c: c * per_cycle / 3600  # noqa: E731
    own = [(c, mb - logged * per_line) for c, mb, logged, _ in samples]
    warm = min(len(samples) - 4, max(1, math.ceil(args.warm_up * 60 / per_cycle)))
    slope = trend([(hours_at(c), mb) for c, mb in own[warm:]])  # MB per hour of game time
    raw = trend([(hours_at(c), mb) for c, mb, _, _ in samples[warm:]])
    step = max(1, len(samples) // 12)
    print(f"  the script's record of the log: {lines} lines, {per_line * 1024 * 1024:.0f} bytes each")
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
