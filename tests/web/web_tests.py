#!/usr/bin/env python3
"""The game's page in headless Chromium: loads to the hub, play scripts run in
the page, real touch and mouse input, saves across reloads and tab closes,
screenshots against the native renderer's.

  tests/web/web_tests.py --root build-web/dist [--only REGEX] [--jobs N] [--out DIR]
                         [--native build/frontend/solvane]
  tests/web/web_tests.py --stub        (the driver's stand-in page, tests/web/stub)

Prints one line a test and closes with "N passed, N failed"; exits 1 on a failure."""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import cdp  # noqa: E402
import png  # noqa: E402
import serve  # noqa: E402
from store import read_store  # noqa: E402

DESKTOP = dict(width=1280, height=720, scale=1.0, touch=False)
PHONE = dict(width=412, height=915, scale=2.6, touch=True)

# Where the shop's AutumnDemo3 item and the question's Yes button stand, as
# fractions of the page (x from the left, y from the top), for each shape.
TAPS = {
    # The flat hub's shop: three columns upright, six across.
    "game": {"landscape": {"item": (0.4227, 0.4167), "yes": (0.3984, 0.6528)},
             "portrait": {"item": (0.803, 0.217), "yes": (0.2975, 0.5765)}},
    "stub": {"landscape": {"item": (0.5, 0.5), "yes": (0.5, 0.75)},
             "portrait": {"item": (0.5, 0.5), "yes": (0.5, 0.75)}},
}

TESTS = []
TIME_SCALE = 1.0


def test(fn):
    TESTS.append(fn)
    return fn


class Run:
    def __init__(self, args):
        self.args = args
        self.stub = args.stub
        self.server = serve.Server(args.root)
        self.base = self.server.url
        self.browser = cdp.Browser()
        self.out = args.out
        os.makedirs(self.out, exist_ok=True)
        self.figures = []

    def url(self, **query):
        words = ["%s=%s" % (k, v) for k, v in query.items() if v is not None]
        return self.base + ("?" + "&".join(words) if words else "")

    def open(self, size=DESKTOP, context=None, **query):
        return self.browser.new_page(self.url(**query), context=context, **size)

    def taps(self, size, name):
        shape = "portrait" if size["height"] > size["width"] else "landscape"
        fx, fy = TAPS["stub" if self.stub else "game"][shape][name]
        return fx * size["width"], fy * size["height"]

    def close(self):
        self.browser.close()
        self.server.close()


class Isolated:
    """A browser context of its own for one test, so stores do not meet."""

    def __init__(self, run):
        self.run = run
        self.context = run.browser.new_context()
        self.pages = []

    def open(self, size=DESKTOP, **query):
        self.wait_free()
        page = self.run.open(size, context=self.context, **query)
        self.pages.append(page)
        return page

    def wait_free(self):
        """The game allows one tab per origin, and a closed tab lets its lock go
        a moment after it is gone: before a second game tab, wait for that."""
        if not self.pages:
            return
        if not hasattr(self, "reader"):
            self.reader = self.run.browser.new_page(self.run.base + "__blank", context=self.context)
            self.pages.append(self.reader)
        wait_lock_free(self.reader)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for page in self.pages:
            try:
                page.close()
            except cdp.DriverError:
                pass
        self.run.browser.dispose_context(self.context)


def expect(condition, text):
    if not condition:
        raise AssertionError(text)


def wait_hub(page, timeout=30):
    return page.wait_hub(timeout * TIME_SCALE)


def wait_script(page, timeout=120):
    state = page.wait_until(lambda s: s.get("script") and s["script"].get("done"),
                            "the play script's end", timeout * TIME_SCALE)
    return state["script"]


@test
def loads_to_hub(run):
    """The page loads to the hub's first interactive frame and goes on drawing."""
    with Isolated(run) as box:
        page = box.open(fresh=1)
        state = wait_hub(page)
        expect(state["scene"] == "Start", "the hub's scene is 'Start', not %r" % state["scene"])
        page.wait_frames(30)
        page.check()


@test
def script_outcome_reaches_driver(run):
    """A play script run in the page reports its pass, and a failing one its
    failure with the failing line."""
    passing, failing = "harness_checks", ("fail_stub" if run.stub else "fail/expectation")
    with Isolated(run) as box:
        page = box.open(fresh=1, script=passing)
        good = wait_script(page)
        expect(good["passed"], "%s failed in the page: %s" % (passing, good["log"][-400:]))
        page.close()
        bad = wait_script(box.open(fresh=1, script=failing))
        expect(not bad["passed"], "%s passed in the page, but it must fail" % failing)
        expect(bad["log"], "the failing script left no log")


def buy_by_input(run, size, press):
    with Isolated(run) as box:
        page = box.open(size, fresh=1, vr=0, script="web/web_touch_buy")
        wait_hub(page)
        page.wait_frames(10)
        press(page, *run.taps(size, "item"))
        page.wait_frames(10)
        press(page, *run.taps(size, "yes"))
        script = wait_script(page, timeout=30)
        expect(script["passed"], "the purchase by input failed: %s" % script["log"][-400:])
        store = read_store(page)
        expect(store.get("AutumnDemo3enabled") == 1 and store.get("Coins") == 95,
               "the store after the purchase: %s" % store)


@test
def touch_taps_buy(run):
    """On a phone-sized page with touch, two taps (the item, then Yes) buy an
    affordable item."""
    buy_by_input(run, PHONE, lambda page, x, y: page.tap(x, y))


@test
def mouse_click_buys(run):
    """On a desktop-sized page, two mouse clicks buy it."""
    buy_by_input(run, DESKTOP, lambda page, x, y: page.click(x, y))


@test
def purchase_survives_reload(run):
    """Buy, reload the page: the balance and the unlock are kept."""
    with Isolated(run) as box:
        page = box.open(fresh=1, script="shop_buy")
        script = wait_script(page)
        expect(script["passed"], "shop_buy failed in the page: %s" % script["log"][-400:])
        page.navigate(run.url())
        wait_hub(page)
        store = read_store(page)
        expect(store.get("Coins") == 95 and store.get("AutumnDemo3enabled") == 1,
               "after the reload the store holds %s" % {k: store.get(k) for k in ("Coins", "AutumnDemo3enabled")})


def wait_lock_free(page, timeout=10):
    """Until no page of the origin holds the game's one-tab lock: a closed tab
    lets it go a moment after it is gone."""
    end = time.monotonic() + timeout
    query = ("navigator.locks ? navigator.locks.query().then((s) => s.held.filter("
             "(l) => l.name === 'solvane-game').length) : 0")
    while page.eval(query, await_promise=True):
        expect(time.monotonic() < end, "the game's lock was still held %s s after its tab closed" % timeout)
        time.sleep(0.01)


def purchase_state(store):
    """'none', 'bought', or the half purchase found."""
    coins, unlocked = store.get("Coins"), store.get("AutumnDemo3enabled")
    if unlocked == 1 and coins == 95:
        return "bought"
    if unlocked in (None, 0) and coins in (None, 4, 100):
        return "none"
    return "half: Coins %s, AutumnDemo3enabled %s" % (coins, unlocked)


@test
def tab_close_never_half_a_purchase(run):
    """The tab is closed at random moments while shop_buy buys; the store each
    time holds the purchase whole or not at all. The moments spread over the
    purchase: both outcomes must be seen."""
    rng = random.Random(run.args.seed)
    closes = run.args.closes
    with Isolated(run) as box:
        # How long a purchase takes from the tab's opening, to spread the closes over.
        started = time.monotonic()
        page = box.open(fresh=1, script="shop_buy")
        page.wait_until(lambda s: s.get("hubReady"), "the hub", 60)
        while True:
            store = read_store(page)
            if purchase_state(store) == "bought":
                break
            expect(time.monotonic() - started < 60, "shop_buy did not buy within 60 s")
            time.sleep(0.02)
        span = time.monotonic() - started
        page.close()
        seen = {}
        reader = run.browser.new_page(run.base + "__blank", context=box.context)
        box.pages.append(reader)
        for _ in range(closes):
            wait_lock_free(reader)
            moment = rng.uniform(0.0, span * 1.5)
            tab = run.browser.new_page(run.url(fresh=1, script="shop_buy"), context=box.context)
            time.sleep(moment)
            tab.check()
            tab.close()
            outcome = purchase_state(read_store(reader))
            seen[outcome] = seen.get(outcome, 0) + 1
            expect(not outcome.startswith("half"), "closed after %.3f s: %s" % (moment, outcome))
        expect(seen.get("bought") and seen.get("none"),
               "the closes did not spread over the purchase (%s in %d closes)" % (seen, closes))
        run.figures.append("tab closes: %d, purchase whole %d, not made %d (over %.2f s)"
                           % (closes, seen.get("bought", 0), seen.get("none", 0), span * 1.5))


# The bound of the mean difference (0-255 a channel, over a grid of cell means)
# between the page's frame and the native renderer's frame of the same scene,
# view and screen. The two draw the same scene, camera and shaders; what stays
# is software GL's rounding, the sky's and the clouds' time, and text edges.
SHOT_BOUND = 6.0
SHOTS = [(scene, vr, size_name)
         for scene in ("Start", "AutumnDemo1") for vr in (0, 1) for size_name in ("desktop", "phone")]
SIZES = {"desktop": DESKTOP, "phone": PHONE}
# The page's script that brings each view and holds it, and the native game's.
STILL = {"Start": ("web/hub_still_view", None), "AutumnDemo1": ("web/autumn_still_view", "autumn_still_view")}
READY = "Still view ready"


def page_frame(run, box, scene, vr, size, plain=False):
    """The page's frame of the scene, as PNG bytes; `plain` opens the page
    without the run's planted fault (the stand-in's own reference)."""
    url = run.url if not plain else Run.url.__get__(run)
    name = STILL[scene][0]
    box.wait_free()
    page = run.browser.new_page(url(fresh=1, vr=vr, script=name), context=box.context, **size)
    box.pages.append(page)
    state = page.wait_until(lambda s: s.get("script") and (READY in s["script"]["log"] or s["script"]["done"]),
                            "%s holding its view" % name, 60 * TIME_SCALE)
    expect(not state["script"]["done"], "%s ended in the page: %s" % (name, state["script"]["log"][-300:]))
    shot = page.screenshot_png()
    page.close()
    return shot


def native_frame(run, scene, vr, pixels):
    """The native game's frame of the same scene, view and screen (headless,
    drawn in a hidden window; under xvfb-run when there is no display)."""
    work = tempfile.mkdtemp(prefix="solvane-native-shot-")
    script = os.path.join(work, "shot.play")
    with open(script, "w", encoding="utf-8") as f:
        f.write("set-pref VRMode int %d\n" % vr)
        if STILL[scene][1]:
            with open(os.path.join(ROOT, "tests", "play", STILL[scene][1] + ".play"), encoding="utf-8") as still:
                f.write(still.read())
        else:
            f.write("wait-frames 30\nexpect-no-error\n")
    out = os.path.join(work, "native.png")
    command = [run.args.native, "--headless", "--data-dir", os.path.join(work, "data"), "--seed", "1",
               "--size", "%dx%d" % pixels, "--scene", "Start", "--script", script, "--screenshot", out]
    if not os.environ.get("DISPLAY") and shutil.which("xvfb-run"):
        command = ["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24" % (max(pixels[0], 1280), max(pixels[1], 1024))] + command
    done = subprocess.run(command, capture_output=True, text=True, timeout=120)
    expect(done.returncode == 0 and os.path.isfile(out),
           "the native frame of %s failed: %s" % (scene, done.stderr[-400:]))
    with open(out, "rb") as f:
        return f.read()


@test
def screenshots_match_native(run):
    """The hub and AutumnDemo1, flat and stereo, desktop and phone (412x915 at
    2.6 with touch): each page frame within SHOT_BOUND of the native one."""
    worst = []
    with Isolated(run) as box:
        for scene, vr, size_name in SHOTS:
            size = SIZES[size_name]
            name = "%s_%s_%s" % (scene, "stereo" if vr else "flat", size_name)
            shot = page_frame(run, box, scene, vr, size)
            with open(os.path.join(run.out, name + ".web.png"), "wb") as f:
                f.write(shot)
            web = png.decode(shot)
            if run.stub:
                reference = page_frame(run, box, scene, vr, size, plain=True)
            else:
                reference = native_frame(run, scene, vr, (web[0], web[1]))
            with open(os.path.join(run.out, name + ".native.png"), "wb") as f:
                f.write(reference)
            difference = png.mean_difference(web, png.decode(reference))
            worst.append((difference, name))
            expect(difference <= SHOT_BOUND, "%s: mean difference %.1f over the bound %.1f (frames in %s)"
                   % (name, difference, SHOT_BOUND, run.out))
    worst.sort(reverse=True)
    run.figures.append("screenshots: worst mean difference %.1f (%s), bound %.1f"
                       % (worst[0][0], worst[0][1], SHOT_BOUND))


def script_options(name):
    """What a script's "# run-with:" and "# sizes:" lines ask of its run: the
    page size, or why the page cannot give it (None when it can). The page
    itself takes --scene from the line and runs scripts at the fixed step."""
    size, why = None, None
    with open(os.path.join(ROOT, "tests", "play", name + ".play"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("# sizes:") and size is None:
                w, h = line.split(":", 1)[1].split()[0].split("x")
                size = (int(w), int(h))
            if line.startswith("# assets: tests"):
                why = "runs the demo scenes of tests/assets, which the page does not carry"
            if line.startswith("# run-with:"):
                words = line.split(":", 1)[1].split()
                for i, word in enumerate(words):
                    if word == "--size":
                        w, h = words[i + 1].split("x")
                        size = (int(w), int(h))
                    elif word in ("--frames", "--ads", "--seed", "--record", "--data-dir"):
                        why = "needs the game's %s option, which the page has no way to pass" % word
    return size, why


def play_scripts(run):
    """(name, page size) of each script to run in the page, and the skipped
    ones with the reason."""
    if run.stub:
        return [("harness_checks", DESKTOP)], {}
    names = sorted(f[:-5] for f in os.listdir(os.path.join(ROOT, "tests", "play")) if f.endswith(".play"))
    skip = {} if run.args.all_scripts else read_skip_list()
    chosen = []
    for name in names:
        size, why = script_options(name)
        if name in skip or why:
            skip.setdefault(name, why)
            continue
        page = dict(DESKTOP)
        if size:
            page.update(width=size[0], height=size[1])
        chosen.append((name, page))
    return chosen, skip


def read_skip_list():
    skip = {}
    with open(os.path.join(HERE, "play_skip.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                name, _, why = line.partition(":")
                skip[name.strip()] = why.strip()
    return skip


@test
def play_suite(run):
    """Every play script that can run in the page passes there (the ones that
    cannot are listed in play_skip.txt with the reason)."""
    names, skipped = play_scripts(run)
    if run.args.scripts:
        names = [(n, size) for n, size in names if re.search(run.args.scripts, n)]

    def one(entry):
        name, size = entry
        start = time.monotonic()
        with Isolated(run) as box:
            try:
                script = wait_script(box.open(size, fresh=1, script=name), timeout=run.args.script_timeout)
                problem = None if script["passed"] else script["log"][-600:]
            except (cdp.DriverError, AssertionError) as e:
                problem = str(e)[-600:]
        if run.args.verbose:
            print("  %s %s (%.1f s)" % ("ok  " if problem is None else "FAIL", name, time.monotonic() - start),
                  flush=True)
        return name, problem

    failed = []
    with concurrent.futures.ThreadPoolExecutor(run.args.jobs) as pool:
        for name, problem in pool.map(one, names):
            if problem is not None:
                failed.append("%s: %s" % (name, problem))
    run.figures.append("play scripts in the page: %d run, %d failed, %d cannot run there (play_skip.txt)"
                       % (len(names), len(failed), len(skipped)))
    expect(not failed, "%d of %d scripts failed:\n  %s" % (len(failed), len(names), "\n  ".join(failed)))


def parse_args(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(ROOT, "build-web", "dist"))
    parser.add_argument("--stub", action="store_true", help="test the driver's stand-in page")
    parser.add_argument("--only", default="", help="run the tests whose names match")
    parser.add_argument("--jobs", type=int, default=2, help="pages at once in the play suite")
    parser.add_argument("--closes", type=int, default=50)
    parser.add_argument("--scripts", default="", help="the play suite's scripts whose names match")
    parser.add_argument("--script-timeout", type=float, default=120, help="seconds a play script may take")
    parser.add_argument("--all-scripts", action="store_true", help="the play suite without play_skip.txt")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "solvane-web-tests"))
    parser.add_argument("--native", default=os.path.join(ROOT, "build", "frontend", "solvane"))
    parser.add_argument("--timeout-scale", type=float, default=1.0,
                        help="scales the waits (the driver's own checks shorten them)")
    args = parser.parse_args(argv)
    if args.stub:
        args.root = os.path.join(HERE, "stub")
    global TIME_SCALE
    TIME_SCALE = args.timeout_scale
    return args


def main():
    args = parse_args()
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        print("no page at %s (build it with ./scripts/web.sh --build-only)" % args.root)
        return 2
    run = Run(args)
    passed = failed = 0
    try:
        for fn in TESTS:
            if args.only and not re.search(args.only, fn.__name__):
                continue
            start = time.monotonic()
            try:
                fn(run)
                passed += 1
                print("PASS %s (%.1f s)" % (fn.__name__, time.monotonic() - start), flush=True)
            except Exception as e:  # every failure is reported and the next test runs
                failed += 1
                print("FAIL %s (%.1f s): %s" % (fn.__name__, time.monotonic() - start, e), flush=True)
                if not isinstance(e, (AssertionError, cdp.DriverError)):
                    traceback.print_exc()
    finally:
        run.close()
    for line in run.figures:
        print("  " + line)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
