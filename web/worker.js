// The page's worker: reads the file the user chose through the WebAssembly module
// (web/inspector.cpp, whose factory createInspector stands before this script, with the
// module's bytes), a slice at a time, and tells the page what it finds. Saving builds a
// .zip (web/zip_writer.js) or a plain file from the members' contents as they are decoded,
// as Blobs of a few megabytes each, so the worker never holds a large member whole.
//
// Reading: the module asks for a slice of the file at a time and waits for it. Where the
// browser can suspend a WebAssembly call while a promise settles (WebAssembly.Suspending),
// the module waits suspended while a worker of this one's reads the slice
// (Blob.arrayBuffer()), one ahead of the module, and the event loop runs meanwhile.
// Elsewhere (and when the page asks for it, web/page.js) the slice is read at once
// (FileReaderSync), in a new buffer each time, which the browser frees only when it next
// collects garbage, which it puts off while the module runs.
import { ZipBuilder } from './zip_writer.js';

/* global createInspector, kInspectorModule, kWarmUpFile */

const kBlobPiece = 8 << 20;
const kMembersPerMessage = 500;
const kReportEvery = 100; // milliseconds between progress reports
const kCanSuspend = typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';
let suspends = kCanSuspend; // the page may ask for the reads at once instead

let module = null;
let file = null;
// The module's entry points that read the file, each giving a promise where the module
// waits for the reads suspended.
let reading = null;

// What the module's host calls do during the call at hand.
const quiet = { found() {}, absent() {}, member() {}, data() {}, endFile() {}, progress() {}, problem() {} };
let handlers = quiet;

// The file's slices are read in a worker of their own. Read here, a slice would arrive
// only as this worker's event loop turns, which it does not while the module decodes:
// the reading could not go on beside the decoding. There, it does: the slice after the one
// the module works on is read meanwhile and handed over without a copy.
function readerMain() {
  self.onmessage = async ({ data: { id, file, position, count, done } }) => {
    if (done) return;
    let bytes = null;
    try {
      bytes = new Uint8Array(await file.slice(position, position + count).arrayBuffer());
    } catch {
      bytes = null;
    }
    self.postMessage({ id, bytes }, bytes ? [bytes.buffer] : []);
  };
}

let reader = null; // the reading worker; false where none could be made
const replies = new Map();
let nextRequest = 0;

// A promise of the slice's bytes, or of null when the browser could not read them.
function sliceOf(position, count) {
  if (reader === null) {
    try {
      const url = URL.createObjectURL(new Blob([`(${readerMain})()`], { type: 'text/javascript' }));
      reader = new Worker(url);
      reader.onmessage = ({ data }) => {
        replies.get(data.id)(data.bytes);
        replies.delete(data.id);
      };
    } catch {
      reader = false;
    }
  }
  if (!reader) return file.slice(position, position + count).arrayBuffer().then((b) => new Uint8Array(b), () => null);
  const id = nextRequest++;
  reader.postMessage({ id, file, position, count });
  return new Promise((resolve) => replies.set(id, resolve));
}

// The module reads the file in slices of this many bytes (web/inspector.cpp). Small ones
// keep the decoding's wait for the first short where another worker reads ahead; read at
// once, each leaves a buffer until the browser next collects garbage, and larger ones
// leave fewer.
function sliceSize() { return suspends ? 1 << 20 : 4 << 20; }

// Up to `count` bytes of the file from `position` into the module's memory at `at`: the
// count read, -1 when the browser could not read them. The module reads on from where it
// stopped: the next slice is asked for at once.
let ahead = null; // { file, position, count, bytes: a promise of the slice's bytes, or of null }

async function streamSlice(position, at, count) {
  const coming = ahead && ahead.file === file && ahead.position === position && ahead.count >= count
    ? ahead.bytes : sliceOf(position, count);
  ahead = null;
  let bytes = await coming;
  if (!bytes) return -1;
  if (bytes.length > count) bytes = bytes.subarray(0, count);
  const next = position + bytes.length;
  if (bytes.length === count && next < file.size) {
    ahead = { file, position: next, count: sliceSize(), bytes: sliceOf(next, sliceSize()) };
  }
  module.HEAPU8.set(bytes, at);
  const got = bytes.length;
  release(bytes.buffer);
  return got;
}

// A slice's buffer, copied into the module's memory, goes back to the reading worker,
// whose garbage collector, with nothing else to do, frees it: left here, the buffers of
// the slices read pile up while the module runs.
function release(buffer) {
  if (reader) reader.postMessage({ done: buffer }, [buffer]);
}

let syncReader = null;
function readSlice(position, at, count) {
  try {
    syncReader ??= new FileReaderSync();
    const bytes = new Uint8Array(syncReader.readAsArrayBuffer(file.slice(position, position + count)));
    module.HEAPU8.set(bytes, at);
    return bytes.length;
  } catch {
    return -1;
  }
}

const host = {
  read(position, at, count) { return suspends ? streamSlice(position, at, count) : readSlice(position, at, count); },
  found(archive) { handlers.found(archive); },
  absent(absence) { handlers.absent(absence); },
  member(member) { handlers.member(member); },
  data(bytes) { handlers.data(bytes); },
  endFile(index) { handlers.endFile(index); },
  progress(done, total, plain) { handlers.progress(done, total, plain); },
  problem(problem) { handlers.problem(problem); },
};

// The module made from its bytes, its read of the file able to suspend it where the
// browser can.
function instantiateWasm(imports, receive) {
  if (suspends) imports.env.vorrin_host_read = new WebAssembly.Suspending(imports.env.vorrin_host_read);
  const bytes = Uint8Array.from(atob(kInspectorModule), (c) => c.charCodeAt(0));
  WebAssembly.instantiate(bytes, imports).then(({ instance }) => {
    const e = instance.exports;
    const entry = suspends ? (f) => WebAssembly.promising(f) : (f) => f;
    reading = { open: entry(e.vorrin_open), walk: entry(e.vorrin_walk) };
    receive(instance);
  }, (error) => post({ type: 'failed', what: 'start', message: String(error && error.message || error) }));
  return {};
}

function post(message, transfer) { self.postMessage(message, transfer || []); }

// Bytes handed to the module for the length of one call.
async function withBytes(bytes, use) {
  const at = module._vorrin_alloc(bytes.length);
  try {
    module.HEAPU8.set(bytes, at);
    return await use(at, bytes.length);
  } finally {
    module._vorrin_free(at);
  }
}

// Progress at most every kReportEvery milliseconds, and the last one always.
function progressReporter() {
  let last = 0;
  return (done, total, plain) => {
    const now = performance.now();
    if (now - last < kReportEvery && done < total) return;
    last = now;
    post({ type: 'progress', done, total, plain });
  };
}

// Pieces of output gathered into Blobs of kBlobPiece bytes, whose memory the browser keeps
// outside the worker.
class BlobGatherer {
  constructor() { this.blobs = []; this.pieces = []; this.held = 0; }
  add(bytes) {
    this.pieces.push(bytes);
    this.held += bytes.length;
    if (this.held >= kBlobPiece) this.flush();
  }
  flush() {
    if (this.pieces.length) this.blobs.push(new Blob(this.pieces));
    this.pieces = [];
    this.held = 0;
  }
  blob(type) {
    this.flush();
    return new Blob(this.blobs, { type });
  }
}

// The walk of the whole archive that lists and tests it: the members go to the page in
// batches as they are read.
async function walk() {
  let batch = [];
  let problem = null;
  handlers = {
    ...quiet,
    member(member) {
      batch.push(member);
      if (batch.length >= kMembersPerMessage) {
        post({ type: 'members', members: batch });
        batch = [];
      }
    },
    progress: progressReporter(),
    problem(p) { problem = p; },
  };
  const result = await reading.walk(0, 0, 0xFFFFFFFF);
  if (batch.length) post({ type: 'members', members: batch });
  handlers = quiet;
  post({ type: 'walked', ok: result === 0, problem });
}

const kNtfsTimes = 0x000A;

// The NTFS extra field: the three times as Windows file times, exact to 100 ns.
function ntfsField(times) {
  const field = new Uint8Array(32);
  const view = new DataView(field.buffer);
  view.setUint16(4, 1, true); // attribute 1: the times
  view.setUint16(6, 24, true);
  view.setBigUint64(8, times[2], true); // last write
  view.setBigUint64(16, times[1], true); // last access
  view.setBigUint64(24, times[0], true); // creation
  return field;
}

const kFileTimeOf1970 = 116444736000000000n;
const kEarliestDos = Date.UTC(1980, 0, 1, 12);
const kLatestDos = Date.UTC(2099, 11, 31);

// The last-write time for the entry's own field, which holds 1980 to 2099 to 2 seconds.
function dosTime(fileTime) {
  const ms = Number((fileTime - kFileTimeOf1970) / 10000n);
  return new Date(Math.min(Math.max(ms, kEarliestDos), kLatestDos));
}

// Saves the members marked in `chosen` (one byte per member): one member's contents as a
// file, or any number of them, folders too, as a .zip with `paths` as their names.
async function save({ chosen, paths, asZip, last }) {
  const out = new BlobGatherer();
  let problem = null;
  const zip = asZip ? new ZipBuilder((bytes) => out.add(bytes)) : null;
  handlers = {
    ...quiet,
    member(member) {
      if (!chosen[member.index] || !zip) return;
      zip.begin({ name: paths[member.index], folder: member.folder, size: member.size,
                  lastWrite: dosTime(member.times[2]), extraField: new Map([[kNtfsTimes, ntfsField(member.times)]]) });
    },
    data(bytes) {
      if (zip) zip.push(bytes);
      else out.add(bytes);
    },
    endFile() {
      if (zip) zip.endEntry();
    },
    progress: progressReporter(),
    problem(p) { problem = p; },
  };
  const result = await withBytes(chosen, (at, count) => reading.walk(at, count, last));
  handlers = quiet;
  if (result === 1) {
    post({ type: 'saved', problem });
    return;
  }
  if (zip) {
    try {
      await zip.finish();
    } catch (failed) {
      post({ type: 'saved', failure: String(failed && failed.message || failed) });
      return;
    }
  }
  post({ type: 'saved', blob: out.blob(asZip ? 'application/zip' : 'application/octet-stream') });
}

// The browser first runs new code unoptimised and compiles what runs often for speed as
// it goes: reading a small file over and over at the start has the decoding code
// compiled for speed before the user's file comes.
const kWarmUpRounds = 40;
async function warmUp() {
  const bytes = Uint8Array.from(atob(kWarmUpFile), (c) => c.charCodeAt(0));
  file = new Blob([bytes]);
  for (let i = 0; i < kWarmUpRounds; ++i) {
    await reading.open(file.size, sliceSize());
    await reading.walk(0, 0, 0xFFFFFFFF);
  }
  file = null;
}

// What opening the user's file finds goes to the page.
const opening = { ...quiet, found(archive) { post({ type: 'found', archive }); },
                  absent(absence) { post({ type: 'absent', absence }); } };

// One message at a time, each to its end: a call into the module waits suspended for
// its reads, and no other call may come into the module before it returns.
async function handle(message) {
  try {
    switch (message.type) {
    case 'start':
      suspends = kCanSuspend && !message.readAtOnce;
      module = await createInspector({ host, instantiateWasm });
      await warmUp();
      post({ type: 'ready' });
      break;
    case 'open': {
      file = message.file;
      let found = null;
      handlers = { ...opening, found(archive) { found = archive; opening.found(archive); } };
      await reading.open(file.size, sliceSize());
      handlers = quiet;
      // Asked to go on to the walk, as the page would next: it begins here, without the
      // page's round trip, when no password stands in its way.
      if (message.walk && found && !found.enciphered) await walk();
      break;
    }
    case 'password': {
      let accepted = -1;
      for (const [i, bytes] of message.candidates.entries()) {
        if (accepted < 0 && await withBytes(bytes, (at, count) => module._vorrin_use_password(at, count))) accepted = i;
      }
      post({ type: 'password', accepted });
      break;
    }
    case 'walk':
      await walk();
      break;
    case 'save':
      await save(message);
      break;
    case 'name-faults': {
      const faults = [];
      for (const bytes of message.names) faults.push(await withBytes(bytes, (at, n) => module._vorrin_name_fault(at, n)));
      post({ type: 'name-faults', faults });
      break;
    }
    }
  } catch (error) {
    handlers = quiet;
    post({ type: 'failed', what: message.type, message: String(error && error.message || error) });
  }
}

let queue = Promise.resolve();
self.onmessage = (event) => { queue = queue.then(() => handle(event.data)); };
