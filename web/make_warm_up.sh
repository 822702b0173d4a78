#!/usr/bin/env bash
# Makes web/warm_up.sfx again: a small self-extracting file that the page's worker reads
# over and over as it starts, so that the browser has compiled the decoding code for speed
# before the first file is chosen (it first runs new code unoptimised). Its members are
# some of this tree's own text and a piece of the native expander, packed behind a
# stand-in program that is only its length record.
#   bash web/make_warm_up.sh [VORRIN]     (default: build/native/vorrin)
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build/native/vorrin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '<VorrinCore>\x10\x00\x00\x00' > "$work/stub"
mkdir "$work/warm"
cat decode/*.cpp container/*.cpp | head -c 40000 > "$work/warm/text.txt"
head -c 60000 build/native/expander | tail -c 16000 > "$work/warm/program.bin"
touch -d @1700000000 "$work/warm/text.txt" "$work/warm/program.bin"
tool=$(realpath "$tool")
(cd "$work/warm" && SOURCE_DATE_EPOCH=1700000000 "$tool" create ../out.sfx --stub ../stub text.txt program.bin -q)
mv "$work/out.sfx" web/warm_up.sfx
ls -l web/warm_up.sfx
