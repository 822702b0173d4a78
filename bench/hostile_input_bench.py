#!/usr/bin/env python3
"""What crafted inputs cost the tool: finding the archive in files made to look like an
archive's start at many offsets, and --exclude and member patterns on a very deep tree.

Files (in a temporary folder):
  comments   16 MiB of 0x01, as long as its own bytes read as a length: every offset a
             start, no zero byte to end a comment;
  zeros      64 MiB, a certificate entry of (0, file length), four zero bytes every five;
  blocks     64 MiB, its length then three zero bytes every seven: a first block to check
             at each;
  tables     64 MiB, a Linux (ELF) program whose section header table fills the file (its
             count in the first entry, as past 0xFFFF sections): the headers that say where
             the program ends are read once;
  deep       a tree DEPTH folders deep (default 1,000) with two files at the bottom.
Each is timed as a whole process, wall-clock and CPU (user + system), with peak memory;
the runs of each are interleaved and the median taken. --vorrin names another build to
compare (say, an older one), whose runs end after --limit seconds.

usage: bench/hostile_input_bench.py [--runs N] [--depth N] [--vorrin PATH ...] [--limit S]
"""

import argparse
import os
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MIB = 1 << 20


def crafted(folder):
    with open(os.path.join(folder, "comments"), "wb") as out:
        out.write(b"\x01" * 0x01010101)
    length = 64 * MIB
    zeros = bytearray(0x100)
    while len(zeros) < length:
        zeros += b"\0\0\0\0\x01"
    zeros = zeros[:length]
    zeros[0:2] = b"MZ"
    struct.pack_into("<I", zeros, 0x3C, 0x40)
    struct.pack_into("<I", zeros, 0x40, 0x4550)
    struct.pack_into("<H", zeros, 0x54, 224)
    struct.pack_into("<H", zeros, 0x58, 0x10B)
    struct.pack_into("<I", zeros, 0xB4, 16)
    struct.pack_into("<II", zeros, 0xD8, 0, length)
    with open(os.path.join(folder, "zeros"), "wb") as out:
        out.write(zeros)
    count = (length - 64) // 64
    header = b"\x7fELF\x02\x01\x01" + bytes(9) + struct.pack("<HHIQQQIHHHHHH", 3, 0x3E, 1, 0, 0, 64, 0, 64, 56, 0,
                                                                 64, 0, 0)
    entry = struct.pack("<IIQQQQIIQQ", 0, 1, 0, 0, 0, 64, 0, 0, 1, 0)  # data at [0, 64)
    first = struct.pack("<IIQQQQIIQQ", 0, 0, 0, 0, 0, count, 0, 0, 0, 0)
    with open(os.path.join(folder, "tables"), "wb") as out:
        out.write(header + first + entry * (count - 1))
    step = struct.pack("<I", length) + bytes(3)
    blocks = step * (length // len(step))
    with open(os.path.join(folder, "blocks"), "wb") as out:
        out.write(blocks + b"\x05" * (length - len(blocks)))


def deep_tree(folder, depth):
    at = os.path.join(folder, "tree")
    os.mkdir(at)
    subprocess.run("for i in $(seq %d); do mkdir d && cd d || exit 1; done; echo keep >keep.txt; echo drop >drop.o"
                   % depth, shell=True, cwd=at, check=True)


def timed(command, cwd, limit):
    """Wall-clock and CPU seconds and peak memory (KB) of one run; None past the limit."""
    start = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    timer = threading.Timer(limit, process.kill)
    timer.start()
    _, status, usage = os.wait4(process.pid, 0)
    timer.cancel()
    process.returncode = os.waitstatus_to_exitcode(status)
    if os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGKILL:
        return None
    return time.monotonic() - start, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--depth", type=int, default=1000)
    parser.add_argument("--vorrin", nargs="+", default=[os.path.join(SOURCE_DIR, "build/native/vorrin")])
    parser.add_argument("--limit", type=float, default=300)
    args = parser.parse_args()
    stub = os.path.join(SOURCE_DIR, "build/native/expander")
    with tempfile.TemporaryDirectory(prefix="vorrin-hostile-") as folder:
        # Made in a child process, so that the runs' peak memory does not start at this one's.
        subprocess.run([sys.executable, __file__, "--make", folder], check=True)
        deep_tree(folder, args.depth)
        jobs = [("list comments", ["list", "comments"]), ("list zeros", ["list", "zeros"]),
                ("list blocks", ["list", "blocks"]), ("list tables", ["list", "tables"]),
                ("create deep", ["create", "deep.exe", "tree", "--stub", stub, "-q"]),
                ("create deep --exclude", ["create", "deep.exe", "tree", "--stub", stub, "-q", "--exclude", "*.o"])]
        results = {}
        for _ in range(args.runs):
            for vorrin in args.vorrin:
                for name, arguments in jobs:
                    if results.get((vorrin, name), []) == [None]:
                        continue  # past the limit once: not run again
                    results.setdefault((vorrin, name), []).append(timed([vorrin] + arguments, folder, args.limit))
                    if os.path.exists(os.path.join(folder, "deep.exe")):
                        os.remove(os.path.join(folder, "deep.exe"))
        subprocess.run(["rm", "-rf", os.path.join(folder, "tree")], check=True)  # too deep for rmtree
        print("%-28s %-24s %10s %10s %10s" % ("program", "job", "wall s", "cpu s", "peak MB"))
        for (vorrin, name), runs in results.items():
            if None in runs:
                print("%-28s %-24s %10s" % (vorrin[-28:], name, "> %g" % args.limit))
                continue
            print("%-28s %-24s %10.2f %10.2f %10.1f" % (vorrin[-28:], name, statistics.median(r[0] for r in runs),
                                                         statistics.median(r[1] for r in runs),
                                                         max(r[2] for r in runs) / 1024))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--make":
        crafted(sys.argv[2])
    else:
        main()
