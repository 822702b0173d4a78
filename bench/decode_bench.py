#!/usr/bin/env python3
"""Decoding speed side by side with gzip, as whole processes, in one run.

Each file of the corpus is packed as one member (default level) behind the native
expander. Then, in interleaved rounds, with medians taken:
  - the native expander (run in an empty folder, writing the file) and `vorrin extract`
    against `gzip -dc` writing the same file to the same disk, and `zstd -dc` for reference;
  - `vorrin test` against `gzip -t`;
  - a tree of 20,000 small files cut from the corpus, one member each: the expander and
    `vorrin extract` against `tar -xzf` of the same tree, `vorrin test` against `gzip -t`;
  - the win64 expander under wine64, with one wine server kept running, against the native
    expander: on each corpus file, and on one large member (the corpus three times); the
    win32 expander too on that member, under 32-bit wine in the same prefix (inside
    qemu-i386 where the kernel runs no 32-bit programs, so that figure then holds the
    emulator's cost as well); and, on that member, the native expander of the compact
    preset, which decodes with the 32-bit program's code compiled as that program is, so
    that its cost shows on this processor without an emulator;
  - the codec in memory: codec_bench's decode figures beside zlib's inflate of the same
    bytes (Python's zlib), when codec_bench is built.
Ratios are our time over the peer's: below 1 means ours is faster. Wall-clock and CPU
(user + system) times are both given; the machine may be shared, and CPU time is the
steadier of the two.

usage: bench/decode_bench.py [CORPUS_DIR] [--runs N] [--only PARTS] [--vorrin PATH]
       [--expander PATH] [--win64-expander PATH] [--win32-expander PATH]
       [--compact-expander PATH] [--codec-bench PATH] [--wine-prefix DIR]
  CORPUS_DIR defaults to ../shared/bench-corpus beside the source tree. The programs
  default to the native, win64 and win32 presets' builds (build/native/vorrin, ...), which
  must be built first (the win32 one and the compact preset's expander only for their
  figures: `cmake --preset compact && cmake --build build/compact --target expander`). --only takes a comma-separated subset of: files, tree, wine, codec.
"""

import argparse
import json
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zlib

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(SOURCE_DIR, "build")
PARTS = ("files", "tree", "wine", "codec")
TREE_FILES = 20000
TREE_FOLDER_FILES = 100
WINE_LOADER = "/usr/lib/wine/wine64"
WINE32_LOADER = "/usr/lib/wine/wine"
WINE_SERVER = "/usr/lib/wine/wineserver"
WINE_SETUP = "/usr/share/wine/wine.inf"
# Where the kernel runs no 32-bit programs, the 32-bit loader runs inside qemu-i386, kept
# there (WINELOADERNOEXEC) and given wine's 2 GiB address space at once.
EMULATED_32 = ["qemu-i386", "-R", "0x81000000", "-p", "65536"]


def wine32_route():
    """The command that runs the 32-bit wine loader: [] (the kernel runs it) or qemu-i386's."""
    try:
        run_quiet([WINE32_LOADER, "--version"])
        return []
    except (OSError, subprocess.CalledProcessError):
        return EMULATED_32


def run_quiet(command, cwd=None, env=None, stdout=subprocess.DEVNULL):
    subprocess.run(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                   stderr=subprocess.DEVNULL, check=True)


def timed(command, cwd=None, env=None, stdout_path=None):
    """Wall-clock and CPU (user + system, of the process and its children) seconds."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    if stdout_path:
        with open(stdout_path, "wb") as out:
            run_quiet(command, cwd, env, out)
    else:
        run_quiet(command, cwd, env)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


class Contest:
    """Named commands run round after round, in turn, each into a fresh output folder."""

    def __init__(self, scratch):
        self.out = os.path.join(scratch, "out")
        self.entries = []  # (name, function of the output folder returning (wall, cpu))
        self.times = {}

    def add(self, name, run):
        self.entries.append((name, run))
        self.times[name] = []

    def run(self, rounds):
        for name, run in self.entries:  # one unmeasured run each: page cache and wine warm
            run(fresh_folder(self.out))
        for r in range(rounds):
            shift = r % len(self.entries)
            for name, run in self.entries[shift:] + self.entries[:shift]:
                self.times[name].append(run(fresh_folder(self.out)))
        shutil.rmtree(self.out, ignore_errors=True)
        return {name: (statistics.median(t[0] for t in ts), statistics.median(t[1] for t in ts))
                for name, ts in self.times.items()}


def pack(vorrin, stub, inputs, output, cwd):
    run_quiet([vorrin, "create", output, *inputs, "--stub", stub, "-q"], cwd=cwd)
    return output


def file_contest(args, scratch, path, wine):
    name = os.path.basename(path)
    corpus = os.path.dirname(path)
    sfx = pack(args.vorrin, args.expander, [name], os.path.join(scratch, name + ".sfx"), corpus)
    exe = pack(args.vorrin, args.win64_expander, [name], os.path.join(scratch, name + ".exe"), corpus) if wine else None
    gz = os.path.join(scratch, name + ".gz")
    zst = os.path.join(scratch, name + ".zst")
    with open(gz, "wb") as out:
        run_quiet(["gzip", "-6", "-c", path], stdout=out)
    with open(zst, "wb") as out:
        run_quiet(["zstd", "-3", "-q", "-c", path], stdout=out)
    c = Contest(scratch)
    c.add("expander", lambda out: timed([sfx], cwd=out))
    if wine:
        c.add("wine64", lambda out: timed([WINE_LOADER, exe], cwd=out, env=wine.env))
    c.add("extract", lambda out: timed([args.vorrin, "extract", sfx, "-C", out, "-q"]))
    c.add("gzip -dc", lambda out: timed(["gzip", "-dc", gz], stdout_path=os.path.join(out, name)))
    c.add("zstd -dc", lambda out: timed(["zstd", "-dc", "-q", zst], stdout_path=os.path.join(out, name)))
    c.add("test", lambda out: timed([args.vorrin, "test", sfx, "-q"]))
    c.add("gzip -t", lambda out: timed(["gzip", "-t", gz]))
    result = c.run(args.runs)
    for f in (sfx, gz, zst, exe):
        if f:
            os.remove(f)
    return result


def make_tree(corpus_files, root):
    """TREE_FILES files cut in order from the corpus, 60 to 5,000 bytes (log-uniform), in
    folders of TREE_FOLDER_FILES. The same tree every time."""
    data = b"".join(open(p, "rb").read() for p in corpus_files)
    rng = random.Random(12)
    at = 0
    for i in range(TREE_FILES):
        size = int(round(60 * (5000 / 60) ** rng.random()))
        folder = os.path.join(root, f"d{i // TREE_FOLDER_FILES:03d}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"f{i:05d}.txt"), "wb") as f:
            f.write(data[at:at + size])
        at = (at + size) % (len(data) - 5000)
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(root) for f in fs)


def tree_contest(args, scratch, corpus_files):
    source = os.path.join(scratch, "tree-source")
    total = make_tree(corpus_files, os.path.join(source, "tree"))
    sfx = pack(args.vorrin, args.expander, ["tree"], os.path.join(scratch, "tree.sfx"), source)
    tgz = os.path.join(scratch, "tree.tgz")
    run_quiet(["tar", "-czf", tgz, "-C", source, "tree"])
    shutil.rmtree(source)
    c = Contest(scratch)
    c.add("expander", lambda out: timed([sfx], cwd=out))
    c.add("extract", lambda out: timed([args.vorrin, "extract", sfx, "-C", out, "-q"]))
    c.add("tar -xzf", lambda out: timed(["tar", "-xzf", tgz, "-C", out]))
    c.add("test", lambda out: timed([args.vorrin, "test", sfx, "-q"]))
    c.add("gzip -t", lambda out: timed(["gzip", "-t", tgz]))
    result = c.run(args.runs)
    os.remove(sfx)
    os.remove(tgz)
    return result, total


class WineServer:
    def __init__(self, prefix):
        os.makedirs(os.path.join(prefix, "prefix"), exist_ok=True)
        os.makedirs(os.path.join(prefix, "tmp"), exist_ok=True)
        self.env = dict(os.environ, WINEDEBUG="-all", WINEPREFIX=os.path.join(prefix, "prefix"),
                        TMPDIR=os.path.join(prefix, "tmp"), WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        # The server first, kept running, so that the prefix's set-up and every run use it
        # (one left running for the prefix is stopped first).
        for flag in ("-k", "-w"):
            subprocess.run([WINE_SERVER, flag], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        run_quiet([WINE_SERVER, "-p"], env=self.env)
        run_quiet([WINE_LOADER, "wineboot", "--init"], env=self.env)

    def prepare_32(self):
        """Readies the prefix for 32-bit programs; False when 32-bit wine is not installed."""
        if not os.path.exists(WINE32_LOADER):
            return False
        self.route_32 = wine32_route()
        self.env_32 = dict(self.env, WINELOADERNOEXEC="1") if self.route_32 else self.env
        if self.route_32:
            # wineboot could not start the 32-bit step itself: it runs here, in the emulator.
            run_quiet(self.route_32 + [WINE32_LOADER, "C:\\windows\\syswow64\\rundll32.exe",
                                       "setupapi,InstallHinfSection", "Wow64Install", "128",
                                       "\\\\?\\Z:" + WINE_SETUP],
                      env=dict(self.env_32, WINEBOOTSTRAPMODE="1"))
        return True

    def command_32(self, exe):
        return self.route_32 + [WINE32_LOADER, exe]

    def close(self):
        run_quiet([WINE_SERVER, "-k"], env=self.env)
        subprocess.run([WINE_SERVER, "-w"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wine_contest(args, scratch, corpus_files, wine):
    source = os.path.join(scratch, "large")
    os.makedirs(source)
    with open(os.path.join(source, "corpus3.bin"), "wb") as f:
        for _ in range(3):
            for p in corpus_files:
                f.write(open(p, "rb").read())
    size = os.path.getsize(os.path.join(source, "corpus3.bin"))
    native = pack(args.vorrin, args.expander, ["corpus3.bin"], os.path.join(scratch, "large.sfx"), source)
    win64 = pack(args.vorrin, args.win64_expander, ["corpus3.bin"], os.path.join(scratch, "large.exe"), source)
    compact = None
    if os.path.exists(args.compact_expander):
        compact = pack(args.vorrin, args.compact_expander, ["corpus3.bin"], os.path.join(scratch, "large-compact.sfx"),
                       source)
    win32 = None
    if os.path.exists(args.win32_expander) and wine.prepare_32():
        win32 = pack(args.vorrin, args.win32_expander, ["corpus3.bin"], os.path.join(scratch, "large32.exe"), source)
    shutil.rmtree(source)
    c = Contest(scratch)
    c.add("native", lambda out: timed([native], cwd=out))
    c.add("wine64", lambda out: timed([WINE_LOADER, win64], cwd=out, env=wine.env))
    if compact:
        c.add("compact", lambda out: timed([compact], cwd=out))
    if win32:
        c.add("wine32", lambda out: timed(wine.command_32(win32), cwd=out, env=wine.env_32))
    result = c.run(args.runs)
    for exe in (native, win64, win32, compact):
        if exe:
            os.remove(exe)
    return result, size


def codec_figures(args):
    """codec_bench's decode throughput (MB/s) beside zlib's inflate of the same samples."""
    if not args.codec_bench or not os.path.exists(args.codec_bench):
        return None
    out = subprocess.run([args.codec_bench, "--benchmark_filter=^Decode/", "--benchmark_format=json",
                          "--benchmark_min_time=0.5", args.corpus], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, check=True).stdout
    ours = {b["name"]: b["bytes_per_second"] / 1e6 for b in json.loads(out)["benchmarks"]}
    rows = []
    for kind, file in (("text", "changelogs.txt"), ("binary", "cmake.elf")):
        path = os.path.join(args.corpus, file)
        if not os.path.exists(path):
            continue
        sample = open(path, "rb").read(4 << 20)
        coded = zlib.compress(sample, 6)
        times = []
        for _ in range(15):  # CPU time, as codec_bench's rates are
            start = time.process_time()
            zlib.decompress(coded)
            times.append(time.process_time() - start)
        inflate = len(sample) / statistics.median(times) / 1e6
        for name, mbs in sorted(ours.items()):
            if name.startswith(f"Decode/{kind}/"):
                rows.append((f"{kind}, level {name.split('/')[-1].split('_')[0]}", mbs, inflate))
    return rows


def ratio(a, b):
    return f"{a / b:.2f}x"


def print_markdown(header, rows):
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("corpus", nargs="?", default=os.path.join(os.path.dirname(SOURCE_DIR), "shared", "bench-corpus"))
    parser.add_argument("--runs", type=int, default=7, help="timed rounds (median taken)")
    parser.add_argument("--only", default=",".join(PARTS), help="parts to run: " + ",".join(PARTS))
    parser.add_argument("--vorrin", default=os.path.join(BUILD, "native", "vorrin"))
    parser.add_argument("--expander", default=os.path.join(BUILD, "native", "expander"))
    parser.add_argument("--win64-expander", default=os.path.join(BUILD, "win64", "expander.exe"))
    parser.add_argument("--win32-expander", default=os.path.join(BUILD, "win32", "expander.exe"))
    parser.add_argument("--compact-expander", default=os.path.join(BUILD, "compact", "expander"))
    parser.add_argument("--codec-bench", default=os.path.join(BUILD, "native", "bench", "codec_bench"))
    parser.add_argument("--wine-prefix", help="a folder to keep the wine prefix in between runs of the bench")
    args = parser.parse_args()
    args.corpus = os.path.abspath(args.corpus)
    parts = set(args.only.split(","))
    if parts - set(PARTS):
        sys.exit(f"unknown part: {', '.join(parts - set(PARTS))}")
    for program in (args.vorrin, args.expander):
        if not os.path.exists(program):
            sys.exit(f"{program} not found: build the native preset first")
    files = sorted(os.path.join(args.corpus, f) for f in os.listdir(args.corpus)
                   if os.path.isfile(os.path.join(args.corpus, f)) and f not in ("README.md", "SHA256SUMS"))
    if not files:
        sys.exit(f"no files in {args.corpus}")

    with tempfile.TemporaryDirectory(prefix="vorrin-decode-bench-") as scratch:
        wine = None
        if "wine" in parts:
            if os.path.exists(args.win64_expander) and os.path.exists(WINE_LOADER):
                wine = WineServer(args.wine_prefix or os.path.join(scratch, "wine"))
            else:
                print(f"wine64 or {args.win64_expander} missing: the win64 expander is not timed\n")
        try:
            run_parts(args, parts, files, scratch, wine)
        finally:
            if wine:
                wine.close()
    print(f"Medians of {args.runs} interleaved rounds; ratios are our time over the peer's (below 1: ours faster).")


def run_parts(args, parts, files, scratch, wine):
    if "files" in parts:
        results = {}
        for path in files:
            results[os.path.basename(path)] = file_contest(args, scratch, path, wine)
            print(f"measured {os.path.basename(path)}", file=sys.stderr)
        names = list(results)
        total = {cmd: tuple(sum(results[n][cmd][i] for n in names) for i in (0, 1)) for cmd in results[names[0]]}
        columns = [results[n] for n in names] + [total]
        contests = [("native expander", "expander", "`gzip -dc`"), ("`vorrin extract`", "extract", "`gzip -dc`"),
                    ("`vorrin test`", "test", "`gzip -t`"), ("`zstd -dc` (reference)", "zstd -dc", "`gzip -dc`")]
        if wine:
            contests.append(("win64 expander under wine64", "wine64", "the native expander"))
        peers = {"`gzip -dc`": "gzip -dc", "`gzip -t`": "gzip -t", "the native expander": "expander"}
        for i, kind in ((0, "wall"), (1, "CPU")):
            rows = [[f"{label}, {kind} time vs {peer}"] + [ratio(col[ours][i], col[peers[peer]][i]) for col in columns]
                    for label, ours, peer in contests]
            rows.append([f"`gzip -dc`, {kind} seconds"] + [f"{col['gzip -dc'][i]:.3f}" for col in columns])
            print_markdown(["", *names, "total"], rows)
    if "tree" in parts:
        result, total_bytes = tree_contest(args, scratch, files)
        print(f"Tree of {TREE_FILES:,} files, {total_bytes:,} bytes:\n")
        rows = []
        for label, ours, peer in (("native expander", "expander", "tar -xzf"),
                                  ("`vorrin extract`", "extract", "tar -xzf"),
                                  ("`vorrin test`", "test", "gzip -t")):
            wall, cpu = result[ours]
            rows.append([f"{label} vs `{peer}`", ratio(wall, result[peer][0]), ratio(cpu, result[peer][1]),
                         f"{total_bytes / wall / 1e6:.0f}"])
        print_markdown(["", "wall", "CPU", "MB/s (wall)"], rows)
    if wine:
        result, size = wine_contest(args, scratch, files, wine)
        print(f"One member of {size:,} bytes (the corpus three times), persistent wine server:\n")
        rows = [["win64 expander under wine64 vs the native expander",
                 ratio(result["wine64"][0], result["native"][0]),
                 ratio(result["wine64"][1], result["native"][1]), f"{result['wine64'][0]:.3f}"]]
        if "wine32" in result:
            route = "inside qemu-i386" if wine.route_32 else "by the kernel"
            rows.append([f"win32 expander under 32-bit wine ({route}) vs the native expander",
                         ratio(result["wine32"][0], result["native"][0]),
                         ratio(result["wine32"][1], result["native"][1]), f"{result['wine32'][0]:.3f}"])
        else:
            print(f"32-bit wine or {args.win32_expander} missing: the win32 expander is not timed\n")
        if "compact" in result:
            rows.append(["the 32-bit program's decoding code, natively (compact preset) vs the native expander",
                         ratio(result["compact"][0], result["native"][0]),
                         ratio(result["compact"][1], result["native"][1]), f"{result['compact'][0]:.3f}"])
        else:
            print(f"{args.compact_expander} missing: the compact code is not timed\n")
        rows.append(["native expander", "", "", f"{result['native'][0]:.3f}"])
        print_markdown(["", "wall", "CPU", "wall seconds"], rows)
    if "codec" in parts:
        rows = codec_figures(args)
        if rows is None:
            print("codec_bench not built: in-memory figures skipped\n")
        else:
            print("In memory, 4 MiB samples (MB/s of plain bytes, CPU time), against zlib's inflate of level 6:\n")
            print_markdown(["sample", "ours MB/s", "inflate MB/s", "inflate / ours"],
                           [[name, f"{ours:.0f}", f"{inflate:.0f}", f"{inflate / ours:.2f}x"]
                            for name, ours, inflate in rows])

if __name__ == "__main__":
    main()
