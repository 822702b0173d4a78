// Text for the page, made from what the file holds. Every byte of the file is hostile:
// names and the comment reach the page as text only (never as markup), and the characters
// that could hide or reorder what is shown (controls, bidirectional overrides, marks of no
// width) are shown as escapes.

// The code pages offered for names, by the names the browser's decoders know them by.
export const kCodePages = [
  'UTF-8', 'windows-1252', 'windows-1250', 'windows-1251', 'windows-1253', 'windows-1254', 'windows-1255',
  'windows-1256', 'windows-1257', 'windows-1258', 'windows-874', 'shift_jis', 'euc-jp', 'gbk', 'gb18030',
  'big5', 'euc-kr', 'koi8-r', 'koi8-u', 'ibm866', 'macintosh', 'iso-8859-2', 'iso-8859-5', 'iso-8859-7',
  'iso-8859-15',
];

// The code page the archive tool reads names in by default: UTF-8 behind a Linux program,
// windows-1252 behind any other.
export function defaultCodePage(program) { return program === kProgramLinux ? 'UTF-8' : 'windows-1252'; }

export const kProgramWindows32 = 0, kProgramWindows64 = 1, kProgramWindows = 2, kProgramLinux = 3;

export function programText(program) {
  switch (program) {
  case 0: return 'Windows expander, 32-bit (x86)';
  case 1: return 'Windows expander, 64-bit (x86-64)';
  case 2: return 'Windows program for another processor';
  case 3: return 'Linux expander (ELF)';
  default: return 'no program this system makes';
  }
}

const decoders = new Map();
function decoder(codePage) {
  if (!decoders.has(codePage)) decoders.set(codePage, new TextDecoder(codePage, { fatal: true }));
  return decoders.get(codePage);
}

function isAscii(bytes) { return bytes.every((b) => b < 0x80); }

// The bytes read in the code page; null when they are not valid there. In a Windows code
// page a byte it leaves undefined (the browser reads it as a C1 control) is not valid, as
// the system's converters have it.
export function decode(bytes, codePage) {
  let text;
  try {
    text = decoder(codePage).decode(bytes);
  } catch {
    return null;
  }
  if (codePage.startsWith('windows-') && /[\u0080-\u009F]/u.test(text) && !isAscii(bytes)) {
    for (let i = 0; i < bytes.length; ++i)
      if (bytes[i] >= 0x80 && /^[\u0080-\u009F]$/u.test(decoder(codePage).decode(bytes.subarray(i, i + 1)))) return null;
  }
  return text;
}

const hex = (n, width) => n.toString(16).toUpperCase().padStart(width, '0');

// Characters that would steer or hide what follows: controls (C0, DEL, C1), format
// characters (bidirectional overrides and isolates, marks of no width), separators of
// lines and paragraphs, private use, and what Unicode leaves unassigned.
const kHidden = /[\p{Cc}\p{Cf}\p{Co}\p{Cn}\p{Zl}\p{Zp}]/gu;

// Text as shown: each such character as \xNN (below U+0100) or \u{NNNN}. With `lines`, line
// feeds and tabs stay, and a carriage return before a line feed goes.
export function shown(text, lines = false) {
  if (lines) text = text.replace(/\r\n/g, '\n');
  return text.replace(kHidden, (c) => {
    if (lines && (c === '\n' || c === '\t')) return c;
    const code = c.codePointAt(0);
    return code < 0x100 ? `\\x${hex(code, 2)}` : `\\u{${hex(code, 4)}}`;
  });
}

// Bytes that no code page could read: ASCII as it is (escaped where hidden), others as \xNN.
export function shownBytes(bytes) {
  let text = '';
  for (const b of bytes) text += b < 0x80 ? String.fromCharCode(b) : `\\x${hex(b, 2)}`;
  return shown(text);
}

// Whether the bytes are well-formed UTF-8 with a character beyond ASCII.
function isUtf8BeyondAscii(bytes) {
  if (isAscii(bytes)) return false;
  try {
    decoder('UTF-8').decode(bytes);
    return true;
  } catch {
    return false;
  }
}

// A name as shown in the code page, and the doubt it raises, as the archive tool words it.
export function readName(bytes, codePage) {
  const text = decode(bytes, codePage);
  if (text === null)
    return { text: shownBytes(bytes), valid: false,
             doubt: `the name is not valid ${codePage}: the archive's names may be in another code page` };
  if (codePage !== 'UTF-8' && isUtf8BeyondAscii(bytes))
    return { text: shown(text), plain: text, valid: true,
             doubt: `the name reads as UTF-8 (${shown(decode(bytes, 'UTF-8'))}): the archive's names are likely UTF-8, not ${codePage}` };
  return { text: shown(text), plain: text, valid: true, doubt: '' };
}

// A password typed in the page as the bytes it may have been made of: in the code page
// of the names, and in UTF-8.
export function passwordCandidates(text, codePage) {
  const candidates = [new TextEncoder().encode(text)];
  const encoded = encodeIn(text, codePage);
  if (encoded && !candidates.some((c) => c.length === encoded.length && c.every((b, i) => b === encoded[i])))
    candidates.unshift(encoded);
  return candidates;
}

// Text in a code page, by the decoder's table read backwards; null when it cannot be written there.
function encodeIn(text, codePage) {
  if (codePage === 'UTF-8') return new TextEncoder().encode(text);
  const table = new Map();
  for (let b = 0; b < 0x100; ++b) {
    const c = decode(Uint8Array.of(b), codePage);
    if (c !== null && c.length && !table.has(c)) table.set(c, [b]);
  }
  const out = [];
  for (const c of text) {
    let bytes = table.get(c);
    if (!bytes) {
      for (let lead = 0x81; lead < 0x100 && !bytes; ++lead)
        for (let trail = 0x40; trail < 0x100 && !bytes; ++trail)
          if (decode(Uint8Array.of(lead, trail), codePage) === c) bytes = [lead, trail];
      if (!bytes) return null;
      table.set(c, bytes);
    }
    out.push(...bytes);
  }
  return Uint8Array.from(out);
}

// --- Times: Windows file times, 100-nanosecond steps since 1601-01-01 UTC.
const kTicksPerDay = 864000000000n;
const kDaysFrom1601To1970 = 134774n;
const two = (n) => String(n).padStart(2, '0');

function parts(fileTime) {
  const days = fileTime / kTicksPerDay;
  const inDay = fileTime % kTicksPerDay;
  const date = new Date(Number(days - kDaysFrom1601To1970) * 86400000);
  const seconds = Number(inDay / 10000000n);
  return { year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate(),
           hour: Math.floor(seconds / 3600), minute: Math.floor(seconds / 60) % 60, second: seconds % 60,
           ticks: Number(inDay % 10000000n) };
}

// "2024-05-01 12:34:56" in UTC, or in the page's time zone.
export function timeText(fileTime, utc) {
  if (utc) {
    const p = parts(fileTime);
    return `${String(p.year).padStart(4, '0')}-${two(p.month)}-${two(p.day)} ${two(p.hour)}:${two(p.minute)}:${two(p.second)}`;
  }
  const d = new Date(Number((fileTime / 10000000n) * 1000n) - 11644473600000);
  return `${String(d.getFullYear()).padStart(4, '0')}-${two(d.getMonth() + 1)}-${two(d.getDate())} ` +
         `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
}

// "2024-05-01T12:34:56.1234567Z", exact to the step.
export function timeIso(fileTime) {
  const p = parts(fileTime);
  return `${String(p.year).padStart(4, '0')}-${two(p.month)}-${two(p.day)}T${two(p.hour)}:${two(p.minute)}:` +
         `${two(p.second)}.${String(p.ticks).padStart(7, '0')}Z`;
}

// --- What stopped the reading, in the archive tool's words.
const kFaultDamagedBlock = 0, kFaultReadFailed = 1, kFaultReadPastEnd = 2, kFaultBadMatch = 4;
const kStageName = 0;

export function problemText(problem, memberName, enciphered) {
  const member = memberName(problem.member);
  const where = problem.stage !== kStageName ? `member ${member}`
                                              : problem.any ? `the record after ${member}` : 'the first record';
  if (problem.kind === 1)
    return `member ${member} is damaged (it decodes to ${problem.produced} bytes, not ${problem.expected})`;
  const block = `block ${problem.block}`;
  switch (problem.fault) {
  case kFaultDamagedBlock:
    if (enciphered && problem.block === 0) return `${block} is damaged, or the password is wrong`;
    return `${block} is damaged (${where})`;
  case kFaultReadPastEnd: return `archive ends inside ${where}`;
  case kFaultReadFailed: return `read error in ${block} (${where})`;
  case kFaultBadMatch: return `${where} is damaged (its data refers to bytes before its start)`;
  default: return `write error (${where})`;
  }
}

export function absenceText(absence, length) {
  const sizes = ` (the archive records ${absence.recordedSize} bytes, the file has ${length})`;
  switch (absence.absence) {
  case 2: return `the file is cut short${sizes}`;
  case 3: return `the file is longer than its archive${sizes}`;
  default: return 'no archive found (not a self-extracting file of this format, or cut short or extended)';
  }
}

// Why a name cannot be saved under a folder (NameFault of container/safe_name.hpp).
export function nameFaultText(fault) {
  return ['', 'is empty', 'begins with a folder separator', 'could lead outside the target folder',
          'has two folder separators in a row', 'ends with a folder separator'][fault] || '';
}

// A whole number with its digits in groups of three, as the tool writes counts: 1,234,567.
// (The browser's own formatting loads its locale data on first use, which held up the
// first file's verdict by some 70 ms.)
export function bytesText(n) {
  return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}
