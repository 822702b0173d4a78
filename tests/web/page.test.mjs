// The page in a real browser, on a table of self-extracting files made by the tool: what it
// says of each file, its listing and its test verdict must equal `vorrin list --json` and
// `vorrin test`, and what it saves must equal what `vorrin extract` writes. Hostile names
// must stay text, and nothing may leave the page. One browser serves every test.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, readFileSync, statSync, truncateSync, utimesSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { Browser, expander, join, listing, make, pagePath, run, scratch, sh, testVerdict, zipEntries } from './harness.mjs';

let browser;
let work;

// A tree with files, folders (one empty), an empty file, a larger file and old and odd times.
function makeTree(root, names = {}) {
  mkdirSync(join(root, 'docs', 'old'), { recursive: true });
  mkdirSync(join(root, 'empty'), { recursive: true });
  writeFileSync(join(root, 'readme.txt'), 'Read me first.\r\n'.repeat(50));
  writeFileSync(join(root, 'docs', 'guide.txt'), Array.from({ length: 5000 }, (_, i) => `line ${i} of the guide`).join('\n'));
  writeFileSync(join(root, 'docs', 'old', 'nothing.txt'), '');
  const noise = Buffer.alloc(200000);
  for (let i = 0; i < noise.length; ++i) noise[i] = (i * 2654435761) >>> 24;
  writeFileSync(join(root, 'docs', 'noise.bin'), noise);
  utimesSync(join(root, 'docs', 'guide.txt'), new Date('1999-12-31T23:59:58.5Z'), new Date('1985-06-15T10:20:30.25Z'));
  for (const [name, contents] of Object.entries(names)) writeFileSync(join(root, name), contents);
}

// The listing shown must be the tool's: names, sizes and the three times to 100 ns.
async function assertListingMatches(view, file, codePageArgs = []) {
  const expected = listing(file, ...codePageArgs);
  const rows = await view.rows();
  assert.equal(rows.length, expected.members.length, 'one row per member');
  rows.forEach((row, i) => {
    const m = expected.members[i];
    assert.equal(row.name, m.name, `name of member ${i}`);
    if (m.folder) {
      assert.equal(row.size, '');
      assert.deepEqual(row.times, []);
    } else {
      assert.equal(row.size, String(m.size), `size of ${m.name}`);
      assert.deepEqual(row.times, [m.last_write, m.creation, m.last_access], `times of ${m.name}`);
      assert.equal(row.shownTimes[0], m.last_write.slice(0, 19).replace('T', ' '), `time shown for ${m.name}`);
    }
  });
  return expected;
}

async function assertVerdictMatches(view, file, ...more) {
  const expected = testVerdict(file, ...more);
  const shown = await view.verdict();
  if (expected.code === 0) assert.equal(shown, expected.text);
  else assert.ok(shown === expected.text || shown.endsWith(`: ${expected.text}`), `page: ${shown}\ntool: ${expected.text}`);
  return expected;
}

function assertNothingLeft(view) {
  assert.deepEqual(view.outgoing(), [], 'requests that left the page');
  assert.deepEqual(view.errors, [], 'errors of the page');
}

// `vorrin extract` of the whole archive into a new folder.
function extracted(file, ...more) {
  const folder = scratch('extract');
  const result = run(['extract', file, '-C', folder, '-q', ...more]);
  assert.equal(result.code, 0, result.err);
  return folder;
}

before(async () => {
  work = scratch('files');
  browser = await Browser.start();
});

after(async () => {
  if (browser) await browser.close();
});

describe('the three expanders', () => {
  for (const stub of ['win32', 'win64', 'native']) {
    test(`${stub}: facts, listing, verdict, one member saved and all as .zip`, async () => {
      const root = join(work, `tree-${stub}`);
      makeTree(root);
      const file = join(work, `${stub}.sfx`);
      make(work, [file, `tree-${stub}`, '--stub', stub, '--comment', 'Example 1.0\r\nSecond line', '--launch', `tree-${stub}/readme.txt`]);
      const view = await browser.open(file);
      const facts = await view.facts();
      assert.equal(facts['What it is'], 'A self-extracting file of this system');
      assert.equal(facts.Program, { win32: 'Windows expander, 32-bit (x86)', win64: 'Windows expander, 64-bit (x86-64)',
                                    native: 'Linux expander (ELF)' }[stub]);
      const expected = await assertListingMatches(view, file);
      assert.equal(facts.Archive, `starts at byte ${expected.offset.toLocaleString('en-US')} of ${expected.size.toLocaleString('en-US')}`);
      assert.equal(facts.Password, 'No');
      assert.equal(facts.Signature, 'None');
      assert.equal(facts.Comment, 'Example 1.0\nSecond line');
      assert.equal(facts['Runs after extracting'], expected.launch);
      assert.equal(await view.text('#launch-name'), expected.launch);
      await assertVerdictMatches(view, file);

      const folder = extracted(file);
      const guide = expected.members.findIndex((m) => m.name.endsWith('guide.txt'));
      const saved = await view.saveMember(guide);
      assert.deepEqual(readFileSync(saved), readFileSync(join(folder, `tree-${stub}`, 'docs', 'guide.txt')));

      const entries = zipEntries(await view.saveAll());
      assert.equal(entries.length, expected.members.length);
      entries.forEach((entry, i) => {
        const m = expected.members[i];
        assert.equal(entry.name, m.name.replace(/\\/g, '/'));
        assert.ok(entry.utf8 || /^[\x20-\x7e]*$/.test(entry.name));
        if (m.folder) return;
        assert.deepEqual(Buffer.from(entry.data, 'base64'), readFileSync(join(folder, ...m.name.split('\\'))), m.name);
        assert.deepEqual(entry.times, [m.last_write, m.last_access, m.creation], `times of ${m.name}`);
      });
      assertNothingLeft(view);
      await view.close();
    });
  }
});

describe('the list', () => {
  test('sorted by a column, filtered by a part of the name, and the members chosen saved as a .zip', async () => {
    const root = join(work, 'tree-list');
    makeTree(root, { 'b-small.txt': 'small', 'a-large.txt': 'large '.repeat(3000) });
    const file = join(work, 'list.sfx');
    make(work, [file, 'tree-list', '--stub', 'native']);
    const view = await browser.open(file);
    const page = view.page;
    const expected = await assertListingMatches(view, file);
    const bySize = (a, b) => (a.folder ? -1 : a.size) - (b.folder ? -1 : b.size);

    await page.click('th[data-key="size"] button');
    const up = await view.rows();
    assert.deepEqual(up.map((r) => r.name), [...expected.members].sort(bySize).map((m) => m.name));
    await page.click('th[data-key="size"] button');
    const down = (await view.rows()).map((r) => r.size).filter((size) => size !== '').map(Number);
    assert.deepEqual(down, [...down].sort((a, b) => b - a));
    await page.click('th[data-key="name"] button');
    const names = (await view.rows()).map((r) => r.name.toLowerCase());
    assert.deepEqual(names, [...names].sort());

    await page.type('#filter', 'TXT');
    const filtered = await view.rows();
    assert.deepEqual(filtered.filter((r) => !r.hidden).map((r) => r.name).sort(),
                     expected.members.map((m) => m.name).filter((n) => n.toLowerCase().includes('txt')).sort());
    await page.$eval('#filter', (e) => { e.value = ''; e.dispatchEvent(new Event('input')); });
    assert.ok((await view.rows()).every((r) => !r.hidden));

    // Two members chosen by their boxes: the .zip holds those two, as vorrin extract writes them.
    const chosen = ['tree-list\\b-small.txt', 'tree-list\\docs\\noise.bin'];
    await page.$$eval('#rows tr', (rows, wanted) => {
      for (const row of rows) if (wanted.includes(row.querySelector('.name').textContent)) row.querySelector('input').click();
    }, chosen);
    assert.equal(await view.text('#save-chosen'), 'Save 2 chosen as .zip');
    const entries = zipEntries(await view.download(() => page.click('#save-chosen')));
    const folder = extracted(file);
    assert.deepEqual(entries.map((e) => e.name).sort(), chosen.map((n) => n.replace(/\\/g, '/')).sort());
    for (const entry of entries) {
      const m = expected.members.find((member) => member.name.replace(/\\/g, '/') === entry.name);
      assert.deepEqual(Buffer.from(entry.data, 'base64'), readFileSync(join(folder, ...m.name.split('\\'))), m.name);
      assert.deepEqual(entry.times, [m.last_write, m.last_access, m.creation], `times of ${m.name}`);
    }
    assertNothingLeft(view);
    await view.close();
  });
});

describe('passwords', () => {
  test('a protected archive is listed only with its password, and a wrong one is told', async () => {
    const root = join(work, 'tree-password');
    makeTree(root);
    const file = join(work, 'password.sfx');
    writeFileSync(join(work, 'password.txt'), 'open sesame\n');
    make(work, [file, 'tree-password', '--password-file', join(work, 'password.txt')]);
    const view = await browser.open(file);
    assert.ok(await view.asksPassword());
    assert.equal((await view.facts()).Password, 'Yes');
    assert.deepEqual(await view.rows(), []);
    writeFileSync(join(work, 'wrong.txt'), 'open sesame!\n');
    assert.equal(testVerdict(file, '--password-file', join(work, 'wrong.txt')).text, 'wrong password');
    await view.givePassword('open sesame!');
    assert.match(await view.text('#password-message'), /^Wrong password/);
    assert.deepEqual(await view.rows(), []);
    await view.givePassword('open sesame');
    await view.settled();
    await assertListingMatches(view, file, ['--password-file', join(work, 'password.txt')]);
    await assertVerdictMatches(view, file, '--password-file', join(work, 'password.txt'));
    const folder = extracted(file, '--password-file', join(work, 'password.txt'));
    const saved = await view.saveMember(2);
    const expected = listing(file, '--password-file', join(work, 'password.txt'));
    assert.deepEqual(readFileSync(saved), readFileSync(join(folder, ...expected.members[2].name.split('\\'))));
    assertNothingLeft(view);
    await view.close();
  });
});

describe('signed files', () => {
  test('a signed file says it carries a signature that the page does not check', async () => {
    const root = join(work, 'tree-signed');
    makeTree(root);
    const file = join(work, 'unsigned.exe');
    make(work, [file, 'tree-signed', '--stub', 'win64']);
    const keys = scratch('signer');
    sh('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=Vorrin test signer',
                   '-keyout', join(keys, 'key.pem'), '-out', join(keys, 'cert.pem')], { stdio: 'ignore' });
    const signed = join(work, 'signed.exe');
    sh('osslsigncode', ['sign', '-certs', join(keys, 'cert.pem'), '-key', join(keys, 'key.pem'), '-n', 'Vorrin test',
                        '-in', file, '-out', signed], { stdio: 'ignore' });
    const view = await browser.open(signed);
    assert.match((await view.facts()).Signature, /^Yes.*not verified/);
    const expected = await assertListingMatches(view, signed);
    assert.equal(expected.signed, true);
    await assertVerdictMatches(view, signed);
    assertNothingLeft(view);
    await view.close();

    // Other bytes where the header says the signature stands (a certificate of an unknown
    // type) are no signature: the page says so, as the tool does.
    const forged = join(work, 'forged.exe');
    const bytes = readFileSync(signed);
    const table = Math.ceil(statSync(file).size / 8) * 8;
    bytes.writeUInt16LE(9, table + 6);
    writeFileSync(forged, bytes);
    const forgedView = await browser.open(forged);
    assert.match((await forgedView.facts()).Signature, /^Unrecognised data where the signature stands/);
    assert.equal((await assertListingMatches(forgedView, forged)).signed, false);
    await forgedView.close();
  });
});

describe('names in code pages', () => {
  test('windows-1252 names behind a Windows expander read as the tool reads them', async () => {
    const root = join(work, 'tree-1252');
    makeTree(root, { 'café crème.txt': 'coffee', 'Ærøskøbing naïve ½.txt': 'island' });
    const file = join(work, 'cp1252.sfx');
    make(work, [file, 'tree-1252']);
    const view = await browser.open(file);
    const expected = await assertListingMatches(view, file);
    assert.ok(expected.members.some((m) => m.name.includes('café crème.txt')));
    assert.deepEqual(await view.warnings(), []);
    const entries = zipEntries(await view.saveAll());
    assert.ok(entries.some((e) => e.name.endsWith('/Ærøskøbing naïve ½.txt') && e.utf8));
    assertNothingLeft(view);
    await view.close();
  });

  test('cp932 names: the default code page doubts them as the tool does, and shift_jis reads them', async () => {
    const root = join(work, 'tree-932');
    makeTree(root, { '日本語.txt': 'nihongo', 'メモ、一覧.txt': 'memo' });
    const file = join(work, 'cp932.sfx');
    make(work, [file, 'tree-932', '--name-encoding', '932']);
    const view = await browser.open(file);
    const rows = await view.rows();
    const plain = listing(file);
    const doubted = run(['list', file]).err.split('\n').filter((l) => l.includes('warning'));
    const warnings = await view.warnings();
    assert.equal(warnings.length, doubted.length, `page: ${warnings.join('\n')}\ntool: ${doubted.join('\n')}`);
    assert.ok(warnings.length >= 1);
    assert.ok(warnings.every((w) => w.includes('is not valid windows-1252')));
    rows.forEach((row, i) => {
      const valid = !row.name.includes('\\x');
      if (valid) assert.equal(row.name, plain.members[i].name);
    });
    await view.chooseCodePage('shift_jis');
    const expected = await assertListingMatches(view, file, ['--name-encoding', '932']);
    assert.ok(expected.members.some((m) => m.name.endsWith('メモ、一覧.txt')));
    assert.deepEqual(await view.warnings(), []);
    assertNothingLeft(view);
    await view.close();
  });

  test('UTF-8 names behind a Windows expander get the tool\'s warning', async () => {
    const root = join(work, 'tree-utf8');
    makeTree(root, { 'Ελληνικά.txt': 'greek' });
    const file = join(work, 'utf8-windows.sfx');
    make(work, [file, 'tree-utf8', '--name-encoding', 'UTF-8']);
    const view = await browser.open(file);
    const warnings = await view.warnings();
    const doubted = run(['list', file]).err.split('\n').filter((l) => l.includes('warning'));
    assert.equal(warnings.length, doubted.length);
    assert.match(warnings[0], /reads as UTF-8 \(.*Ελληνικά\.txt\)/);
    await view.chooseCodePage('UTF-8');
    await assertListingMatches(view, file, ['--name-encoding', 'UTF-8']);
    assertNothingLeft(view);
    await view.close();
  });
});

describe('damaged, cut and foreign files', () => {
  function damaged(name, change) {
    const root = join(work, `tree-${name}`);
    makeTree(root);
    const file = join(work, `${name}.sfx`);
    make(work, [file, `tree-${name}`]);
    change(file);
    return file;
  }

  test('a damaged block is named with its member exactly as vorrin test names it', async () => {
    const file = damaged('damaged', (path) => {
      const { offset } = listing(path);
      const bytes = readFileSync(path);
      bytes[offset + Math.floor((bytes.length - offset) * 0.6)] ^= 0x40;
      writeFileSync(path, bytes);
    });
    const view = await browser.open(file);
    const tool = testVerdict(file);
    assert.equal(tool.code, 1);
    assert.match(tool.text, /^block \d+ is damaged \(member .+\)$/);
    assert.equal(await view.verdict(), tool.text);
    assertNothingLeft(view);
    await view.close();
  });

  test('a file cut short', async () => {
    const file = damaged('cut', (path) => truncateSync(path, readFileSync(path).length - 5000));
    const view = await browser.open(file);
    const tool = await assertVerdictMatches(view, file);
    assert.match(tool.text, /cut short/);
    assert.match(await view.verdict(), /^Not a self-extracting file of this system: the file is cut short/);
    await view.close();
  });

  test('a file with bytes after its archive', async () => {
    const file = damaged('longer', (path) => writeFileSync(path, Buffer.concat([readFileSync(path), Buffer.from('appended')])));
    const view = await browser.open(file);
    const tool = await assertVerdictMatches(view, file);
    assert.match(tool.text, /longer than its archive/);
    await view.close();
  });

  test('a file that is no archive', async () => {
    const file = join(work, 'plain.bin');
    copyFileSync(expander, file);
    const view = await browser.open(file);
    const tool = await assertVerdictMatches(view, file);
    assert.match(tool.text, /^no archive found/);
    assert.equal((await view.facts()).Program, 'Linux expander (ELF)');
    assertNothingLeft(view);
    await view.close();
  });
});

// A Linux program alone, as a shared library is, that holds its own length at a place
// inside, followed by what a protected archive's preamble looks like: empty strings and a
// password flag. Files of this shape were once taken for protected archives.
function programHoldingItsOwnLength(size) {
  const bytes = Buffer.alloc(size);
  let x = 7;
  for (let i = 0; i < size; ++i) {
    x = (Math.imul(x, 1103515245) + 12345) >>> 0;
    bytes[i] = 1 + ((x >>> 16) % 255);
  }
  Buffer.from([0x7f, 0x45, 0x4c, 0x46, 2, 1, 1]).copy(bytes, 0);
  bytes.fill(0, 7, 64);
  bytes.writeUInt16LE(3, 16); // a shared object
  bytes.writeUInt16LE(0x3e, 18);
  bytes.writeUInt32LE(1, 20);
  bytes.writeBigUInt64LE(64n, 32); // e_phoff
  bytes.writeUInt16LE(64, 52);
  bytes.writeUInt16LE(56, 54);
  bytes.writeUInt16LE(1, 56); // one program header, covering the whole file
  bytes.writeUInt16LE(64, 58);
  bytes.fill(0, 64, 120);
  bytes.writeUInt32LE(1, 64);
  bytes.writeBigUInt64LE(BigInt(size), 96);
  bytes.writeBigUInt64LE(BigInt(size), 104);
  bytes.writeUInt32LE(size, 1000);
  Buffer.from([0, 0, 0x33, 0x12, 0x34]).copy(bytes, 1004);
  return bytes;
}

describe('files that only look like archives inside', () => {
  test('a program that holds its own length is no self-extracting file, as the tool says', async () => {
    const file = join(work, 'library.so');
    writeFileSync(file, programHoldingItsOwnLength(3000));
    const view = await browser.open(file);
    const tool = await assertVerdictMatches(view, file);
    assert.equal(tool.code, 1);
    assert.match(tool.text, /^no archive found/);
    assert.equal(await view.verdict(), `Not a self-extracting file of this system: ${tool.text}`);
    assert.equal((await view.facts()).Program, 'Linux expander (ELF)');
    assertNothingLeft(view);
    await view.close();
  });
});

describe('cancel', () => {
  test('Cancel stops a test under way, the page says so, and the file is then tested to its end', async () => {
    // Contents that take a while to decode: lines of numbers from a simple generator.
    const root = join(work, 'tree-long');
    mkdirSync(root, { recursive: true });
    let x = 12345;
    const lines = [];
    for (let i = 0; i < 3000000; ++i) {
      x = (Math.imul(x, 1103515245) + 12345) >>> 0;
      lines.push(`${i} ${x % 100000} ${(x >>> 7) % 977}`);
    }
    writeFileSync(join(root, 'numbers.txt'), lines.join('\n'));
    writeFileSync(join(root, 'after.txt'), 'after the numbers');
    const file = join(work, 'long.sfx');
    make(work, [file, 'tree-long']);

    const view = await browser.open(null);
    const page = view.page;
    await page.waitForFunction(() => document.body.dataset.ready === 'yes');
    await (await page.$('#file')).uploadFile(file);
    await page.waitForFunction(() => document.getElementById('progress').value > 0);
    // Clicked in one turn of the page, while the test is still under way there.
    const clicked = await page.evaluate(() => {
      if (document.getElementById('progress-box').hidden) return false;
      document.getElementById('cancel').click();
      return true;
    });
    assert.ok(clicked, 'the test was still under way');
    const cancelled = async () => {
      assert.match(await view.verdict(), /^Cancelled: the test did not finish/);
      assert.equal(await page.$eval('#verdict', (e) => e.dataset.done), 'no');
      assert.equal(await page.$eval('#progress-box', (e) => e.hidden), true);
      assert.equal(await page.$eval('#cancel', (e) => e.disabled), true);
      assert.equal(await page.$eval('#save-all', (e) => e.disabled), true);
    };
    await cancelled();
    // Nothing of the ended run comes later.
    await new Promise((resolve) => setTimeout(resolve, 500));
    await cancelled();

    // The same file chosen again (a copy, under another name) is read by the new worker to
    // its end, as the tool reads it.
    const again = join(work, 'long-again.sfx');
    copyFileSync(file, again);
    await view.choose(again);
    await assertListingMatches(view, again);
    await assertVerdictMatches(view, again);
    assertNothingLeft(view);
    await view.close();
  });
});

describe('a launch name that leads outside', () => {
  test('is marked refused, as vorrin list marks it', async () => {
    const root = join(work, 'launching');
    mkdirSync(root, { recursive: true });
    writeFileSync(join(root, 'run.sh'), 'echo hello\n');
    const file = join(work, 'launching.sfx');
    make(work, [file, 'launching', '--stub', 'native', '--launch', 'launching/run.sh']);
    // The stored launch name, right after the stored size and the empty comment, made one
    // that climbs out of the folder, of the same length (no check covers the preamble).
    const bytes = readFileSync(file);
    const at = listing(file).offset + 5;
    assert.equal(bytes.subarray(at, at + 16).toString('latin1'), 'launching\\run.sh');
    bytes.write('..\\..\\xyz\\run.sh', at, 'latin1');
    writeFileSync(file, bytes);
    const listed = run(['list', file]);
    assert.match(listed.out, /Launch: +\.\.\\\.\.\\xyz\\run\.sh  \(refused: the name could lead outside the target folder\)/);
    const view = await browser.open(file);
    await view.page.waitForFunction(() => document.getElementById('launch-refused').textContent !== '');
    assert.equal(await view.text('#launch-name'), '..\\..\\xyz\\run.sh');
    assert.equal(await view.text('#launch-refused'),
                 ' (refused: the name could lead outside the target folder): the expander does not start it.');
    assert.equal((await view.facts())['Runs after extracting'],
                 '..\\..\\xyz\\run.sh (refused: the name could lead outside the target folder)');
    await view.close();
  });
});

describe('hostile names and comment', () => {
  test('names and the comment stay text, hidden characters are shown escaped, nothing runs or leaves', async () => {
    const root = join(work, 'hostile');
    mkdirSync(root, { recursive: true });
    const names = ['<img src=x onerror="window.pwned=1">.txt', '<script>window.pwned=2<!--.txt',
                   'invoice\u202Etxt.exe', 'bell\u0007and\u001B[31mred.txt', 'zero\u200Bwidth.txt'];
    for (const name of names) writeFileSync(join(root, name), name);
    const file = join(work, 'hostile.sfx');
    make(work, [file, 'hostile', '--stub', 'native', '--comment', '<img src=x onerror="window.pwned=3"></script><b>bold</b>\u202E',
          '--launch', `hostile/${names[2]}`]);
    const view = await browser.open(file);
    await assertVerdictMatches(view, file);
    const rows = await view.rows();
    const shownNames = rows.map((r) => r.name);
    assert.ok(shownNames.includes('hostile\\<img src=x onerror="window.pwned=1">.txt'));
    assert.ok(shownNames.includes('hostile\\<script>window.pwned=2<!--.txt'));
    assert.ok(shownNames.includes('hostile\\invoice\\u{202E}txt.exe'));
    assert.ok(shownNames.includes('hostile\\bell\\x07and\\x1B[31mred.txt'));
    assert.ok(shownNames.includes('hostile\\zero\\u{200B}width.txt'));
    assert.equal(await view.text('#launch-name'), 'hostile\\invoice\\u{202E}txt.exe');
    assert.equal((await view.facts()).Comment, '<img src=x onerror="window.pwned=3"></script><b>bold</b>\\u{202E}');
    const page = view.page;
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.equal(await page.$$eval('img, b, #rows script', (found) => found.length), 0);
    assert.equal(await page.$$eval('script', (found) => found.length), 2);
    // No element was made from a name: every name cell holds text alone.
    assert.equal(await page.$$eval('#rows td.name', (cells) => cells.filter((c) => c.children.length > 0).length), 0);
    const text = await page.evaluate(() => document.body.innerText);
    assert.doesNotMatch(text, /[\u202E\u200B\u0007\u001B]/u);
    const entries = zipEntries(await view.saveAll());
    assert.ok(entries.some((e) => e.name === `hostile/${names[2]}`));
    assert.deepEqual(await view.violations(), []);
    assertNothingLeft(view);
    await view.close();
  });
});

describe('the page itself', () => {
  test('from a static web server it reads a file as from disk, and asks that server for nothing more', async () => {
    const asked = [];
    const html = readFileSync(pagePath);
    const server = createServer((request, response) => {
      asked.push(request.url);
      if (request.url !== '/vorrin-inspect.html') {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(html);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const root = join(work, 'tree-served');
      makeTree(root);
      const file = join(work, 'served.sfx');
      make(work, [file, 'tree-served', '--stub', 'win64']);
      const url = `http://127.0.0.1:${server.address().port}/vorrin-inspect.html`;
      const view = await browser.open(file, url);
      await assertListingMatches(view, file);
      await assertVerdictMatches(view, file);
      const saved = await view.saveMember(2);
      const folder = extracted(file);
      assert.deepEqual(readFileSync(saved), readFileSync(join(folder, ...listing(file).members[2].name.split('\\'))));
      assert.deepEqual(view.requests.filter((r) => r !== url && !r.startsWith('blob:') && !r.startsWith('data:')), []);
      assert.deepEqual(await view.violations(), []);
      assert.deepEqual(view.errors, []);
      await view.close();
      assert.deepEqual(asked, ['/vorrin-inspect.html']);
    } finally {
      server.close();
    }
  });

  test('read a slice at a time at once, as where the browser cannot suspend WebAssembly, a file reads the same', async () => {
    const root = join(work, 'tree-at-once');
    makeTree(root);
    const file = join(work, 'at-once.sfx');
    make(work, [file, 'tree-at-once', '--stub', 'win32', '--launch', 'tree-at-once/readme.txt']);
    const view = await browser.open(file, `${pathToFileURL(pagePath).href}#read-at-once`);
    const expected = await assertListingMatches(view, file);
    assert.equal(await view.text('#launch-name'), expected.launch);
    await assertVerdictMatches(view, file);
    const folder = extracted(file);
    const entries = zipEntries(await view.saveAll());
    assert.equal(entries.length, expected.members.length);
    for (const [i, entry] of entries.entries()) {
      if (!expected.members[i].folder)
        assert.deepEqual(Buffer.from(entry.data, 'base64'), readFileSync(join(folder, ...expected.members[i].name.split('\\'))));
    }
    assertNothingLeft(view);
    await view.close();
  });

  test('it carries the notice of the zip library built into it', () => {
    const page = readFileSync(pagePath, 'utf8');
    assert.match(page, /The zip library below is zip\.js \(@zip\.js\/zip\.js \d+\.\d+\.\d+\), under this licence:/);
    assert.match(page, /Copyright \(c\) \d{4}, Gildas Lormeau/);
    assert.match(page, /Redistribution and use in source and binary forms/);
  });

  test('its policy allows no request, no inline code but its own, and workers from blob: only', async () => {
    const view = await browser.open(null);
    const policy = await view.page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
    assert.match(policy, /default-src 'none'/);
    assert.match(policy, /connect-src 'none'/);
    assert.match(policy, /worker-src blob:/);
    assert.match(policy, /script-src 'sha256-[^']+' 'wasm-unsafe-eval'/);
    assert.doesNotMatch(policy, /unsafe-inline/);
    assert.match(await view.text('#promise'), /never leaves/);
    // A fetch from the page is refused by the policy.
    const fetched = await view.page.evaluate(() => fetch('http://127.0.0.1:9/').then(() => 'fetched', () => 'refused'));
    assert.equal(fetched, 'refused');
    assert.ok((await view.violations()).some((v) => v.startsWith('connect-src')));
    assert.deepEqual(view.outgoing(), []);
    await view.close();
  });
});
