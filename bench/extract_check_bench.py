#!/usr/bin/env python3
"""What the first pass of `vorrin extract` costs: the pass that, without a terminal and
without --overwrite or --skip-existing, checks every name and target before anything is
written.

A copy of a real tree (by default the system's headers) is packed behind the native
expander; then, in interleaved rounds with medians taken, as whole processes:
  - `vorrin test`;
  - `vorrin extract` into an empty folder with --overwrite (no first pass);
  - `vorrin extract` into a new folder without options (no first pass: nothing can exist);
  - `vorrin extract` into an empty folder without options (first pass, then the writing);
  - `vorrin extract` into a full folder without options (first pass, then the refusal).
Wall-clock and CPU (user + system) times; the machine may be shared, CPU is the steadier.

usage: bench/extract_check_bench.py [--tree DIR] [--runs N] [--vorrin PATH]
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import tempfile
import time

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def timed(command, cwd, expect):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    code = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if code != expect:
        raise SystemExit(f"{command}: exit code {code}, not {expect}")
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tree", default="/usr/include")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--vorrin", default=os.path.join(SOURCE_DIR, "build", "native", "vorrin"))
    args = parser.parse_args()
    vorrin = os.path.abspath(args.vorrin)
    with tempfile.TemporaryDirectory(prefix="extract-check-") as work:
        shutil.copytree(args.tree, os.path.join(work, "tree"), symlinks=True)
        subprocess.run([vorrin, "create", "in.exe", "tree", "--stub", "native", "-q"], cwd=work, check=True)
        subprocess.run([vorrin, "extract", "in.exe", "-C", "full", "-q"], cwd=work, check=True)
        runs = {
            "test": ([vorrin, "test", "in.exe", "-q"], 0, None),
            "extract --overwrite (no first pass)": ([vorrin, "extract", "in.exe", "-C", "out", "-q", "--overwrite"], 0, "empty"),
            "extract, new folder (no first pass)": ([vorrin, "extract", "in.exe", "-C", "out", "-q"], 0, "new"),
            "extract (first pass, then writing)": ([vorrin, "extract", "in.exe", "-C", "out", "-q"], 0, "empty"),
            "extract (first pass, then refusal)": ([vorrin, "extract", "in.exe", "-C", "full", "-q"], 2, None),
        }
        times = {name: [] for name in runs}
        for _ in range(args.runs):
            for name, (command, expect, fresh) in runs.items():
                if fresh:
                    shutil.rmtree(os.path.join(work, "out"), ignore_errors=True)
                if fresh == "empty":
                    os.mkdir(os.path.join(work, "out"))
                times[name].append(timed(command, work, expect))
        files = sum(len(f) for _, _, f in os.walk(os.path.join(work, "tree")))
        size = os.path.getsize(os.path.join(work, "in.exe"))
        print(f"tree {args.tree}: {files:,} files, archive {size:,} bytes, {args.runs} rounds, medians")
        test_wall = statistics.median(w for w, _ in times["test"])
        test_cpu = statistics.median(c for _, c in times["test"])
        print(f"{'':40}  {'wall s':>7}  {'cpu s':>7}  {'wall/test':>9}  {'cpu/test':>8}")
        for name in runs:
            wall = statistics.median(w for w, _ in times[name])
            cpu = statistics.median(c for _, c in times[name])
            print(f"{name:40}  {wall:7.3f}  {cpu:7.3f}  {wall / test_wall:9.2f}  {cpu / test_cpu:8.2f}")


if __name__ == "__main__":
    main()
