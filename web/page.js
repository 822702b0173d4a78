// The page: the user chooses a self-extracting file, the worker reads it (web/worker.js),
// and this shows what it is, lists and tests its members, and saves them. Text from the
// file goes into the page through textContent only.
import {
  absenceText, bytesText, decode, defaultCodePage, kCodePages, nameFaultText, passwordCandidates, problemText,
  programText, readName, shown, timeIso, timeText,
} from './text.js';

const $ = (id) => document.getElementById(id);

function element(tag, text, className) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (className) e.className = className;
  return e;
}

const state = {
  file: null,
  archive: null,    // what the worker found
  absence: null,
  codePage: 'windows-1252',
  members: [],      // in the archive's order
  walked: false,
  problem: null,
  sort: { key: 'index', up: true },
  busy: null,       // 'walk' or 'save' while the worker is at it
};

// --- The worker, made from the script the page carries (a page opened from disk cannot
// load a worker from a file).
let worker = null;
let workerReady = null;
const workerUrl = URL.createObjectURL(new Blob([$('worker-source').textContent], { type: 'text/javascript' }));

function startWorker() {
  worker = new Worker(workerUrl);
  worker.onmessage = (event) => onWorkerMessage(event.data);
  workerReady = new Promise((resolve) => { readyResolve = resolve; });
  // #read-at-once: the worker reads each slice at once, as where the browser cannot
  // suspend WebAssembly (web/worker.js).
  worker.postMessage({ type: 'start', readAtOnce: location.hash === '#read-at-once' });
}
let readyResolve = null;

async function send(message) {
  await workerReady;
  worker.postMessage(message);
}

// Cancel: the worker is busy in one long call, so it is ended and a new one started; the
// file is opened again in it, which is quick.
// `reopen`: false when a new file is chosen, which the new worker opens instead.
function cancel(reopen = true) {
  worker.terminate();
  const was = state.busy;
  state.busy = null;
  startWorker();
  if (!reopen) return;
  if (state.file) send({ type: 'open', file: state.file });
  if (state.key) send({ type: 'password', candidates: [state.key] });
  if (was === 'walk') showVerdict('Cancelled: the test did not finish, and the list may be incomplete.', 'doubt');
  if (was === 'save') $('save-status').textContent = 'Saving cancelled.';
  showProgress(false);
  updateButtons();
}

function onWorkerMessage(m) {
  switch (m.type) {
  case 'ready':
    readyResolve();
    document.body.dataset.ready = 'yes';
    break;
  case 'found': if (!state.archive) onFound(m.archive); break;
  case 'absent': if (!state.absence) onAbsent(m.absence); break;
  case 'password': onPassword(m.accepted); break;
  case 'name-faults': faultsResolves.shift()(m.faults); break;
  case 'members': for (const member of m.members) addMember(member); break;
  case 'progress': onProgress(m); break;
  case 'walked': onWalked(m); break;
  case 'saved': onSaved(m); break;
  case 'failed':
    state.busy = null;
    showProgress(false);
    showVerdict(`The page could not go on: ${m.message}`, 'bad');
    updateButtons();
    break;
  }
}

// --- Choosing a file.
function choose(file) {
  if (!file) return;
  if (state.busy) cancel(false);
  Object.assign(state, { file, archive: null, absence: null, key: null, members: [], walked: false, problem: null });
  $('summary').hidden = false;
  $('members').hidden = true;
  $('password-form').hidden = true;
  $('launch').hidden = true;
  $('launch-refused').textContent = '';
  $('facts').replaceChildren();
  $('rows').replaceChildren();
  $('warnings').replaceChildren();
  $('save-status').textContent = '';
  $('file-name').textContent = shown(file.name);
  showVerdict('Reading…', '');
  started = performance.now();
  // The worker goes on to list and test at once when no password is asked (onFound).
  send({ type: 'open', file, walk: true });
}
let started = 0;

function fact(term, value, className) {
  const row = element('div', undefined, className);
  row.append(element('dt', term), element('dd', value));
  $('facts').append(row);
  return row;
}

function onAbsent(absence) {
  state.absence = absence;
  fact('Program', programText(absence.program));
  showVerdict(`Not a self-extracting file of this system: ${absenceText(absence, state.file.size)}`, 'bad');
}

function onFound(archive) {
  state.archive = archive;
  state.codePage = defaultCodePage(archive.program);
  $('code-page').value = state.codePage;
  showPreamble();
  if (archive.enciphered) {
    showVerdict('A password protects this archive: give it to list and test the members.', 'doubt');
    $('password-form').hidden = false;
    $('password').focus();
    return;
  }
  showWalk(); // the worker has begun it
}

function showPreamble() {
  const a = state.archive;
  $('facts').replaceChildren();
  const launch = a.launch.length ? readName(a.launch, state.codePage).text : '';
  $('launch').hidden = !launch;
  $('launch-name').textContent = launch;
  fact('What it is', 'A self-extracting file of this system');
  fact('Program', programText(a.program));
  // As archive/archive_locator.hpp's SignatureState: none, well-formed, or other data.
  fact('Signature', ['None',
                     'Yes, after the archive. This page does not check it: it is not verified.',
                     'Unrecognised data where the signature stands: not a signature this page can read.'
                    ][a.signature] ?? 'None');
  fact('Archive', `starts at byte ${bytesText(a.offset)} of ${bytesText(state.file.size)}`);
  fact('Password', a.enciphered ? 'Yes' : 'No');
  const runs = fact('Runs after extracting', launch || 'Nothing');
  if (launch) markUnsafeLaunch(a, runs);
  if (a.comment.length) {
    const text = decode(a.comment, state.codePage);
    const row = fact('Comment', '');
    const pre = element('pre', text === null ? readName(a.comment, state.codePage).text : shown(text, true));
    row.querySelector('dd').append(pre);
  } else {
    fact('Comment', 'None');
  }
}

// --- The password.
function onPasswordSubmit(event) {
  event.preventDefault();
  const text = $('password').value;
  if (!text) return;
  // Cleared at once, so that a second wrong password is told anew, not left as it was.
  $('password-message').textContent = '';
  state.candidates = passwordCandidates(text, state.codePage);
  send({ type: 'password', candidates: state.candidates });
}

function onPassword(accepted) {
  if (state.key) return; // given again to a new worker
  if (accepted < 0) {
    $('password-message').textContent = 'Wrong password: it does not match the archive\u2019s check.';
    $('password').select();
    return;
  }
  state.key = state.candidates[accepted];
  $('password-message').textContent = '';
  $('password-form').hidden = true;
  walk();
}

// --- Listing and testing: one pass over the whole archive.
function walk() {
  showWalk();
  send({ type: 'walk' });
}

function showWalk() {
  state.members = [];
  state.problem = null;
  state.walked = false;
  $('rows').replaceChildren();
  $('members').hidden = false;
  state.busy = 'walk';
  showVerdict('Testing every block and member…', '');
  showProgress(true);
  updateButtons();
}

function addMember(m) {
  const shownName = m.folder ? m.name.subarray(0, m.name.length - 2) : m.name;
  const member = { ...m, stored: shownName, selected: false };
  state.members.push(member);
  nameMember(member);
  $('rows').append(row(member));
}

function nameMember(member) {
  const read = readName(member.stored, state.codePage);
  member.text = read.text;
  member.plain = read.valid ? read.plain : null;
  member.doubt = read.doubt;
}

function row(member) {
  const tr = element('tr', undefined, member.folder ? 'folder' : 'file');
  const box = element('input');
  box.type = 'checkbox';
  box.checked = member.selected;
  box.setAttribute('aria-label', 'choose');
  box.addEventListener('change', () => { member.selected = box.checked; updateButtons(); });
  const name = element('td', member.folder ? member.text + '\\' : member.text, 'name');
  if (member.doubt) name.classList.add('doubt');
  const cells = [element('td'), name, element('td', member.folder ? '' : String(member.size), 'size')];
  cells[0].append(box);
  const utc = $('utc').checked;
  for (const which of [2, 0, 1]) {
    const td = element('td', undefined, which === 2 ? 'time' : 'time more');
    if (!member.folder) {
      const time = element('time', timeText(member.times[which], utc));
      time.dateTime = timeIso(member.times[which]);
      td.append(time);
    }
    cells.push(td);
  }
  const act = element('td');
  if (!member.folder) {
    const button = element('button', 'Save');
    button.type = 'button';
    button.className = 'save-one';
    button.addEventListener('click', () => saveMembers([member], false));
    act.append(button);
  }
  cells.push(act);
  tr.append(...cells);
  member.row = tr;
  return tr;
}

function onProgress({ done, total, plain }) {
  const elapsed = (performance.now() - state.progressStart) / 1000;
  const rate = done / Math.max(elapsed, 0.001);
  $('progress').max = total || 1;
  $('progress').value = done;
  const left = rate > 0 ? (total - done) / rate : 0;
  $('progress-text').textContent =
    `${bytesText(done)} of ${bytesText(total)} bytes, ${(rate / 1e6).toFixed(1)} MB/s, ` +
    `${Math.ceil(left)} s left, ${bytesText(plain)} bytes of contents`;
}

function showProgress(on) {
  $('progress-box').hidden = !on;
  if (on) {
    state.progressStart = performance.now();
    $('progress').value = 0;
    $('progress-text').textContent = '';
  }
}

// "1 file", "2 files": as the tool counts.
function counted(count, noun) {
  return `${count} ${noun}${count === 1 ? '' : 's'}`;
}

function onWalked({ ok, problem }) {
  state.busy = null;
  state.walked = true;
  showProgress(false);
  const files = state.members.filter((m) => !m.folder);
  const folders = state.members.length - files.length;
  const bytes = files.reduce((sum, m) => sum + Math.max(m.size, 0), 0);
  $('totals').textContent = `${counted(files.length, 'file')}, ${counted(folders, 'folder')}, ${bytesText(bytes)} bytes`;
  if (ok) {
    showVerdict(`OK (${counted(files.length, 'file')}, ${counted(folders, 'folder')}, ${counted(bytes, 'byte')})`, 'good');
  } else {
    state.problem = problem;
    showVerdict(problemText(problem, (name) => readName(name, state.codePage).text, state.archive.enciphered), 'bad');
  }
  $('verdict').dataset.elapsed = String(performance.now() - started);
  showWarnings();
  sortRows();
  updateButtons();
}

function showVerdict(text, kind) {
  $('verdict').textContent = text;
  $('verdict').className = kind;
  $('verdict').dataset.done = kind === 'good' || kind === 'bad' ? 'yes' : 'no';
}

function showWarnings() {
  const list = $('warnings');
  list.replaceChildren();
  for (const m of state.members)
    if (m.doubt) list.append(element('li', `member ${m.text}${m.folder ? '\\' : ''}: ${m.doubt} (choose it above)`));
}

// --- Sorting, filtering, the code page and the time zone.
function sortRows() {
  const { key, up } = state.sort;
  const value = {
    index: (m) => m.index,
    name: (m) => (m.plain ?? m.text).toLowerCase(),
    size: (m) => (m.folder ? -1 : m.size),
    write: (m) => (m.folder ? -1n : m.times[2]),
    creation: (m) => (m.folder ? -1n : m.times[0]),
    access: (m) => (m.folder ? -1n : m.times[1]),
  }[key];
  const sorted = [...state.members].sort((a, b) => {
    const x = value(a), y = value(b);
    const order = x < y ? -1 : x > y ? 1 : a.index - b.index;
    return up ? order : -order;
  });
  $('rows').replaceChildren(...sorted.map((m) => m.row));
  for (const th of document.querySelectorAll('th[data-key]'))
    th.setAttribute('aria-sort', th.dataset.key === key ? (up ? 'ascending' : 'descending') : 'none');
  filterRows();
}

function filterRows() {
  const needle = $('filter').value.toLowerCase();
  for (const m of state.members) m.row.hidden = needle !== '' && !m.text.toLowerCase().includes(needle);
}

function renameAll() {
  state.codePage = $('code-page').value;
  if (state.archive) showPreamble();
  for (const m of state.members) {
    nameMember(m);
    const name = m.row.querySelector('.name');
    name.textContent = m.folder ? m.text + '\\' : m.text;
    name.classList.toggle('doubt', Boolean(m.doubt));
  }
  if (state.problem)
    showVerdict(problemText(state.problem, (name) => readName(name, state.codePage).text, state.archive.enciphered), 'bad');
  showWarnings();
}

function retime() {
  const utc = $('utc').checked;
  for (const m of state.members)
    m.row.querySelectorAll('time').forEach((t, i) => { t.textContent = timeText(m.times[[2, 0, 1][i]], utc); });
  document.body.classList.toggle('utc', utc);
}

// --- Saving.
function updateButtons() {
  const idle = !state.busy && state.walked;
  const chosen = state.members.filter((m) => m.selected).length;
  $('save-chosen').disabled = !idle || chosen === 0;
  $('save-chosen').textContent = chosen ? `Save ${chosen} chosen as .zip` : 'Save chosen as .zip';
  $('save-all').disabled = !idle || state.members.length === 0;
  for (const b of document.querySelectorAll('button.save-one')) b.disabled = Boolean(state.busy);
  $('cancel').disabled = !state.busy;
}

// The name a member takes in a .zip: read in the code page, with '/' between folders.
// Names that could lead outside the folder it is unpacked into are left out, as the
// archive tool refuses them.
async function zipPaths(members) {
  const names = members.map((m) => m.stored);
  const plain = members.map((m) => (m.plain === null ? new Uint8Array(0) : new TextEncoder().encode(m.plain)));
  const faults = await nameFaults([...names, ...plain]);
  const refused = [];
  const paths = [];
  members.forEach((m, i) => {
    const stored = faults[i], read = faults[members.length + i];
    let why = '';
    if (m.plain === null) why = `the name is not valid ${state.codePage}`;
    else if (stored >= 1 && stored <= 3) why = `the name ${nameFaultText(stored)}`;
    else if (m.stored[0] === 0x2A) why = "the name begins with '*', which Windows does not allow in names";
    else if (read) why = `the name ${nameFaultText(read)}`;
    if (why) refused.push(`member ${m.text}: refused: ${why}`);
    else paths.push([m, m.plain.replace(/\\/g, '/')]);
  });
  return { paths, refused };
}

// The worker answers in the order asked.
const faultsResolves = [];
function nameFaults(names) {
  return new Promise((resolve) => {
    faultsResolves.push(resolve);
    send({ type: 'name-faults', names });
  });
}

// A launch name that could lead outside the folder is one the expander refuses to start,
// as `vorrin list` marks it: by the same rule as a member's name, as stored and as read.
// (The worker answers once it is done with the listing under way.)
async function markUnsafeLaunch(archive, row) {
  const plain = decode(archive.launch, state.codePage);
  const [stored, read] = await nameFaults([archive.launch, new TextEncoder().encode(plain ?? '')]);
  const fault = stored || (plain === null ? 0 : read);
  if (!fault || state.archive !== archive) return;
  const why = `(refused: the name ${nameFaultText(fault)})`;
  row.querySelector('dd').append(` ${why}`);
  $('launch-refused').textContent = ` ${why}: the expander does not start it.`;
}

async function saveMembers(members, asZip) {
  if (state.busy) return;
  const { paths, refused } = await zipPaths(members);
  $('save-status').replaceChildren(...refused.map((r) => element('div', r)));
  if (paths.length === 0) return;
  const chosen = new Uint8Array(state.members.length);
  const names = [];
  let last = 0;
  for (const [m, path] of paths) {
    chosen[m.index] = 1;
    names[m.index] = path;
    last = Math.max(last, m.index);
  }
  const base = state.file.name.replace(/\.[^.]*$/, '') || 'archive';
  state.saveName = asZip ? `${base}.zip` : paths[0][1].split('/').pop();
  state.busy = 'save';
  showProgress(true);
  updateButtons();
  send({ type: 'save', chosen, paths: names, asZip, last });
}

function onSaved(m) {
  state.busy = null;
  showProgress(false);
  updateButtons();
  if (m.problem) {
    $('save-status').append(element('div', `Not saved: ${problemText(m.problem, (name) => readName(name, state.codePage).text, state.archive.enciphered)}`));
    return;
  }
  if (m.failure) {
    $('save-status').append(element('div', `Not saved: ${m.failure}`));
    return;
  }
  const url = URL.createObjectURL(m.blob);
  const link = element('a');
  link.href = url;
  link.download = state.saveName;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
  $('save-status').append(element('div', `Saved ${state.saveName} (${bytesText(m.blob.size)} bytes).`));
}

// --- Wiring.
for (const codePage of kCodePages) $('code-page').append(element('option', codePage));
$('file').addEventListener('change', () => choose($('file').files[0]));
document.addEventListener('dragover', (e) => e.preventDefault());
document.addEventListener('drop', (e) => {
  e.preventDefault();
  choose(e.dataTransfer.files[0]);
});
$('password-form').addEventListener('submit', onPasswordSubmit);
$('cancel').addEventListener('click', cancel);
$('filter').addEventListener('input', filterRows);
$('code-page').addEventListener('change', renameAll);
$('utc').addEventListener('change', retime);
$('all-times').addEventListener('change', () => document.body.classList.toggle('all-times', $('all-times').checked));
$('choose-all').addEventListener('change', () => {
  for (const m of state.members) if (!m.row.hidden) {
    m.selected = $('choose-all').checked;
    m.row.querySelector('input').checked = m.selected;
  }
  updateButtons();
});
$('save-chosen').addEventListener('click', () => saveMembers(state.members.filter((m) => m.selected), true));
$('save-all').addEventListener('click', () => saveMembers(state.members, true));
for (const th of document.querySelectorAll('th[data-key]'))
  th.querySelector('button').addEventListener('click', () => {
    state.sort = { key: th.dataset.key, up: state.sort.key === th.dataset.key ? !state.sort.up : true };
    sortRows();
  });
startWorker();
