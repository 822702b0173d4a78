// The page's zip-writing module (web/zip_writer.js) run in node, as the page's worker runs
// it: entries begun, their contents pushed in pieces at times of the caller's choosing,
// ended; what it writes read back by Python's zipfile and by unzip, and what it cannot
// write refused, never finished as if written. (In the page, on real archives: page.test.mjs;
// past 4 GiB: bench/zip64_bench.mjs.)
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { ZipBuilder } from '../../web/zip_writer.js';
import { scratch, sh } from './harness.mjs';

// The .zip of `entries` ({ name, folder, pieces, lastWrite, extraField }), written whole;
// each piece pushed after the event loop has turned, as the page's slices come (`turns`),
// or at once.
async function write(entries, { turns = true } = {}) {
  const pieces = [];
  const zip = new ZipBuilder((bytes) => pieces.push(bytes));
  for (const entry of entries) {
    const data = (entry.pieces || []).map((p) => typeof p === 'string' ? new TextEncoder().encode(p) : p);
    zip.begin({ name: entry.name, folder: !!entry.folder, size: data.reduce((n, p) => n + p.length, 0),
                lastWrite: entry.lastWrite || new Date(2021, 2, 4, 5, 6, 8), extraField: entry.extraField || new Map() });
    if (entry.folder) continue;
    for (const piece of data) {
      zip.push(piece);
      if (turns) await new Promise((resolve) => setImmediate(resolve));
    }
    zip.endEntry();
  }
  const written = await zip.finish();
  const bytes = Buffer.concat(pieces);
  assert.equal(written, bytes.length);
  return bytes;
}

// What Python's zipfile reads: each entry's name, contents, date and time, UTF-8 flag and
// extra fields (type to hex).
function pythonReads(path) {
  return JSON.parse(sh('python3', ['-c', `
import json, sys, zipfile, struct
out = []
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for info in z.infolist():
        extra, i, fields = info.extra, 0, {}
        while i + 4 <= len(extra):
            tag, size = struct.unpack_from('<HH', extra, i)
            fields[tag] = extra[i + 4:i + 4 + size].hex()
            i += 4 + size
        out.append({'name': info.filename, 'data': z.read(info).decode('latin-1'), 'date_time': list(info.date_time),
                    'utf8': bool(info.flag_bits & 0x800), 'fields': fields})
print(json.dumps(out))`, path]));
}

describe('the page\'s zip writer', () => {
  test('files, folders, empty and split contents, names beyond ASCII, extra fields: read back as written', async () => {
    const ntfs = new Uint8Array(32).map((_, i) => i + 1);
    const entries = [
      { name: 'top', folder: true },
      { name: 'top/one piece.txt', pieces: ['one piece\n'] },
      { name: 'top/three pieces.bin', pieces: ['abc', new Uint8Array(70000).fill(0x5A), 'xyz'], extraField: new Map([[0x000A, ntfs]]) },
      { name: 'top/empty', pieces: [] },
      { name: 'top/naïve Ζ 日本.txt', pieces: ['é'], lastWrite: new Date(1980, 0, 1, 0, 0, 0) },
      { name: 'top/sub', folder: true },
    ];
    const path = join(scratch('zip-writer'), 'small.zip');
    writeFileSync(path, await write(entries));
    sh('unzip', ['-tq', path]);
    const read = pythonReads(path);
    assert.deepEqual(read.map((e) => e.name), entries.map((e) => e.folder ? `${e.name}/` : e.name));
    read.forEach((e, i) => {
      const expected = entries[i];
      const data = Buffer.concat((expected.pieces || []).map((p) => Buffer.from(p)));
      assert.equal(e.data, data.toString('latin1'), e.name);
      assert.deepEqual(e.date_time, expected.lastWrite ? [1980, 1, 1, 0, 0, 0] : [2021, 3, 4, 5, 6, 8], e.name);
      assert.ok(e.utf8 || /^[\x20-\x7e]*$/.test(e.name), e.name);
    });
    assert.equal(read[2].fields[0x000A], Buffer.from(ntfs).toString('hex'), 'the extra field given');
    // With no more than 65,535 entries and 4 GiB, no Zip64 records: readers of the classic format read it too.
    assert.ok(read.every((e) => !(1 in e.fields)));
  });

  // 70,001 entries, more than the classic end record can count: they are counted in the
  // Zip64 end records, and both readers take every entry. (Offsets past 4 GiB:
  // bench/zip64_bench.mjs, run by hand.)
  test('more than 65,535 entries: counted in Zip64 end records, read whole by zipfile and unzip', async () => {
    const entries = [{ name: 'many', folder: true }];
    for (let folder = 0; folder < 70; ++folder) {
      entries.push({ name: `many/${folder}`, folder: true });
      for (let file = 0; file < 999; ++file) entries.push({ name: `many/${folder}/${file}`, pieces: [`${folder}.${file}`] });
    }
    assert.equal(entries.length, 70001);
    const path = join(scratch('zip-writer'), 'many.zip');
    const bytes = await write(entries, { turns: false });
    writeFileSync(path, bytes);
    // The classic end record says "more than it can count", and the Zip64 one counts them.
    const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
    assert.equal(bytes.readUInt16LE(end + 10), 0xFFFF);
    const zip64End = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x06, 0x06]));
    assert.ok(zip64End >= 0 && zip64End < end, 'a Zip64 end record');
    assert.equal(bytes.readBigUInt64LE(zip64End + 32), 70001n);
    sh('unzip', ['-tq', path]);
    const read = JSON.parse(sh('python3', ['-c', `
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps([[i.filename, z.read(i).decode()] for i in z.infolist()]))`, path], { maxBuffer: 1 << 26 }));
    assert.deepEqual(read, entries.map((e) => e.folder ? [`${e.name}/`, ''] : [e.name, e.pieces[0]]));
  });

  test('what it cannot write is refused, with the reason, however many entries follow', async () => {
    const cases = [
      { why: 'a name longer than 65,535 bytes', reason: /name exceeds 64KB/,
        entries: [{ name: 'x'.repeat(70000), pieces: ['a'] }, { name: 'after', pieces: ['b'] }] },
      { why: 'an extra field longer than 65,535 bytes', reason: /Extra field data exceeds 64KB/,
        entries: [{ name: 'a', pieces: ['a'], extraField: new Map([[0x000A, new Uint8Array(70000)]]) }, { name: 'b', folder: true }] },
    ];
    for (const { why, reason, entries } of cases) await assert.rejects(write(entries), reason, why);
  });
});
