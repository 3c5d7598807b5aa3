#!/usr/bin/env python3
"""Crash safety of the preference store: runs a session of purchases, rewarded
top-ups, calendar claims and timed grants headless
(tests/reliability/crash_session.play) and kills the game with SIGKILL, again
and again: every other run at a random moment, the others inside a commit, at
one of the writer's system calls (SOLVANE_FILE_FAULT=STEP:kill@N: the N-th
time the game reaches that step), the steps taken in turn so that even a short
run stops at each of them, and N drawn over the commits of the session. After
every kill the store must open without an error line, and the balances and
unlock keys must be exactly those at the end of one of the session's steps:
a purchase is all there (coins and diamonds taken, the unlock key set) or not
at all, and a top-up or a claim pays both of its amounts or nothing.

The states at the ends of the steps come from runs of the session cut after
each step (its "# step:" lines) and ended with quit. The seed of the game is
the same in every run, so the top-ups pay the same amounts.

    tools/reliability/crash_harness.py [--runs 200] [--seed N] [--build DIR]

The last line is the figure."""

import os
import random
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

# The writer's steps of one commit (platform/core/stored_file.h), where a kill can be planted.
COMMIT_STEPS = ["create-temp", "write-temp", "sync-temp", "keep-previous", "replace", "sync-folder"]

SETUP = os.path.join(common.ROOT, "tests", "reliability", "crash_setup.play")
SESSION = os.path.join(common.ROOT, "tests", "reliability", "crash_session.play")
GAME_SEED = "1"


def store_state(entries):
    """The whole store: a step's balances, unlock keys and calendar days go together."""
    return dict(entries)


def nearest(state, states):
    """How the state differs from the step end it is closest to: what was half done."""
    def diff(s):
        return {k: (s.get(k), state.get(k)) for k in set(s) | set(state) if s.get(k) != state.get(k)}
    name, s = min(states, key=lambda ns: len(diff(ns[1])))
    return f"after {name} but " + ", ".join(f"{k} {a} -> {b}" for k, (a, b) in sorted(diff(s).items()))


def describe(state):
    keys = sorted(k for k in state if k.endswith("enabled") and state[k] == 1)
    return f"Coins {state.get('Coins')}, Diamonds {state.get('Diamonds')}, unlocked {len(keys)}"


def main():
    args = common.arguments(__doc__.split("\n\n")[0], runs=200).parse_args()
    args.game = common.test_game(args)
    work = args.work or os.path.join(args.build, "reliability", "crash")
    common.fresh_dir(work)
    rng = random.Random(args.seed)
    failures = []

    # A player who has been through the first start: the session starts from this store.
    base = common.fresh_dir(os.path.join(work, "base"))
    code, err = common.run_game(args, base, SETUP, ["--seed", GAME_SEED])
    if code != 0:
        return common.finish("crash safety: the setup script failed", [f"setup exit {code}:\n{err}"])

    lines, steps = common.split_steps(SESSION)
    states = [("start", store_state(common.check_store(args, base)["entries"]))]
    for at, name in steps:
        data = os.path.join(work, "step")
        shutil.rmtree(data, ignore_errors=True)
        shutil.copytree(base, data)
        script = common.write_script(os.path.join(work, "step.play"), lines[: at + 1] + ["quit"])
        code, err = common.run_game(args, data, script, ["--seed", GAME_SEED])
        if code != 0:
            return common.finish(f"crash safety: the session failed before step '{name}'",
                                 [f"exit {code}:\n{err}"])
        states.append((name, store_state(common.check_store(args, data)["entries"])))
    for name, state in states:
        print(f"  after {name:<24} {describe(state)}")

    # How long a whole session takes here (the quickest of three), so that the kills spread over it.
    times = []
    for attempt in range(3):
        data = os.path.join(work, "whole")
        shutil.rmtree(data, ignore_errors=True)
        shutil.copytree(base, data)
        started = time.monotonic()
        code, err = common.run_game(args, data, SESSION, ["--seed", GAME_SEED])
        times.append(time.monotonic() - started)
        if code != 0:
            return common.finish("crash safety: the session failed", [f"exit {code}:\n{err}"])
    whole = min(times)
    print(f"  a whole session takes {whole:.3f} s")

    # How often a whole session reaches each step of the writer.
    data = os.path.join(work, "whole")
    shutil.rmtree(data, ignore_errors=True)
    shutil.copytree(base, data)
    code, err = common.run_game(args, data, SESSION, ["--seed", GAME_SEED],
                                env=dict(os.environ, SOLVANE_FILE_FAULT="trace"))
    if code != 0:
        return common.finish("crash safety: the traced session failed", [f"exit {code}:\n{err}"])
    reached = {step: err.count(f"file step: {step}\n") for step in COMMIT_STEPS}
    print("  a whole session reaches: " + ", ".join(f"{s} {n}" for s, n in reached.items()))
    steps_at = [step for step in COMMIT_STEPS if reached[step] > 0]
    if not steps_at:
        return common.finish("crash safety: the session commits nothing", ["no file step was reached"])

    landed = {name: 0 for name, _ in states}
    at_step = {step: 0 for step in steps_at}
    clean = half_done = mid_save = finished_before = 0
    kills = run = 0
    # A run that ends before its kill does not count; at most four times as many runs are tried.
    while kills < args.runs and run < 4 * args.runs:
        run += 1
        data = os.path.join(work, "run")
        shutil.rmtree(data, ignore_errors=True)
        shutil.copytree(base, data)
        env = dict(os.environ)
        inside = kills % 2 == 1
        if inside:
            step = steps_at[(kills // 2) % len(steps_at)]
            env["SOLVANE_FILE_FAULT"] = f"{step}:kill@{rng.randint(1, reached[step])}"
        proc = subprocess.Popen(common.game_command(args, data, SESSION, ["--seed", GAME_SEED]),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        if inside:
            try:
                proc.wait(timeout=60 + 10 * whole)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
            if proc.returncode != -signal.SIGKILL:
                finished_before += 1
                continue
            at_step[step] += 1
        else:
            time.sleep(rng.uniform(0, 1.5 * whole))
            if proc.poll() is not None:
                finished_before += 1
                proc.wait()
                continue
            proc.send_signal(signal.SIGKILL)
            proc.wait()
        kills += 1
        report = common.check_store(args, data)
        if "prefs.json.tmp" in report["left"]:
            mid_save += 1
        if not report["ok"]:
            failures.append(f"run {run}: the store did not open cleanly: {report['errors']} "
                            f"(files {report['left']}); kept in {data}-{run}")
            shutil.copytree(data, f"{data}-{run}")
            continue
        clean += 1
        state = store_state(report["entries"])
        match = [name for name, s in states if s == state]
        if not match:
            half_done += 1
            failures.append(f"run {run}: a state no step ends in ({nearest(state, states)}); "
                            f"kept in {data}-{run}")
            shutil.copytree(data, f"{data}-{run}")
            continue
        landed[match[-1]] += 1

    print("  kills landing after each step: " + ", ".join(f"{n} {c}" for n, c in landed.items()))
    print("  kills inside a commit, at: " + ", ".join(f"{s} {c}" for s, c in at_step.items()))
    if kills < args.runs:
        failures.append(f"only {kills} of {run} runs were killed before they ended")
    figure = (f"crash safety: {kills} SIGKILLs ({sum(at_step.values())} inside a commit), "
              f"{clean} stores opened cleanly, "
              f"{sum(landed.values())} at the end of a step, {half_done} half-done, "
              f"{mid_save} killed mid-save (temp file left); {finished_before} more runs ended before their kill")
    return common.finish(figure, failures)


if __name__ == "__main__":
    sys.exit(main())
