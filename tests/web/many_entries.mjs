// The page saving a .zip of more entries than the classic end record can count (65,535):
// they must be counted in the Zip64 end records, which Python's zipfile and unzip then
// read, each member as written. Run by hand (the page lists and saves 70,000 members in
// minutes): the test command checks the same records on the page's zip module itself
// (zip_writer.test.mjs). Entries and a central directory past 4 GiB: bench/zip64_bench.mjs.
//   VORRIN_TOOL=build/native/vorrin VORRIN_PAGE=build/web/vorrin-inspect.html \
//   CHROMIUM=/usr/bin/chromium node --test tests/web/many_entries.mjs
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { Browser, join, make, run, scratch, sh, testVerdict, zipEntries } from './harness.mjs';

let browser;
let work;

before(async () => {
  work = scratch('many');
  browser = await Browser.start();
});

after(async () => {
  if (browser) await browser.close();
});

describe('a .zip of more than 65,535 entries', () => {
  test('counted in its Zip64 end records, read whole by Python\'s zipfile and by unzip', async (t) => {
    let t0 = performance.now();
    const lap = (what) => { t.diagnostic(`${what}: ${((performance.now() - t0) / 1000).toFixed(1)} s`); t0 = performance.now(); };
    // A folder of 70 folders of 999 files of a few bytes: 70,001 members.
    const root = join(work, 'many');
    const contents = (f, i) => `${f}.${i}\n`;
    for (let f = 0; f < 70; ++f) {
      mkdirSync(join(root, `d${f}`), { recursive: true });
      for (let i = 0; i < 999; ++i) writeFileSync(join(root, `d${f}`, `f${i}.txt`), contents(f, i));
    }
    const file = join(work, 'many.sfx');
    make(work, [file, 'many', '--stub', 'native']);
    lap('69,930 files made and packed');
    const listed = run(['list', '--json', file], { maxBuffer: 1 << 28 });
    assert.equal(listed.code, 0, listed.err);
    const expected = JSON.parse(listed.out);
    assert.ok(expected.members.length > 65535);
    const view = await browser.open(file, undefined, 600000);
    assert.equal(await view.verdict(), testVerdict(file).text);
    lap('listed and tested in the page');
    const saved = await view.saveAll(600000);
    assert.match(await view.text('#save-status'), /^Saved many\.zip/);
    lap('saved as .zip in the page');

    // The end records: the classic one says "see the Zip64 one", which counts them all.
    const zip = readFileSync(saved);
    const end = zip.length - 22;
    assert.equal(zip.readUInt32LE(end), 0x06054b50, 'the end record ends the file');
    assert.equal(zip.readUInt16LE(end + 10), 0xFFFF, 'the end record\'s count');
    assert.equal(zip.readUInt32LE(end - 20), 0x07064b50, 'the Zip64 end locator');
    const end64 = Number(zip.readBigUInt64LE(end - 20 + 8));
    assert.equal(zip.readUInt32LE(end64), 0x06064b50, 'the Zip64 end record');
    assert.equal(zip.readBigUInt64LE(end64 + 32), BigInt(expected.members.length), 'the Zip64 end record\'s count');

    sh('unzip', ['-tq', saved]);
    sh('python3', ['-m', 'zipfile', '-t', saved]);
    const entries = zipEntries(saved);
    assert.deepEqual(entries.map((e) => e.name), expected.members.map((m) => m.name.replace(/\\/g, '/')));
    let files = 0;
    for (const entry of entries) {
      const [, f, i] = entry.name.match(/^many\/(?:d(\d+)\/(?:f(\d+)\.txt)?)?/);
      if (i === undefined) continue;
      ++files;
      assert.equal(Buffer.from(entry.data, 'base64').toString(), contents(f, i), entry.name);
    }
    assert.equal(files, 69930);
    lap('read back by unzip and Python');
    assertNothingLeft(view);
    await view.close();
  });
});

function assertNothingLeft(view) {
  assert.deepEqual(view.outgoing(), [], 'requests that left the page');
  assert.deepEqual(view.errors, [], 'errors of the page');
}
