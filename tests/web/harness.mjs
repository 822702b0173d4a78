// What the page's tests share: the built tool run as a user runs it, one headless Chromium
// for all of them, the page opened on a file, and what it shows read back from the DOM.
//   VORRIN_TOOL   the archive tool (default build/native/vorrin)
//   VORRIN_PAGE   the page (default build/web/vorrin-inspect.html)
//   CHROMIUM      the browser (default /usr/bin/chromium)
//   VORRIN_KEEP_SCRATCH   keep the temporary folders made (for a look after a failure)
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, statSync, existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const source = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const tool = process.env.VORRIN_TOOL || join(source, 'build', 'native', 'vorrin');
export const expander = join(dirname(tool), 'expander');
export const pagePath = process.env.VORRIN_PAGE || join(source, 'build', 'web', 'vorrin-inspect.html');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

const require = createRequire(join(source, 'web', 'package.json'));
const puppeteer = (await import(pathToFileURL(require.resolve('puppeteer-core')).href)).default;

// A folder of its own under the system's temporary one, removed as the process ends
// (the downloads of a bench run alone hold gigabytes), unless VORRIN_KEEP_SCRATCH is set.
const scratchFolders = [];
process.on('exit', () => {
  if (process.env.VORRIN_KEEP_SCRATCH) return;
  for (const folder of scratchFolders) rmSync(folder, { recursive: true, force: true, maxRetries: 3 });
});
export function scratch(name) {
  const folder = mkdtempSync(join(tmpdir(), `vorrin-web-${name}-`));
  scratchFolders.push(folder);
  return folder;
}

// The tool's exit code, standard output and standard error.
export function run(args, options = {}) {
  const result = spawnSync(tool, args, { encoding: 'utf8', env: { ...process.env, TZ: 'UTC', LC_ALL: 'C.UTF-8' }, ...options });
  return { code: result.status, out: result.stdout, err: result.stderr };
}

// `vorrin create` run in `folder`, so that the inputs' names are stored as given there.
export function make(folder, args) {
  const result = run(['create', ...args, '-q'], { cwd: folder });
  if (result.code !== 0) throw new Error(`vorrin create ${args.join(' ')}: ${result.err}`);
}

export function listing(file, ...more) {
  const result = run(['list', '--json', file, ...more]);
  if (result.code !== 0) throw new Error(`vorrin list ${file}: ${result.err}`);
  return JSON.parse(result.out);
}

// What `vorrin test` says of the file, without the file's name before it.
export function testVerdict(file, ...more) {
  const result = run(['test', file, ...more]);
  const text = result.code === 0 ? result.out.trim() : result.err.trim().split('\n').pop();
  const prefix = result.code === 0 ? `${file}: ` : `vorrin: ${file}: `;
  return { code: result.code, text: text.startsWith(prefix) ? text.slice(prefix.length) : text };
}

export function sh(command, args, options = {}) { return execFileSync(command, args, { encoding: 'utf8', ...options }); }

// The entries of a .zip as Python's zipfile reads them: name, contents, and the NTFS
// extra field's three times (last write, last access, creation) as the tool writes times.
export function zipEntries(path) {
  const script = `
import json, sys, zipfile, struct, base64, datetime
def iso(ticks):
    moment = datetime.datetime(1601, 1, 1) + datetime.timedelta(seconds=ticks // 10**7)
    return moment.strftime('%Y-%m-%dT%H:%M:%S') + '.%07dZ' % (ticks % 10**7)
out = []
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for info in z.infolist():
        times = None
        extra = info.extra
        i = 0
        while i + 4 <= len(extra):
            tag, size = struct.unpack_from('<HH', extra, i)
            if tag == 10:
                times = [iso(t) for t in struct.unpack_from('<QQQ', extra, i + 12)]
            i += 4 + size
        out.append({'name': info.filename, 'data': base64.b64encode(z.read(info)).decode(), 'times': times,
                     'date_time': list(info.date_time), 'utf8': bool(info.flag_bits & 0x800)})
print(json.dumps(out))`;
  return JSON.parse(sh('python3', ['-c', script, path], { maxBuffer: 1 << 28 }));
}

export class Browser {
  static async start() {
    const self = new Browser();
    self.profile = scratch('profile');
    self.browser = await puppeteer.launch({
      executablePath: chromium, headless: true, userDataDir: self.profile,
      // A page busy for minutes (listing tens of thousands of members on a busy machine)
      // answers late; each wait below has its own limit.
      protocolTimeout: 900000,
      env: { ...process.env, TZ: 'UTC' },
      args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', '--disable-default-apps'],
    });
    return self;
  }

  async close() { await this.browser.close(); }

  // A fresh page (from disk, or from `url`) with the file chosen in it; resolves once the
  // page has a verdict or asks for a password. Every request the page made is kept in `requests`, every breach of its
  // policy in `violations`, every error of its script in `errors`.
  async open(file, url = pathToFileURL(pagePath).href, timeout = 60000) {
    const page = await this.browser.newPage();
    const view = new PageView(page);
    page.on('request', (request) => view.requests.push(request.url()));
    page.on('pageerror', (error) => view.errors.push(error.message));
    page.on('console', (message) => { if (message.type() === 'error') view.errors.push(message.text()); });
    view.downloads = scratch('downloads');
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: view.downloads, eventsEnabled: true });
    session.on('Browser.downloadProgress', (event) => { if (event.state === 'completed') view.completed.push(event.guid); });
    await page.evaluateOnNewDocument(() => {
      window.violations = [];
      document.addEventListener('securitypolicyviolation', (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
    });
    await page.goto(url);
    if (file) await view.choose(file, timeout);
    return view;
  }
}

export class PageView {
  constructor(page) {
    this.page = page;
    this.requests = [];
    this.errors = [];
    this.completed = [];
  }

  async close() { await this.page.close(); }

  async choose(file, timeout = 60000) {
    const input = await this.page.$('#file');
    await input.uploadFile(file);
    await this.settled(timeout);
  }

  // A verdict shown, or the password asked for.
  async settled(timeout = 60000) {
    await this.page.waitForFunction(() => document.getElementById('verdict').dataset.done === 'yes' ||
                                          !document.getElementById('password-form').hidden, { timeout });
  }

  async verdict() { return this.page.$eval('#verdict', (e) => e.textContent); }
  async text(selector) { return this.page.$eval(selector, (e) => e.textContent); }
  async asksPassword() { return this.page.$eval('#password-form', (e) => !e.hidden); }

  async givePassword(password) {
    await this.page.$eval('#password', (e) => { e.value = ''; });
    await this.page.type('#password', password);
    await this.page.click('#password-form button');
    await this.page.waitForFunction(() => document.getElementById('verdict').dataset.done === 'yes' ||
                                          document.getElementById('password-message').textContent !== '', { timeout: 60000 });
  }

  // The facts shown, term to text.
  async facts() {
    return this.page.$$eval('#facts > div', (rows) => Object.fromEntries(rows.map((r) => [r.querySelector('dt').textContent, r.querySelector('dd').textContent])));
  }

  // The rows as shown, each with its name, size and the three times exact (last write,
  // creation, last access), in the order shown.
  async rows() {
    return this.page.$$eval('#rows tr', (rows) => rows.map((r) => ({
      name: r.querySelector('.name').textContent,
      size: r.querySelector('.size').textContent,
      times: [...r.querySelectorAll('time')].map((t) => t.dateTime),
      shownTimes: [...r.querySelectorAll('time')].map((t) => t.textContent),
      hidden: r.hidden,
    })));
  }

  async warnings() { return this.page.$$eval('#warnings li', (items) => items.map((i) => i.textContent)); }

  async chooseCodePage(codePage) { await this.page.select('#code-page', codePage); }

  // Clicks and waits for the download it starts; the path of the file saved.
  async download(click, timeout = 120000) {
    const before = this.completed.length;
    await click();
    await this.page.waitForFunction(() => true);
    const deadline = Date.now() + timeout;
    while (this.completed.length === before) {
      if (Date.now() > deadline) throw new Error('no download came');
      const status = await this.text('#save-status');
      if (status.includes('Not saved') || status.includes('refused')) throw new Error(status);
      await new Promise((r) => setTimeout(r, 50));
    }
    const files = readdirSync(this.downloads).filter((f) => !f.endsWith('.crdownload'));
    files.sort((a, b) => statSync(join(this.downloads, b)).mtimeMs - statSync(join(this.downloads, a)).mtimeMs);
    return join(this.downloads, files[0]);
  }

  async saveMember(index) {
    return this.download(() => this.page.$$eval('#rows tr', (rows, i) => rows[i].querySelector('button.save-one').click(), index));
  }

  async saveAll(timeout) { return this.download(() => this.page.click('#save-all'), timeout); }

  // The requests that left the page: anything but the page itself and what it made (blob:, data:).
  outgoing() {
    const self = pathToFileURL(pagePath).href;
    return this.requests.filter((url) => url.split('#')[0] !== self && !url.startsWith('blob:') && !url.startsWith('data:'));
  }

  async violations() { return this.page.evaluate(() => window.violations); }
}

export { existsSync, join };
