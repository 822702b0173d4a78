#!/usr/bin/env python3
"""Compression sizes, speed and memory side by side, in one run, on the same real files.

Each file of the corpus is packed as one member by compress_file at levels 1, 6 and 9 and
in the extreme mode (9e), and every one of those members is decoded back and compared
(compress_file --verify).
Beside them: gzip -9, and deflate level 9 held to the same 8 KiB window as our format
(raw deflate with 13 window bits, through Python's zlib). Then, as whole processes with
their output thrown away, runs interleaved and the median taken:
  - the default level (compress_file -6) against gzip -6, per file;
  - `vorrin create -9 -j 1` and `vorrin create -9e -j 1` against gzip -9, per file;
  - the peak memory of `vorrin create -j 1` on the corpus's largest file at levels 1, 6
    and 9, as the system accounts it (the maximum resident set of that one process);
  - `vorrin create -j 1` against `-j 2` on a copy of a real folder tree (the system's C
    and C++ headers by default), whose two archives must be the same bytes;
  - `vorrin create -j 1` against `-j 2` at levels 6 and 9 on one large file, the corpus's
    files repeated and cut to 300,000,000 bytes (--large-bytes), whose archives must be
    the same bytes, with the peak memory of each.

usage: bench/run_bench.py [CORPUS_DIR] [--runs N] [--tree DIR] [--tree-only] [--large-only] [--build DIR]
  CORPUS_DIR defaults to ../shared/bench-corpus beside the source tree. Without --build the
  native preset's compress_file, vorrin and expander are built (if needed) and used.
  --tree-only measures the folder tree alone, --large-only the large file alone.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zlib

LEVELS = (1, 6, 9, "9e")
LARGE_LEVELS = (6, 9)
DEFAULT_LEVEL = 6
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(build_dir):
    if build_dir:
        return build_dir
    subprocess.run(["cmake", "--build", "--preset", "native", "--target", "compress_file", "vorrin", "expander"],
                   cwd=SOURCE_DIR, check=True, stdout=subprocess.DEVNULL)
    return os.path.join(SOURCE_DIR, "build", "native")


def our_size(tool, level, path, scratch):
    """Packs `path` at `level`, checks that it decodes back, and returns the packed size."""
    out = os.path.join(scratch, "member")
    result = subprocess.run([tool, f"-{level}", "--verify", path, out], stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit(f"round trip failed: {os.path.basename(path)} at level {level}: {result.stderr.strip()}")
    return os.path.getsize(out)


def gzip_size(path):
    with open(path, "rb") as f:
        return len(subprocess.run(["gzip", "-9", "-c"], stdin=f, stdout=subprocess.PIPE, check=True).stdout)


def deflate_8k_size(data):
    coder = zlib.compressobj(9, zlib.DEFLATED, -13, 9)
    return len(coder.compress(data) + coder.flush())


def run(command):
    """Wall-clock and CPU (user + system) seconds of one whole process, output discarded."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    err = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(command)} failed: {err.strip()}")
    return wall, usage.ru_utime + usage.ru_stime


def peak_kilobytes(command):
    """The peak resident set of one process, as the system accounts it. Measured through
    GNU time, a small program: a process started straight from this one would count the
    interpreter's own pages, which it shares until it runs the command."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed: {result.stderr.strip()}")
    return int(result.stderr.strip().splitlines()[-1])


def medians(pairs_of_commands, runs):
    """Runs each pair of commands `runs` times, the two sides in turn; median wall and CPU
    seconds of each side."""
    results = [([], []) for _ in pairs_of_commands]
    for command_a, command_b in pairs_of_commands:  # warm the page cache for both
        run(command_a)
        run(command_b)
    for _ in range(runs):
        for (ours, theirs), (command_a, command_b) in zip(results, pairs_of_commands):
            ours.append(run(command_a))
            theirs.append(run(command_b))
    median = lambda samples, i: statistics.median(s[i] for s in samples)
    return [{"ours_wall": median(ours, 0), "ours_cpu": median(ours, 1),
             "their_wall": median(theirs, 0), "their_cpu": median(theirs, 1)} for ours, theirs in results]


def percent(a, b):
    return f"{100.0 * (a - b) / b:+.1f}%"


def print_table(header, lines, total_rule=True):
    widths = [max(len(line[i]) for line in [header] + lines) for i in range(len(header))]
    for n, line in enumerate([header] + lines):
        print("  ".join(cell.ljust(widths[i]) if i == 0 else cell.rjust(widths[i]) for i, cell in enumerate(line)))
        if n == 0 or (total_rule and n == len(lines) - 1):
            print("  ".join("-" * w for w in widths))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("corpus", nargs="?",
                        default=os.path.join(os.path.dirname(SOURCE_DIR), "shared", "bench-corpus"))
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each side (median taken)")
    parser.add_argument("--tree", default="/usr/include", help="the folder tree packed with -j 1 and -j 2")
    parser.add_argument("--tree-only", action="store_true", help="measure the folder tree alone")
    parser.add_argument("--large-only", action="store_true", help="measure the large file alone")
    parser.add_argument("--large-bytes", type=int, default=300_000_000, help="the large file's size")
    parser.add_argument("--build", help="the build folder holding vorrin, expander and bench/compress_file")
    args = parser.parse_args()

    build_dir = build(args.build)
    compress_file = os.path.join(build_dir, "bench", "compress_file")
    vorrin = os.path.join(build_dir, "vorrin")
    stub = os.path.join(build_dir, "expander")

    def create(level, jobs, source, out):
        return [vorrin, "create", out, source, "--stub", stub, "-q", f"-{level}", "-j", str(jobs)]

    if args.tree_only:
        with tempfile.TemporaryDirectory() as scratch:
            print_tree_table(args.tree, measure_tree(create, args.tree, args.runs, scratch))
        return

    files = sorted(f for f in os.listdir(args.corpus)
                   if os.path.isfile(os.path.join(args.corpus, f)) and f not in ("README.md", "SHA256SUMS"))
    if not files:
        sys.exit(f"no files in {args.corpus}")
    paths = [os.path.join(args.corpus, name) for name in files]

    if args.large_only:
        with tempfile.TemporaryDirectory() as scratch:
            print_large_table(measure_large(create, paths, args.large_bytes, args.runs, scratch))
        return

    with tempfile.TemporaryDirectory() as scratch:
        archive = os.path.join(scratch, "out.exe")
        rows = []
        for name, path in zip(files, paths):
            with open(path, "rb") as f:
                data = f.read()
            row = {"name": name, "bytes": len(data)}
            for level in LEVELS:
                row[level] = our_size(compress_file, level, path, scratch)
            row["gzip9"] = gzip_size(path)
            row["deflate8k"] = deflate_8k_size(data)
            rows.append(row)
        print("measured sizes", file=sys.stderr)

        default_times = medians([([compress_file, f"-{DEFAULT_LEVEL}", p], ["gzip", f"-{DEFAULT_LEVEL}", "-c", p])
                                 for p in paths], args.runs)
        top_times = medians([(create(9, 1, p, archive), ["gzip", "-9", "-c", p]) for p in paths], args.runs)
        extreme_times = medians([(create("9e", 1, p, archive), ["gzip", "-9", "-c", p]) for p in paths], args.runs)
        for row, six, nine, extreme in zip(rows, default_times, top_times, extreme_times):
            row.update({f"six_{k}": v for k, v in six.items()})
            row.update({f"nine_{k}": v for k, v in nine.items()})
            row.update({f"extreme_{k}": v for k, v in extreme.items()})
        print("measured times", file=sys.stderr)

        largest = max(paths, key=os.path.getsize)
        memory = {level: max(peak_kilobytes(create(level, 1, largest, archive)) for _ in range(2)) for level in LEVELS}
        print("measured memory", file=sys.stderr)

        tree = measure_tree(create, args.tree, args.runs, scratch)
        large = measure_large(create, paths, args.large_bytes, args.runs, scratch)

    total = {"name": "TOTAL"}
    for key in rows[0]:
        if key != "name":
            total[key] = sum(r[key] for r in rows)
    rows.append(total)
    print_table(["file", "bytes", "L1", "L6", "L9", "L9e", "gzip -9", "deflate 8K", "L9 vs gz9", "L9 vs d8K",
                 "L9e vs L9"],
                [[r["name"], f"{r['bytes']:,}", *(f"{r[level]:,}" for level in LEVELS), f"{r['gzip9']:,}",
                  f"{r['deflate8k']:,}", percent(r[9], r["gzip9"]), percent(r[9], r["deflate8k"]),
                  percent(r["9e"], r[9])] for r in rows])
    print()
    print_table(["file", "L6 s", "gzip -6 s", "L6/gz6 wall", "L6/gz6 cpu", "L9 s", "gzip -9 s", "L9/gz9 wall",
                 "L9/gz9 cpu"],
                [[r["name"], f"{r['six_ours_wall']:.3f}", f"{r['six_their_wall']:.3f}",
                  f"{r['six_ours_wall'] / r['six_their_wall']:.2f}", f"{r['six_ours_cpu'] / r['six_their_cpu']:.2f}",
                  f"{r['nine_ours_wall']:.3f}", f"{r['nine_their_wall']:.3f}",
                  f"{r['nine_ours_wall'] / r['nine_their_wall']:.2f}",
                  f"{r['nine_ours_cpu'] / r['nine_their_cpu']:.2f}"] for r in rows])
    print()
    print_table(["file", "L9e s", "gzip -9 s", "L9e/gz9 wall", "L9e/gz9 cpu"],
                [[r["name"], f"{r['extreme_ours_wall']:.3f}", f"{r['extreme_their_wall']:.3f}",
                  f"{r['extreme_ours_wall'] / r['extreme_their_wall']:.2f}",
                  f"{r['extreme_ours_cpu'] / r['extreme_their_cpu']:.2f}"] for r in rows])
    print()
    print_table(["largest file", "bytes", *(f"L{level} peak MB" for level in LEVELS)],
                [[os.path.basename(largest), f"{os.path.getsize(largest):,}",
                  *(f"{memory[level] / 1024:.1f}" for level in LEVELS)]], total_rule=False)
    print()
    print_tree_table(args.tree, tree)
    print()
    print_large_table(large)


def measure_tree(create, source, runs, scratch):
    """-j 1 against -j 2 on a copy of `source`; the two archives must be the same bytes."""
    tree = os.path.join(scratch, "tree")
    shutil.copytree(source, tree, symlinks=True)
    one = os.path.join(scratch, "one.exe")
    two = os.path.join(scratch, "two.exe")
    times = medians([(create(DEFAULT_LEVEL, 1, tree, one), create(DEFAULT_LEVEL, 2, tree, two))], runs)[0]
    with open(one, "rb") as a, open(two, "rb") as b:
        if a.read() != b.read():
            sys.exit("-j 1 and -j 2 made different archives")
    files = sum(len(names) for _, _, names in os.walk(tree))
    size = sum(os.path.getsize(os.path.join(d, n)) for d, _, names in os.walk(tree) for n in names
               if os.path.isfile(os.path.join(d, n)))
    print("measured the tree", file=sys.stderr)
    return {"files": files, "bytes": size, **times}


def print_tree_table(source, tree):
    print_table(["tree", "files", "bytes", "-j 1 s", "-j 2 s", "speed-up wall", "-j 1 cpu s", "-j 2 cpu s"],
                [[source, f"{tree['files']:,}", f"{tree['bytes']:,}", f"{tree['ours_wall']:.2f}",
                  f"{tree['their_wall']:.2f}", f"{tree['ours_wall'] / tree['their_wall']:.2f}",
                  f"{tree['ours_cpu']:.2f}", f"{tree['their_cpu']:.2f}"]], total_rule=False)


def measure_large(create, paths, size, runs, scratch):
    """One file of `size` bytes, the corpus's files repeated and cut, packed with -j 1 against
    -j 2 at each of LARGE_LEVELS; the two archives must be the same bytes."""
    large = os.path.join(scratch, "large.bin")
    with open(large, "wb") as out:
        left = size
        while left > 0:
            for path in paths:
                with open(path, "rb") as f:
                    data = f.read(left)
                out.write(data)
                left -= len(data)
                if left == 0:
                    break
    one = os.path.join(scratch, "one.exe")
    two = os.path.join(scratch, "two.exe")
    rows = []
    for level in LARGE_LEVELS:
        times = medians([(create(level, 1, large, one), create(level, 2, large, two))], runs)[0]
        with open(one, "rb") as a, open(two, "rb") as b:
            if a.read() != b.read():
                sys.exit(f"-j 1 and -j 2 made different archives of the large file at level {level}")
        memory = [peak_kilobytes(create(level, jobs, large, one)) for jobs in (1, 2)]
        rows.append({"level": level, "bytes": size, "packed": os.path.getsize(two), "peak_one": memory[0],
                     "peak_two": memory[1], **times})
        print(f"measured the large file at level {level}", file=sys.stderr)
    os.remove(large)
    return rows


def print_large_table(rows):
    print_table(["one file", "bytes", "packed", "-j 1 s", "-j 2 s", "speed-up wall", "-j 1 cpu s", "-j 2 cpu s",
                 "-j 1 MB", "-j 2 MB"],
                [[f"level {r['level']}", f"{r['bytes']:,}", f"{r['packed']:,}", f"{r['ours_wall']:.2f}",
                  f"{r['their_wall']:.2f}", f"{r['ours_wall'] / r['their_wall']:.2f}", f"{r['ours_cpu']:.2f}",
                  f"{r['their_cpu']:.2f}", f"{r['peak_one'] / 1024:.1f}", f"{r['peak_two'] / 1024:.1f}"]
                 for r in rows], total_rule=False)


if __name__ == "__main__":
    main()
