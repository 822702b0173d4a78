// The page's speed and memory, in headless Chromium (tests/web/harness.mjs):
//  - testing the corpus archive in the page, from the file chosen to the verdict shown
//    (the page's own measure, in a warmed-up page), against `vorrin test`'s whole process,
//    in interleaved rounds, medians taken; the page should take at most 1.5 times as long;
//  - the peak resident memory (VmHWM) of the renderer process that holds the page and its
//    worker, on a file of about 1.5 GB: listed and tested, and saved whole as a .zip,
//    each in a fresh browser, against an empty page's; at most 300 MB above it.
//   node bench/page_bench.mjs [--rounds N] [--corpus DIR] [--big-mb N | --big FILE] [--skip-big]
// Needs build/native (the tool) and build/web (the page), or the page VORRIN_PAGE names.
import { spawnSync } from 'node:child_process';
import { randomFillSync } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Browser, make, scratch, tool } from '../tests/web/harness.mjs';

const source = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const option = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
const rounds = Number(option('--rounds', 7));
const corpus = resolve(option('--corpus', join(source, '..', 'shared', 'bench-corpus')));
const bigMb = Number(option('--big-mb', 1536));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const work = scratch('bench');

// --- Speed.
const corpusFile = join(work, 'corpus.exe');
make(corpus, [corpusFile, ...readdirSync(corpus).filter((f) => statSync(join(corpus, f)).isFile() && !f.startsWith('.') && f !== 'SHA256SUMS' && f !== 'README.md')]);
const browser = await Browser.start();
const pageTimes = [], toolTimes = [];
for (let round = 0; round < rounds; ++round) {
  const t0 = performance.now();
  const result = spawnSync(tool, ['test', '-q', corpusFile]);
  toolTimes.push(performance.now() - t0);
  if (result.status !== 0) throw new Error(`vorrin test: ${result.stderr}`);
  const view = await browser.open(null);
  await view.page.waitForFunction(() => document.body.dataset.ready === 'yes');
  await new Promise((r) => setTimeout(r, 300)); // the optimised code is made in the background
  await view.choose(corpusFile);
  const verdict = await view.verdict();
  if (!verdict.startsWith('OK')) throw new Error(`the page: ${verdict}`);
  pageTimes.push(Number(await view.page.$eval('#verdict', (e) => e.dataset.elapsed)));
  await view.close();
}
await browser.close();
const page = median(pageTimes), native = median(toolTimes);
console.log(`corpus archive: ${statSync(corpusFile).size} bytes, ${rounds} rounds`);
console.log(`  page, file chosen to verdict: median ${page.toFixed(0)} ms  (${pageTimes.map((t) => t.toFixed(0)).join(' ')})`);
console.log(`  vorrin test, whole process:   median ${native.toFixed(0)} ms  (${toolTimes.map((t) => t.toFixed(0)).join(' ')})`);
console.log(`  page / vorrin test: ${(page / native).toFixed(2)}x (goal: at most 1.5x)`);

if (args.includes('--skip-big')) process.exit(0);

// --- Memory on a large file: members of 64 MiB of random bytes, which do not compress,
// so that the file is as large as its contents (or the file --big names, made before).
let bigFile = option('--big', null);
if (!bigFile) {
  const bigTree = join(work, 'big');
  mkdirSync(bigTree);
  const piece = Buffer.alloc(64 << 20);
  for (let i = 0; i < Math.ceil(bigMb / 64); ++i) {
    randomFillSync(piece);
    writeFileSync(join(bigTree, `part${String(i).padStart(3, '0')}.bin`), piece);
  }
  bigFile = join(work, 'big.exe');
  make(work, [bigFile, 'big', '-1']);
  rmSync(bigTree, { recursive: true });
}
console.log(`large file: ${(statSync(bigFile).size / 1e6).toFixed(0)} MB`);

// The renderer process of the one page open: the browser's child with --type=renderer
// whose VmHWM is the highest (the page's; others are idle helpers).
function rendererPeak(browserPid) {
  let best = 0;
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!command.includes('--type=renderer')) continue;
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      if (!new RegExp(`^PPid:\\s+(\\d+)`, 'm').test(status)) continue;
      const peak = Number(/^VmHWM:\s+(\d+)/m.exec(status)[1]) / 1024;
      best = Math.max(best, peak);
    } catch { /* gone */ }
  }
  return best;
}

async function peakOf(what) {
  const b = await Browser.start();
  const view = await b.open(null);
  await view.page.waitForFunction(() => document.body.dataset.ready === 'yes');
  if (what !== 'empty') {
    // Minutes, not seconds, on a machine shared with builds: asked again and again.
    await (await view.page.$('#file')).uploadFile(bigFile);
    while (await view.page.$eval('#verdict', (e) => e.dataset.done) !== 'yes') await new Promise((r) => setTimeout(r, 1000));
    if (what === 'save') await view.saveAll(30 * 60000);
  }
  const peak = rendererPeak(b.browser.process().pid);
  await b.close();
  return peak;
}
const empty = await peakOf('empty');
const listed = await peakOf('list');
const saved = await peakOf('save');
console.log(`renderer peak memory (VmHWM): empty page ${empty.toFixed(0)} MB; listed and tested ${listed.toFixed(0)} MB ` +
            `(+${(listed - empty).toFixed(0)}); saved whole as .zip ${saved.toFixed(0)} MB (+${(saved - empty).toFixed(0)}) ` +
            '(goal: at most +300 MB)');
