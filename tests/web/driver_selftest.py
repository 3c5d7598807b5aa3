#!/usr/bin/env python3
"""The browser tests must be able to fail: each planted fault of the driver's
stand-in page (tests/web/stub, ?fault=NAME) makes the test that should catch it
fail with the text that names it, and the page without a fault passes them all.

  tests/web/driver_selftest.py        closes with "N passed, N failed"."""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import web_tests  # noqa: E402

# fault, the test that must catch it, a text its failure must hold
PLANTED = [
    ("throw", "loads_to_hub", "page error: Uncaught"),
    ("reject", "loads_to_hub", "(in promise)"),
    ("console", "loads_to_hub", "console.error: planted console error"),
    ("abort", "loads_to_hub", "console.error: abort(planted)"),
    ("quietabort", "loads_to_hub", "the game failed: abort(planted)"),
    ("nohub", "loads_to_hub", "the hub's first interactive frame: not within"),
    ("scriptfail", "script_outcome_reaches_driver", "harness_checks failed in the page"),
    ("scriptpass", "script_outcome_reaches_driver", "passed in the page, but it must fail"),
    ("deaf", "touch_taps_buy", "the play script's end: not within"),
    ("deaf", "mouse_click_buys", "the play script's end: not within"),
    ("noflush", "purchase_survives_reload", "after the reload the store holds"),
    ("split", "tab_close_never_half_a_purchase", "half: Coins 95, AutumnDemo3enabled None"),
    ("flip", "screenshots_match_native", "Start_flat_desktop: mean difference"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--only", default="")
    options = parser.parse_args()
    args = web_tests.parse_args(["--stub", "--closes", "50", "--timeout-scale", "0.2"])
    run = web_tests.Run(args)
    tests = {fn.__name__: fn for fn in web_tests.TESTS}
    plain = run.url
    passed = failed = 0

    def report(ok, name, text):
        nonlocal passed, failed
        passed, failed = passed + ok, failed + (not ok)
        print("%s %s%s" % ("PASS" if ok else "FAIL", name, "" if ok else ": " + text), flush=True)

    try:
        for name, fn in tests.items():
            if options.only and options.only not in name:
                continue
            run.url = plain
            try:
                fn(run)
                report(True, "clean." + name, "")
            except Exception as e:
                report(False, "clean." + name, "the page without a fault failed: %s" % e)
        for fault, name, text in PLANTED:
            if options.only and options.only not in name:
                continue
            run.url = lambda fault=fault, **q: plain(fault=fault, **q)
            start = time.monotonic()
            try:
                tests[name](run)
                report(False, "%s.%s" % (fault, name), "passed with the fault planted")
            except Exception as e:
                caught = text in str(e)
                report(caught, "%s.%s" % (fault, name),
                       "failed, but not with %r: %s" % (text, str(e)[:300]))
            if time.monotonic() - start > 30:
                print("  (slow: %.0f s)" % (time.monotonic() - start))
    finally:
        run.close()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
