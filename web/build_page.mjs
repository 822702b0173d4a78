// Puts the page together as one file: page.html with its style, its script (page.js and
// text.js), and the worker's script (the WebAssembly module's loader, the module itself
// (INSPECTOR_JS with .wasm for .js), the file it warms up on, then worker.js with the zip
// library, after the library's licence notice) inlined. The policy at its head allows
// exactly these, by their hashes.
//   node build_page.mjs INSPECTOR_JS OUTPUT_HTML
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [moduleLoader, output] = process.argv.slice(2);
if (!moduleLoader || !output) {
  console.error('usage: node build_page.mjs INSPECTOR_JS OUTPUT_HTML');
  process.exit(2);
}

let esbuild;
try {
  esbuild = await import(join(here, 'node_modules', 'esbuild', 'lib', 'main.js'));
} catch {
  console.error('build_page: the node packages are missing: run scripts/web-deps.sh');
  process.exit(1);
}

async function bundle(entry) {
  const result = await esbuild.build({
    entryPoints: [join(here, entry)], bundle: true, minify: true, format: 'iife', target: 'es2020',
    write: false, nodePaths: [join(here, 'node_modules')], legalComments: 'none', logLevel: 'error',
  });
  return result.outputFiles[0].text;
}

// Text inside a <script> element must not end it or open a comment there.
function inScript(text, what) {
  const safe = text.replace(/<\/script/gi, '<\\/script').replace(/<!--/g, '<\\!--');
  if (/<\/script|<!--/i.test(safe)) throw new Error(`${what} cannot be put inside a script element`);
  return safe;
}

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

const style = readFileSync(join(here, 'page.css'), 'utf8');
const script = inScript(await bundle('page.js'), 'the page script');
const warmUp = readFileSync(join(here, 'warm_up.sfx')).toString('base64');
// The zip library's licence asks for its notice to travel with the code built from it.
const zipLibrary = join(here, 'node_modules', '@zip.js', 'zip.js');
const zipVersion = JSON.parse(readFileSync(join(zipLibrary, 'package.json'), 'utf8')).version;
const zipNotice = `/* The zip library below is zip.js (@zip.js/zip.js ${zipVersion}), under this licence:\n\n` +
                  `${readFileSync(join(zipLibrary, 'LICENSE'), 'utf8').replaceAll('*/', '* /').trim()}\n*/\n`;
const moduleBytes = readFileSync(moduleLoader.replace(/\.js$/, '.wasm')).toString('base64');
const worker = inScript(`${readFileSync(moduleLoader, 'utf8')}\nconst kInspectorModule = '${moduleBytes}';\n` +
                        `const kWarmUpFile = '${warmUp}';\n${zipNotice}${await bundle('worker.js')}`,
                        'the worker script');
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  'worker-src blob:',
  "connect-src 'none'",
  "img-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

const page = readFileSync(join(here, 'page.html'), 'utf8');
const parts = { POLICY: policy, STYLE: style, SCRIPT: script, WORKER: worker };
const html = page.replace(/@(POLICY|STYLE|SCRIPT|WORKER)@/g, (_, name) => parts[name]);
writeFileSync(output, html);
