#!/usr/bin/env python3
"""The web build's benchmarks, printing `ratio` and `goal` as the others do
(bench/README.md):

  BM_WebEngineStep/SCENE   the engine's step with nothing drawn, the WebAssembly
                           build under Node over the native build, in alternate
                           rounds (goal 1.6)
  BM_WebHubFirstFrame      the page opened on 127.0.0.1 in headless Chromium to
                           the hub's first interactive frame, over 3 s (goal 1)
  BM_WebHubTransfer        what the hub's first frame fetched (wasm, script,
                           data), gzip-compressed as a server would send it,
                           over 10 MB (goal 1)

  bench/web_bench.py [--web build-web] [--native build] [--frames N] [--rounds N]

Needs ./scripts/web.sh --build-only, the web step program
(cmake --build build-web --target solvane_step_bench) and the native one
(cmake --build build --target solvane_step_bench)."""

import argparse
import gzip
import json
import os
import statistics
import subprocess
import sys
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))

import cdp  # noqa: E402
import serve  # noqa: E402

STEP_GOAL, HUB_GOAL_S, TRANSFER_GOAL_MB = 1.6, 3.0, 10.0


def step_run(command):
    done = subprocess.run(command, capture_output=True, text=True, timeout=600)
    results = {}
    for line in done.stdout.splitlines():
        if line.startswith("{"):
            row = json.loads(line)
            if "problem" in row:
                raise SystemExit("%s: %s" % (row["scene"], row["problem"]))
            results[row["scene"]] = row["step_us"]
    if done.returncode != 0 or not results:
        raise SystemExit("%s failed: %s" % (command[0], done.stderr[-400:]))
    return results


def engine_step(args):
    assets = os.path.join(ROOT, "assets")
    native = [os.path.join(args.native, "bench", "solvane_step_bench"), str(args.frames), assets]
    # emscripten 3.1.6 fetches its .wasm with fetch() when Node has one, which cannot read a file path.
    web = ["node", "--no-experimental-fetch", os.path.join(args.web, "bench", "solvane_step_bench.js"), str(args.frames), assets]
    sides = {"native": [], "web": []}
    for _ in range(args.rounds):  # alternately, so machine load hits both alike
        sides["native"].append(step_run(native))
        sides["web"].append(step_run(web))
    for scene in sides["native"][0]:
        n = statistics.median(r[scene] for r in sides["native"])
        w = statistics.median(r[scene] for r in sides["web"])
        print("BM_WebEngineStep/%-12s web_us=%.2f native_us=%.2f ratio=%.2f goal=%.1f"
              % (scene, w, n, w / n, STEP_GOAL))


def served_file(root, url):
    path = urllib.parse.urlparse(url).path.lstrip("/") or "index.html"
    full = os.path.normpath(os.path.join(root, path))
    return full if full.startswith(os.path.normpath(root)) and os.path.isfile(full) else None


def hub(args):
    dist = os.path.join(args.web, "dist")
    server = serve.Server(dist)
    browser = cdp.Browser()
    times, transfer = [], None
    try:
        for _ in range(args.rounds):
            context = browser.new_context()  # its own empty cache and store: a first visit
            start = time.monotonic()
            page = browser.new_page(server.url + "?fresh=1", context=context)
            page.wait_hub(60)
            times.append(time.monotonic() - start)
            if transfer is None:
                raw = packed = 0
                for url, encoded, finished in list(page.requests.values()):
                    if not finished:
                        continue
                    raw += encoded
                    local = served_file(dist, url)
                    if local:
                        with open(local, "rb") as f:
                            packed += len(gzip.compress(f.read(), 6))
                transfer = (raw, packed, len(page.requests))
            page.check()
            page.close()
            browser.dispose_context(context)
    finally:
        browser.close()
        server.close()
    first = times[0]
    print("BM_WebHubFirstFrame       first_s=%.2f median_s=%.2f ratio=%.2f goal=1"
          % (first, statistics.median(times), statistics.median(times) / HUB_GOAL_S))
    raw, packed, count = transfer
    print("BM_WebHubTransfer         requests=%d raw_mb=%.2f gzip_mb=%.2f ratio=%.2f goal=1"
          % (count, raw / 1e6, packed / 1e6, packed / 1e6 / TRANSFER_GOAL_MB))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--web", default=os.path.join(ROOT, "build-web"))
    parser.add_argument("--native", default=os.path.join(ROOT, "build"))
    parser.add_argument("--frames", type=int, default=3000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--only", choices=("step", "hub"))
    args = parser.parse_args()
    if args.only != "hub":
        engine_step(args)
    if args.only != "step":
        hub(args)


if __name__ == "__main__":
    main()
