// The page's .zip past 4 GiB: the page's own zip-writing module (web/zip_writer.js, with
// the zip library it bundles) writes, in node, a .zip of members as large as an archive
// holds (just under 2 GiB each) whose later entries and central directory start past
// 4 GiB, into a sink that keeps only the bytes that are not zero: a sparse file, which
// holds the records and no data on disk. Then the records are checked (the Zip64 end
// records, every entry's offset at its local header) and Python's zipfile and Info-ZIP's
// unzip test the file whole (reading some 4.6 GB of zeros back). Run by hand, not by
// ctest: the library's CRC of 4.6 GB takes one to two minutes on this machine, quiet.
//   node bench/zip64_bench.mjs [--keep]
// Needs web/node_modules (scripts/web-deps.sh), python3 and unzip.
import { spawnSync } from 'node:child_process';
import { closeSync, ftruncateSync, mkdtempSync, openSync, readSync, rmSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { ZipBuilder } from '../web/zip_writer.js';

const kMemberSize = 0x5C000000; // 1.4375 GiB: three of them end past 4 GiB
const members = [
  { name: 'first.bin', size: kMemberSize },
  { name: 'folder', folder: true },
  { name: 'folder/second.bin', size: kMemberSize },
  { name: 'folder/third.bin', size: kMemberSize },
  { name: 'after 4 GiB.txt', size: 11, text: 'past 4 GiB\n' },
  { name: 'folder/empty', size: 0 },
];
const kFourGiB = 2 ** 32;

const folder = mkdtempSync(join(tmpdir(), 'vorrin-zip64-'));
const path = join(folder, 'big.zip');
const fd = openSync(path, 'w+');

// The sink: bytes that are not zero go to the file where they belong, in blocks of 4 KiB;
// zeros are left as holes.
const kBlock = 4096;
let position = 0;
function sparseWrite(bytes) {
  const words = bytes.byteOffset % 4 === 0 ? new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length >>> 2) : null;
  for (let start = 0; start < bytes.length; start += kBlock) {
    const end = Math.min(start + kBlock, bytes.length);
    let zero = true;
    if (words && end - start === kBlock) {
      for (let i = start >>> 2, last = end >>> 2; i < last; ++i) if (words[i] !== 0) { zero = false; break; }
    } else {
      for (let i = start; i < end; ++i) if (bytes[i] !== 0) { zero = false; break; }
    }
    if (!zero) writeSync(fd, bytes, start, end - start, position + start);
  }
  position += bytes.length;
}

const t0 = performance.now();
const zip = new ZipBuilder(sparseWrite);
const zeros = new Uint8Array(8 << 20);
const lastWrite = new Date(2024, 4, 17, 12, 30, 0);
for (const member of members) {
  zip.begin({ name: member.name, folder: !!member.folder, size: member.size, lastWrite, extraField: new Map() });
  if (member.folder) continue;
  if (member.text) zip.push(new TextEncoder().encode(member.text));
  else {
    for (let left = member.size; left > 0; left -= zeros.length) {
      zip.push(left >= zeros.length ? zeros : zeros.subarray(0, left));
      // The event loop turns between pieces, as the page's does between slices of the file.
      await new Promise((resolve) => setImmediate(resolve));
    }
  }
  zip.endEntry();
}
const written = await zip.finish();
ftruncateSync(fd, written);
const writing = performance.now() - t0;

// The records, read back from the file.
function read(at, count) {
  const bytes = Buffer.alloc(count);
  readSync(fd, bytes, 0, count, at);
  return bytes;
}
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
const tail = read(written - 22, 22);
check(tail.readUInt32LE(0) === 0x06054b50, 'the end record ends the file');
check(tail.readUInt16LE(10) === 0xFFFF || tail.readUInt16LE(10) === members.length, 'the end record\'s count');
const locator = read(written - 22 - 20, 20);
check(locator.readUInt32LE(0) === 0x07064b50, 'the Zip64 end locator stands before the end record');
const end64At = Number(locator.readBigUInt64LE(8));
const end64 = read(end64At, 56);
check(end64.readUInt32LE(0) === 0x06064b50, 'the Zip64 end record is where its locator says');
const count = Number(end64.readBigUInt64LE(32));
const directoryAt = Number(end64.readBigUInt64LE(48));
check(count === members.length, `the Zip64 end record counts ${count} entries`);
check(directoryAt > kFourGiB, 'the central directory starts past 4 GiB');
check(tail.readUInt32LE(16) === 0xFFFFFFFF, 'the end record marks its directory offset as in the Zip64 record');
// Every central record's offset (from its Zip64 field where it stands there) at a local header.
let at = directoryAt;
const offsets = [];
for (let i = 0; i < count; ++i) {
  const record = read(at, 46);
  check(record.readUInt32LE(0) === 0x02014b50, `central record ${i}`);
  const nameLength = record.readUInt16LE(28), extraLength = record.readUInt16LE(30), commentLength = record.readUInt16LE(32);
  const extra = read(at + 46 + nameLength, extraLength);
  let offset = record.readUInt32LE(42);
  if (offset === 0xFFFFFFFF) {
    for (let e = 0; e + 4 <= extra.length; e += 4 + extra.readUInt16LE(e + 2)) {
      if (extra.readUInt16LE(e) !== 1) continue;
      // The Zip64 field holds, in this order, only what its record marks as 0xFFFFFFFF.
      let field = e + 4;
      if (record.readUInt32LE(24) === 0xFFFFFFFF) field += 8;
      if (record.readUInt32LE(20) === 0xFFFFFFFF) field += 8;
      offset = Number(extra.readBigUInt64LE(field));
    }
  }
  offsets.push(offset);
  check(read(offset, 4).readUInt32LE(0) === 0x04034b50, `entry ${i}'s offset ${offset} is at its local header`);
  at += 46 + nameLength + extraLength + commentLength;
}
check(offsets.some((o) => o > kFourGiB), 'some entries start past 4 GiB');
closeSync(fd);

const tool = (command, args) => {
  const t = performance.now();
  const result = spawnSync(command, args, { encoding: 'utf8' });
  check(result.status === 0, `${command} ${args.join(' ')}: ${result.stdout}${result.stderr}`);
  return `${command} ${args[0]}: exit ${result.status} in ${((performance.now() - t) / 1000).toFixed(1)} s`;
};
const python = tool('python3', ['-m', 'zipfile', '-t', path]);
const listed = spawnSync('python3', ['-c', 'import sys, zipfile; print("\\n".join(i.filename for i in zipfile.ZipFile(sys.argv[1]).infolist()))', path], { encoding: 'utf8' });
check(listed.stdout.trim() === members.map((m) => m.folder ? `${m.name}/` : m.name).join('\n'), `names as Python reads them:\n${listed.stdout}${listed.stderr}`);
const unzip = tool('unzip', ['-tq', path]);

console.log(`.zip of ${members.length} entries: ${written.toLocaleString('en-US')} bytes, written in ${(writing / 1000).toFixed(1)} s`);
console.log(`  entries at ${offsets.map((o) => o.toLocaleString('en-US')).join(', ')}`);
console.log(`  central directory at ${directoryAt.toLocaleString('en-US')}`);
console.log(`  ${python}`);
console.log(`  ${unzip}`);
if (!process.argv.includes('--keep')) rmSync(folder, { recursive: true, force: true });
else console.log(`  kept: ${path}`);
if (failures.length) {
  console.log(`FAILED:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log('all checks passed');
