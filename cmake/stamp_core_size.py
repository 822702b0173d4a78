#!/usr/bin/env python3
"""Finish a built expander: its own file length into its length record, and in a Windows
program the directory entry of its resources.

The expander finds its archive right after its own image, so it must know its exact
length. The record is a 12-byte tag followed by 4 bytes, little-endian, that this
script fills in after linking; the file's length does not change by it. The record's
C++ home, where the tag and its layout are defined, is container/length_record.hpp;
TAG here must stay equal to kLengthRecordTag there.

A Windows program keeps its resources (the manifest) inside its code section, after
RESOURCE_TAG (platform/win32/program/program.ld.in), as the linker fills in the resource
directory entry only for a section of their own. This script fills it in.
"""
import struct
import sys

TAG = b"<VorrinCore>"
RESOURCE_TAG = b"<VorRsrc"
RESOURCE_DIRECTORY = 2


def file_offset_to_rva(data: bytes, offset: int) -> int:
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    for i in range(sections):
        virtual_size, rva, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        if raw <= offset < raw + raw_size:
            return rva + offset - raw
    raise ValueError("the resources lie in no section")


def resource_end(data: bytes, root: int, root_rva: int) -> int:
    """The end of the resource tree at `root`, as an offset from it: its furthest data."""
    end = 0

    def walk(directory: int) -> None:
        nonlocal end
        named, numbered = struct.unpack_from("<HH", data, root + directory + 12)
        for i in range(named + numbered):
            _, target = struct.unpack_from("<II", data, root + directory + 16 + 8 * i)
            if target & 0x80000000:
                walk(target & 0x7FFFFFFF)
            else:
                data_rva, size = struct.unpack_from("<II", data, root + target)
                end = max(end, target + 16, data_rva - root_rva + size)

    walk(0)
    return end


def stamp_resources(data: bytearray, path: str) -> bool:
    at = data.find(RESOURCE_TAG)
    if at < 0:
        return True  # not a Windows program
    if data.find(RESOURCE_TAG, at + 1) >= 0:
        print(f"{path}: expected at most one resource tag", file=sys.stderr)
        return False
    root = at + len(RESOURCE_TAG)
    if struct.unpack_from("<I", data, root)[0] != 0 or struct.unpack_from("<HH", data, root + 12) == (0, 0):
        print(f"{path}: no resources after the resource tag", file=sys.stderr)
        return False
    root_rva = file_offset_to_rva(data, root)
    size = resource_end(data, root, root_rva)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    struct.pack_into("<II", data, directories + 8 * RESOURCE_DIRECTORY, root_rva, size)
    return True


def main(path: str) -> int:
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        at = data.find(TAG)
        if at < 0 or data.find(TAG, at + 1) >= 0:
            print(f"{path}: expected exactly one length record", file=sys.stderr)
            return 1
        data[at + len(TAG):at + len(TAG) + 4] = len(data).to_bytes(4, "little")
        if not stamp_resources(data, path):
            return 1
        f.seek(0)
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
