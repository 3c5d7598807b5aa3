"""What the reliability harnesses share: where the game and the repo are, runs
of the game headless, play scripts cut into steps, and the one-line figure
that each harness prints last."""

import argparse
import json
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def arguments(description, **counts):
    """The options every harness takes, plus its own counts (name=default)."""
    p = argparse.ArgumentParser(description=description)
    build = os.environ.get("SOLVANE_BUILD_DIR", os.path.join(ROOT, "build"))
    p.add_argument("--build", default=build, help="the build folder (default: build/)")
    p.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    p.add_argument("--work", default=None, help="scratch folder (default: BUILD/reliability/NAME)")
    p.add_argument("--seed", type=int, default=1, help="seed of the harness's own draws")
    for name, default in counts.items():
        p.add_argument("--" + name.replace("_", "-"), type=type(default), default=default)
    return p


def game(args):
    return os.path.join(args.build, "frontend", "solvane")


def test_game(args):
    """The test build of the game: the same game with the planted file faults
    (SOLVANE_FILE_FAULT) that the crash harness stops it with."""
    return os.path.join(args.build, "tests", "solvane_with_demo")


def fresh_dir(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def game_command(args, data_dir, script=None, extra=()):
    cmd = [getattr(args, "game", None) or game(args), "--headless", "--assets", args.assets, "--data-dir", data_dir]
    if script:
        cmd += ["--script", script]
    return cmd + list(extra)


def run_game(args, data_dir, script=None, extra=(), timeout=600, env=None):
    """Runs the game to its end; (exit code, error output)."""
    r = subprocess.run(game_command(args, data_dir, script, extra), stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, timeout=timeout, text=True, errors="replace", env=env)
    return r.returncode, r.stderr


def check_store(args, data_dir):
    """Opens the store in data_dir as the game would (tools/reliability/store_check.cpp)."""
    tool = os.path.join(args.build, "tools", "solvane_store_check")
    r = subprocess.run([tool, data_dir], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                       timeout=60)
    try:
        return json.loads(r.stdout)
    except ValueError:
        return {"ok": False, "errors": ["store check printed no report: " + r.stderr.strip()],
                "entries": {}, "left": [], "backup": "?"}


def split_steps(path):
    """The lines of a play script and the indexes after which each '# step: NAME' ends a step."""
    with open(path) as f:
        lines = f.read().splitlines()
    steps = [(i, line.split(":", 1)[1].strip()) for i, line in enumerate(lines) if line.startswith("# step:")]
    return lines, steps


def write_script(path, lines):
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


def finish(figure, failures):
    """Prints the failures (at most 20), then the figure as the last line; the exit code."""
    for f in failures[:20]:
        print("FAILED: " + f)
    if len(failures) > 20:
        print(f"FAILED: ... and {len(failures) - 20} more")
    print(figure)
    sys.stdout.flush()
    return 1 if failures else 0
