#!/usr/bin/env bash
# Makes the seed inputs in seeds/ again with the archive tool (build/native/vorrin):
# archives of samples/ and a few small files at several levels, one with a password, one
# damaged, one cut short, and from them the inputs each target takes. Seeds are kept small
# (a few KB): the fuzzer reaches the rest.
#   tool_read       whole self-extracting files (a 136-byte stand-in for the expander: an
#                   ELF header and one program header, then its length record)
#   inspector       the same files
#   member_stream   the archive alone, from its preamble on
#   member_records  the plain record bytes behind the blocks, and a few hostile names
#   round_trip      a level byte, a stretch byte, then contents
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
vorrin=${VORRIN:-$root/build/native/vorrin}
seeds=$root/tests/fuzz/seeds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Inputs: the samples, an empty file, an empty folder, a file longer than the decoder's
# window that compresses well, and bytes that do not compress, so that some archives span
# two blocks.
mkdir -p "$work/in/tree/empty"
cp -r "$root/samples" "$work/in/samples"
: >"$work/in/tree/empty.txt"
python3 -c '
import sys
lines = [("%d,%s\n" % (i, "ab" * (i % 7))).encode() for i in range(97)]
sys.stdout.buffer.write((b"".join(lines) * 60)[:45000])' >"$work/in/tree/window.csv"
python3 -c '
import random, sys
sys.stdout.buffer.write(random.Random(1).randbytes(3000))' >"$work/noise.bin"
printf 'fuzz\n' >"$work/password"
# A stand-in for the expander: the ELF headers that say where it ends, and its length record.
python3 -c '
import sys, struct
size = 136
header = b"\x7fELF\x02\x01\x01" + bytes(9) + struct.pack("<HHIQQQIHHHHHH", 2, 0x3E, 1, 0, 64, 0, 0, 64, 56, 1, 64, 0, 0)
program_header = struct.pack("<IIQQQQQQ", 1, 5, 0, 0, 0, size, size, 0x1000)
sys.stdout.buffer.write(header + program_header + b"<VorrinCore>" + struct.pack("<I", size))' >"$work/stub"

make() { # OUTPUT, then options
  local out=$1
  shift
  (cd "$work/in" && "$vorrin" create "$work/$out" samples tree --stub "$work/stub" -q "$@")
}
make level3.sfx -3
make level6.sfx -6
make level9.sfx -9
cp "$work/noise.bin" "$work/in/tree/noise.bin"
make level0.sfx -0 --comment "Seed archive" --launch 'samples\readme.txt'
make password.sfx -6 --password-file "$work/password"
(cd "$work/in" && "$vorrin" create "$work/folder.sfx" tree/empty --stub "$work/stub" -q)
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
data = bytearray(open(f"{work}/level6.sfx", "rb").read())
data[200] ^= 0x10  # a changed bit in the first block
open(f"{work}/damaged.sfx", "wb").write(data)
open(f"{work}/cut.sfx", "wb").write(bytes(data[:-300]))
PY

rm -rf "$seeds"
mkdir -p "$seeds"/{tool_read,inspector,member_stream,member_records,round_trip}
python3 - "$work" "$seeds" <<'PY'
import struct, sys
work, seeds = sys.argv[1], sys.argv[2]
STUB, BLOCK = 136, 4098
names = ["level0", "level3", "level6", "level9", "password", "folder", "damaged", "cut"]

def plain_records(archive):
    """The plain byte sequence behind the blocks, deciphered with the seed password."""
    at = 4
    at = archive.index(0, at) + 1  # comment
    at = archive.index(0, at) + 1  # launch name
    flag = archive[at]
    at += 1 + (2 if flag else 0)
    key, k, out = b"fuzz", 0, bytearray()
    for start in range(at, len(archive), BLOCK):
        for b in archive[start:start + BLOCK][:-2]:
            out.append(b ^ key[k % len(key)] if flag else b)
            k += 1
    return bytes(out)

for name in names:
    whole = open(f"{work}/{name}.sfx", "rb").read()
    open(f"{seeds}/tool_read/{name}", "wb").write(whole)
    open(f"{seeds}/inspector/{name}", "wb").write(whole)
    open(f"{seeds}/member_stream/{name}", "wb").write(whole[STUB:])
    if name in ("level0", "password", "folder"):
        open(f"{seeds}/member_records/{name}", "wb").write(plain_records(whole[STUB:]))

# Names that try to leave the target folder, some in the shared-prefix coding; files of size 0.
hostile = [b"a\\.", b"*\x01..\\x", b"..\\x", b"a\\..\\..\\b", b"\\x", b"/x", b"C:x", b"a/../../b",
           b"a\\ .. \\b", b"...\\c", b"a\\\\b", b"\\.", b"a\\b\\", b"*\x00c"]
records = bytearray()
for name in hostile:
    records += name + b"\0"
    if not name.endswith(b"\\."):
        records += bytes(24) + struct.pack("<i", 0)
open(f"{seeds}/member_records/hostile", "wb").write(records)

# Contents at a few levels: a level byte, a stretch byte, then the bytes; two stretched
# (repeated, and repeated with each copy shifted) to members longer than the window.
def contents(path):
    return open(path, "rb").read()
samples = f"{work}/in/samples"
table = contents(f"{samples}/data/table.csv")
guide = contents(f"{samples}/docs/guide.txt")
round_trip = {
    "table-1": b"\x01\x00" + table,
    "table-6": b"\x06\x00" + table,
    "table-9": b"\x09\x00" + table,
    "guide-0": b"\x00\x00" + guide,
    "runs-8": b"\x08\x00" + bytes(range(64)) * 8 + b"\0" * 600,
    "table-6-repeated": b"\x06\xF5" + table,
    "guide-3-shifted": b"\x03\xFE" + guide,
}
for name, data in round_trip.items():
    open(f"{seeds}/round_trip/{name}", "wb").write(data)
PY
# Signed files, for the targets that take whole files: a Windows program's headers (one
# section, whose data ends the program, and its length record) whose security entry names a certificate table after the archive and its
# padding: one well-formed, one of an unknown revision, and one entry that claims the whole
# file, so that every run of zero bytes would end an archive.
python3 - "$seeds" <<'PY'
import os, struct, sys
seeds = sys.argv[1]
archive = bytearray(open(f"{seeds}/tool_read/level6", "rb").read()[136:])
PROGRAM = 0x180

def signed(revision, whole_file):
    body = bytearray(archive)
    struct.pack_into("<i", body, 0, PROGRAM + len(body))  # the stored total size
    content = PROGRAM + len(body)
    padding = -content % 8
    certificate = b"\x30\x82\x01\x00" + bytes(12)
    table = struct.pack("<IHH", 8 + len(certificate), revision, 2) + certificate
    total = content + padding + len(table)
    head = bytearray(PROGRAM)
    head[0:2] = b"MZ"
    struct.pack_into("<I", head, 0x3C, 0x40)
    struct.pack_into("<I", head, 0x40, 0x4550)  # "PE\0\0"
    struct.pack_into("<H", head, 0x46, 1)       # one section
    struct.pack_into("<H", head, 0x54, 224)     # the optional header's size
    struct.pack_into("<H", head, 0x58, 0x10B)   # PE32
    struct.pack_into("<I", head, 0xB4, 16)      # entries in the data directory
    struct.pack_into("<II", head, 0xD8, *((0, total) if whole_file else (content + padding, len(table))))
    struct.pack_into("<II", head, 0x138 + 16, 0x10, PROGRAM - 0x10)  # its data ends the program
    head[0x160:0x170] = b"<VorrinCore>" + struct.pack("<I", PROGRAM)
    return bytes(head + body + bytes(padding) + table)

files = {"signed": signed(0x0200, False), "signed-unrecognised": signed(0x0300, False),
         "signed-whole-file": signed(0x0200, True)}
for target in ("tool_read", "inspector"):
    os.makedirs(f"{seeds}/{target}", exist_ok=True)
    for name, data in files.items():
        open(f"{seeds}/{target}/{name}", "wb").write(data)
PY
ls -l "$seeds"/*
