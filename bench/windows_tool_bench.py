#!/usr/bin/env python3
"""vorrin.exe under wine64 against the native tool, as whole processes, in one run.

In interleaved rounds, medians of the wall time taken, with one wine server kept running:
  - create and test on the corpus (every file of it, packed as one archive behind the
    win64 expander): vorrin.exe under wine64 against vorrin;
  - the same on a tree of small files cut from the corpus, where wine's own cost per call
    comes to the fore; beside it, as a reference for that cost, the win64 expander under
    the same wine against the native expander, each expanding that tree.
Ratios are the Windows tool's time over the native one's; the first row, the start of
the program alone, is wine's own floor under every other. Also prints the sizes of
vorrin.exe and of the native vorrin, each carrying the expanders.

usage: bench/windows_tool_bench.py [CORPUS_DIR] [--runs N] [--tree-files N]
  CORPUS_DIR defaults to ../shared/bench-corpus beside the source tree. Needs the win32,
  win64, native and win64-tool presets built.
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import decode_bench as common  # noqa: E402  (its timing, contests, tree and wine server)

BUILD = common.BUILD


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("corpus", nargs="?", default=os.path.join(common.SOURCE_DIR, "..", "shared", "bench-corpus"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--tree-files", type=int, default=3000)
    args = parser.parse_args()
    vorrin = os.path.join(BUILD, "native", "vorrin")
    vorrin_exe = os.path.join(BUILD, "win64-tool", "vorrin.exe")
    expander = os.path.join(BUILD, "native", "expander")
    for path in (vorrin, vorrin_exe, expander):
        if not os.path.isfile(path):
            sys.exit(f"windows_tool_bench: {path} is not built")
    corpus = sorted(os.path.join(args.corpus, f) for f in os.listdir(args.corpus)
                    if f not in ("README.md", "SHA256SUMS"))
    print(f"vorrin.exe: {os.path.getsize(vorrin_exe):,} bytes; native vorrin: {os.path.getsize(vorrin):,} bytes "
          "(each with the win32, win64 and Linux expanders inside)")

    with tempfile.TemporaryDirectory(prefix="vorrin-windows-tool-bench-") as scratch:
        wine = common.WineServer(os.path.join(scratch, "wine"))
        try:
            windows = [common.WINE_LOADER, vorrin_exe]
            # What starting a program costs under wine, with its server running: the floor of
            # every figure below.
            c = common.Contest(scratch)
            c.add("windows", lambda out: common.timed(windows + ["--version"], env=wine.env))
            c.add("native", lambda out: common.timed([vorrin, "--version"]))
            t = c.run(args.runs)
            rows = [("start only (--version)", t["windows"][0], t["native"][0])]
            # The corpus: its files in one folder, packed whole.
            source = os.path.join(scratch, "corpus-source")
            os.makedirs(os.path.join(source, "corpus"))
            for path in corpus:
                shutil.copy(path, os.path.join(source, "corpus"))
            rows += contest_of(scratch, source, "corpus", windows, vorrin, wine, args.runs)
            shutil.rmtree(source)
            # The tree of small files.
            common.TREE_FILES = args.tree_files
            source = os.path.join(scratch, "tree-source")
            total = common.make_tree(corpus, os.path.join(source, "tree"))
            rows += contest_of(scratch, source, f"tree of {args.tree_files:,} files ({total:,} bytes)", windows,
                               vorrin, wine, args.runs)
            # The expanders on that tree, as a reference for wine's own cost.
            win64 = os.path.join(scratch, "tree-win64.exe")
            native = os.path.join(scratch, "tree-native.sfx")
            common.run_quiet([vorrin, "create", win64, "tree", "--stub", "win64", "-q"], cwd=source)
            common.run_quiet([vorrin, "create", native, "tree", "--stub", "native", "-q"], cwd=source)
            shutil.rmtree(source)
            c = common.Contest(scratch)
            c.add("native expander", lambda out: common.timed([native], cwd=out))
            c.add("win64 expander under wine64", lambda out: common.timed([common.WINE_LOADER, win64], cwd=out, env=wine.env))
            t = c.run(args.runs)
            rows.append(("tree: win64 expander under wine64 vs native expander (reference)",
                         t["win64 expander under wine64"][0], t["native expander"][0]))
        finally:
            wine.close()
    print("| | vorrin.exe (s) | vorrin (s) | ratio |")
    print("|---|---|---|---|")
    for name, ours, theirs in rows:
        print(f"| {name} | {ours:.2f} | {theirs:.2f} | {ours / theirs:.2f}x |")


def contest_of(scratch, source, label, windows, vorrin, wine, runs):
    """create and test of `source`/<its one folder> by both tools, interleaved."""
    folder = os.listdir(source)[0]
    made = os.path.join(scratch, "made")
    os.makedirs(made, exist_ok=True)
    archive = os.path.join(made, "reference.exe")
    common.run_quiet([vorrin, "create", archive, folder, "--stub", "win64", "-q"], cwd=source)
    c = common.Contest(scratch)
    c.add("windows create", lambda out: common.timed(
        windows + ["create", os.path.join(out, "w.exe"), folder, "--stub", "win64", "-q"], cwd=source, env=wine.env))
    c.add("native create", lambda out: common.timed(
        [vorrin, "create", os.path.join(out, "n.exe"), folder, "--stub", "win64", "-q"], cwd=source))
    c.add("windows test", lambda out: common.timed(windows + ["test", archive, "-q"], env=wine.env))
    c.add("native test", lambda out: common.timed([vorrin, "test", archive, "-q"]))
    t = c.run(runs)
    shutil.rmtree(made)
    return [(f"{label}: create", t["windows create"][0], t["native create"][0]),
            (f"{label}: test", t["windows test"][0], t["native test"][0])]


if __name__ == "__main__":
    main()
