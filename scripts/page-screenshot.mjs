// Makes docs/inspect-page.png: the page, opened on a self-extracting file packed from
// samples/ with a comment and a file to launch, in headless Chromium.
//   node scripts/page-screenshot.mjs [OUTPUT]   (needs build/native and build/web)
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Browser, make } from '../tests/web/harness.mjs';

const source = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const output = resolve(process.argv[2] || join(source, 'docs', 'inspect-page.png'));
const file = join(mkdtempSync(join(tmpdir(), 'vorrin-screenshot-')), 'samples-setup.exe');
make(source, [file, 'samples', '--comment', 'Vorrin samples 1.0\nSee readme.txt after unpacking.', '--launch', 'samples/readme.txt']);
const browser = await Browser.start();
try {
  const view = await browser.open(file);
  await view.page.setViewport({ width: 1100, height: 820 });
  await view.page.screenshot({ path: output, fullPage: true });
} finally {
  await browser.close();
}
console.log(output);
