#!/usr/bin/env python3
"""Ad chaos: launches of a mini-app (with their interstitial) and rewarded
top-ups in the shop, each under a random answer of the simulated ad network:
a fill that runs its time, a fill closed early, a fill never closed (the
player closes it after 12 s), no fill, a load error or a show failure, with a
latency of up to 30 s, past the waits of both screens. No screen may be
stuck: after every tap and every close, the next screen (the ad, the
interstitial screen's next control, the mini-app's scene, the shop or the
popup's answer, or its notice that the video is not available) comes within
12 s of game time. Every top-up pays exactly what its ad granted: once for an
ad that ran its time, never for one that was not shown (no double and no lost
rewards, counted from the game's log). The trials are play scripts
(generated here, run headless at the fixed step), so the times are game time.

    tools/reliability/ad_chaos.py [--trials 1000] [--seed N] [--build DIR]

Prints the outcomes by kind; the last line is the figure."""

import collections
import concurrent.futures
import os
import random
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

LIMIT = 12  # seconds of game time a screen may wait for the next
ANSWERS = ["runs its time", "closed early", "never closed", "no fill", "load error", "show fails"]
# A launch whose ad fills after the interstitial screen has gone on is reported as "answer too late".
SHOWN = {"runs its time", "closed early", "never closed"}
DURATION = {"interstitial": 5, "rewarded": 10}  # the network's default showSeconds
TRIALS_PER_RUN = 50
# The interstitial screen goes on without an ad that has not answered in this
# time (InterstitialLoader.answerTimeout, unset in the start scene): a later fill is not shown.
INTERSTITIAL_TIMEOUT = 5
LOADER = "Canvas/Menu/InterstitialLoader"
# The popup gives up on a rewarded ad that has not answered in this time
# (PopUp.answerTimeout, unset in the start scene) and says the video is not available.
POPUP_TIMEOUT = 8
POPUP = "Canvas/Menu/PopUp"
NOTICE = "The video is not available right now. Please try again later."
MAX_LATENCY = 30
# Paid and granted rewards are counted from these log lines, between the trials' marks.
PAID = "GIVE REWARD"
GRANTED = "Rewarded ad granted a reward"
MARK = "ad chaos trial "

MENU = "Canvas/Menu"
WAIT = f"within {LIMIT}"


def network(kind, answer, latency):
    fill = {"no fill": "nofill", "load error": 'error "No connection."'}.get(answer, "fill")
    return [f"ad-network {kind} {fill}",
            f"ad-network {kind} {'showfail' if answer == 'show fails' else 'showok'}",
            f"ad-network {kind} latency {latency:.3f}",
            f"ad-autoclose {'no' if answer == 'never closed' else 'yes'}"]


def watch_ad(kind, answer, rng):
    """The player in front of a shown ad, until it is closed."""
    lines = [f"wait-until expect-ad-shown {kind} {WAIT}"]
    if answer == "runs its time":
        lines.append(f"wait-until expect-no-ad-shown within {DURATION[kind] + 1}")
    elif answer == "closed early":
        lines += [f"wait {rng.uniform(0.2, DURATION[kind] - 0.2):.3f}", "ad-close"]
    else:  # never closed: still there after the limit, closable; the player closes it
        lines += [f"wait {LIMIT}", f"expect-ad-shown {kind}", "ad-close"]
    return lines


def launch(answer, latency, rng):
    lines = [f"click {MENU}/MainView/Shop/AutumnDemo1", f"click {MENU}/ItemSettings/Play"]
    if answer in SHOWN and latency < INTERSTITIAL_TIMEOUT:
        lines += watch_ad("interstitial", answer, rng)
    return lines + [f"wait-until expect-active {MENU}/InterstitialLoader/Next {WAIT}",
                    f"click {MENU}/InterstitialLoader/Next",
                    f"wait-until expect-active-scene AutumnDemo1 {WAIT}",
                    "click Canvas/Back",
                    f"wait-until expect-active {MENU}/MainView {WAIT}"]


def top_up(answer, latency, rng):
    lines = [f"click {MENU}/MainView/Shop/Shooter", f"click {MENU}/PopUp/Box/Yes"]
    if latency >= POPUP_TIMEOUT:
        # The popup gives up: the notice and OK; the answer, when it comes, changes nothing.
        return lines + [f"wait-until expect-active {POPUP}/Box/OK {WAIT}",
                        f"expect-text {POPUP}/Box/Question \"{NOTICE}\"",
                        f"wait {latency - POPUP_TIMEOUT + 0.5:.3f}",
                        "expect-no-ad-shown", f"expect-active {POPUP}/Box/OK",
                        f"click {POPUP}/Box/OK", f"wait-until expect-active {MENU}/MainView {WAIT}"]
    if answer not in SHOWN:
        return lines + [f"wait-until expect-active {MENU}/MainView {WAIT}"]
    lines += watch_ad("rewarded", answer, rng)
    # Closed before its time: no reward, the question again; otherwise the reward and OK.
    button = "No" if answer == "closed early" else "OK"
    lines += [f"wait-until expect-active {MENU}/PopUp/Box/{button} {WAIT}", f"click {MENU}/PopUp/Box/{button}",
              f"wait-until expect-active {MENU}/MainView {WAIT}"]
    if button == "OK":
        # Back to an empty purse, so that the next top-up is offered again.
        lines += ["set-pref Coins int 0", "set-pref Diamonds int 0", "load-scene Start",
                  f"wait-until expect-active {MENU}/MainView {WAIT}"]
    return lines


def make_trials(count, rng):
    trials = []
    for _ in range(count):
        what = rng.choice(["launch", "top-up"])
        answer = rng.choice(ANSWERS)
        timeout = INTERSTITIAL_TIMEOUT if what == "launch" else POPUP_TIMEOUT
        # Two in three within 10 s, around both screens' waits; the others far past them.
        def draw():
            return rng.uniform(0, 10) if rng.random() < 2 / 3 else rng.uniform(10, MAX_LATENCY)
        latency = draw()
        # Which of an answer and the screen's time-out comes first is a matter of one frame here.
        while abs(latency - timeout) < 0.1:
            latency = draw()
        kind = "interstitial" if what == "launch" else "rewarded"
        body = network(kind, answer, latency) + (launch if what == "launch" else top_up)(answer, latency, rng)
        # A launch's late failure leads on as an early one does; a top-up's late answer, whatever it is, to the notice.
        late = latency >= timeout and (answer in SHOWN or what == "top-up")
        # An ad that is shown and runs its time grants one reward, which the popup pays once.
        rewards = 1 if what == "top-up" and not late and answer in ("runs its time", "never closed") else 0
        trials.append({"what": what, "answer": "answer too late" if late else answer, "latency": latency,
                       "rewards": rewards, "lines": body})
    return trials


GAME_TIME = re.compile(r"Ran \d+ frames \(([0-9.]+) s of game time\)")
TRIAL_MARK = re.compile(re.escape(MARK) + r"(\d+)$")


def count_rewards(err, counts):
    """Adds each trial's paid and granted rewards, from the log of one game, to counts[trial]."""
    trial = None
    for line in err.splitlines():
        m = TRIAL_MARK.search(line)
        if m:
            trial = int(m.group(1))
            counts.setdefault(trial, [0, 0])
        elif trial is not None and PAID in line:
            counts[trial][0] += 1
        elif trial is not None and GRANTED in line:
            counts[trial][1] += 1


def run_trials(args, work, index, trials):
    """Runs the trials in one game; after a failed one the rest go on in a new game.
    Returns ((trial index, failure text) for each failed trial, seconds of game time,
    {trial index: [rewards paid, rewards granted]})."""
    failures = []
    rewards = {}
    seconds = 0.0
    start = 0
    while start < len(trials):
        # The rating prompt stays away (it is not what is measured here).
        lines = ["set-pref Coins int 0", "set-pref Diamonds int 0", "set-pref Rated int 1", "wait-frames 2",
                 f"expect-active {MENU}/MainView",
                 f"expect-field {LOADER} InterstitialLoader answerTimeout {INTERSTITIAL_TIMEOUT}",
                 f"expect-field {POPUP} PopUp answerTimeout {POPUP_TIMEOUT}"]
        owner = {}
        for t in range(start, len(trials)):
            lines.append(f"# trial {t}: {trials[t]['what']}, {trials[t]['answer']}")
            lines.append(f"log info {MARK}{t}")
            for line in trials[t]["lines"]:
                lines.append(line)
                owner[len(lines)] = t
        lines += ["expect-no-error", "quit"]
        name = f"chaos-{index}-{start}"
        script = common.write_script(os.path.join(work, name + ".play"), lines)
        data = common.fresh_dir(os.path.join(work, name))
        code, err = common.run_game(args, data, script, ["--seed", str(index + 1)])
        seconds += sum(float(m) for m in GAME_TIME.findall(err))
        count_rewards(err, rewards)
        if code == 0:
            break
        at = re.search(re.escape(script) + r":(\d+): (.*)\n(.*)", err)
        if not at or int(at.group(1)) not in owner:
            failures.append((start, f"run {name} ended with {code} outside a trial:\n{err[-2000:]}"))
            break
        failed = owner[int(at.group(1))]
        failures.append((failed, f"{at.group(2)} / {at.group(3).strip()} ({script}:{at.group(1)})"))
        start = failed + 1
    return failures, seconds, rewards


def main():
    args = common.arguments(__doc__.split("\n\n")[0], trials=1000).parse_args()
    work = common.fresh_dir(args.work or os.path.join(args.build, "reliability", "ad_chaos"))
    rng = random.Random(args.seed)
    trials = make_trials(args.trials, rng)
    chunks = [trials[i:i + TRIALS_PER_RUN] for i in range(0, len(trials), TRIALS_PER_RUN)]
    failed = {}
    paid = {}  # trial: [paid, granted]
    seconds = 0.0
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        runs = [pool.submit(run_trials, args, work, i, chunk) for i, chunk in enumerate(chunks)]
        for i, run in enumerate(runs):
            failures, played, rewards = run.result()
            seconds += played
            for t, text in failures:
                failed[i * TRIALS_PER_RUN + t] = text
            for t, counts in rewards.items():
                paid[i * TRIALS_PER_RUN + t] = counts

    # Paid against granted for every trial; against what was expected only for
    # a trial that went its whole way (one cut short is counted stuck).
    double, lost = [], []
    for i, t in enumerate(trials):
        got, granted = paid.get(i, [0, 0])
        whole = i not in failed
        if got > granted or (whole and got > t["rewards"]):
            double.append(i)
        elif got < granted or (whole and got < t["rewards"]):
            lost.append(i)

    table = collections.Counter((t["what"], t["answer"]) for t in trials)
    bad = collections.Counter((trials[i]["what"], trials[i]["answer"]) for i in failed)
    print(f"{'trial':<8} {'ad network':<15} {'runs':>5} {'reached':>8} {'paid':>5}")
    for what in ("launch", "top-up"):
        for answer in ANSWERS + ["answer too late"]:
            n = table[(what, answer)]
            got = sum(paid.get(i, [0, 0])[0] for i, t in enumerate(trials) if (t["what"], t["answer"]) == (what, answer))
            print(f"{what:<8} {answer:<15} {n:>5} {n - bad[(what, answer)]:>8} {got:>5}")
    latest = max(t["latency"] for t in trials)
    def name(i):
        return f"trial {i} ({trials[i]['what']}, {trials[i]['answer']}, latency {trials[i]['latency']:.2f} s)"
    failures = [f"{name(i)}: {text}" for i, text in sorted(failed.items())]
    failures += [f"{name(i)}: paid {paid[i][0]} rewards for {paid[i][1]} granted, "
                 f"{trials[i]['rewards']} expected" for i in double + lost]
    top_ups = sum(1 for t in trials if t["what"] == "top-up")
    figure = (f"ad chaos: {len(trials)} launches and top-ups, {len(trials) - len(failed)} reached their scene "
              f"or a way back within {LIMIT} s of game time, {len(failed)} stuck; {top_ups} top-ups paid "
              f"{sum(p[0] for p in paid.values())} rewards, {len(double)} double, {len(lost)} lost; "
              f"latencies up to {latest:.1f} s; {seconds / 3600:.1f} h of game time")
    return common.finish(figure, failures)


if __name__ == "__main__":
    sys.exit(main())
