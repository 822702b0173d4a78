// The .zip the page saves, written as the members' contents come, piece by piece, into a
// sink, by zip.js (@zip.js/zip.js), which writes Zip64 records wherever the classic fields
// overflow: more than 65,535 entries, an entry or the central directory starting past
// 4 GiB. Entries are stored (not compressed again), each with its last-write time in its
// own field and the extra fields given.
//
// The contents are pushed (push) as the module decodes them, at times the zip library
// does not choose: each entry's bytes wait in a stream of their own until the library,
// done with the entry before, takes them. The entries are handed to it one at a time, so
// that it writes each straight to the sink rather than buffering it whole.
import { ZipWriter } from '@zip.js/zip.js/lib/zip-core-writer.js';

export class ZipBuilder {
  // sink(bytes): each piece of the .zip in order; bytes are the sink's to keep.
  constructor(sink) {
    this.written = 0;
    this.writer = new ZipWriter(new WritableStream({
      write: (chunk) => {
        this.written += chunk.length;
        sink(chunk);
      },
    }), {
      level: 0, useWebWorkers: false, useCompressionStream: false, keepOrder: true,
      extendedTimestamp: false, ntfsTimestamp: false, msDosCompatible: true,
    });
    this.queue = Promise.resolve();
    this.failure = null;
    this.entry = null; // the controller of the stream of the entry being pushed
  }

  // Begins an entry: `name` with '/' between folders (and none at its end), `size` its
  // count of bytes (a folder's none), `lastWrite` a Date, `extraField` a Map of type to
  // bytes. A file's contents then come through push(), and endEntry() ends them.
  begin({ name, folder, size, lastWrite, extraField }) {
    let stream = null;
    if (!folder) {
      stream = new ReadableStream({ start: (controller) => { this.entry = controller; } },
                                  { highWaterMark: 0 });
    }
    const options = { lastModDate: lastWrite, extraField, directory: folder };
    if (!folder) options.uncompressedSize = size;
    this.queue = this.queue.then(() => {
      if (this.failure) return;
      return this.writer.add(folder ? name + '/' : name, stream || undefined, options).catch((error) => {
        this.failure ??= error;
        stream?.cancel().catch(() => {});
      });
    });
  }

  push(bytes) {
    if (!this.entry || !bytes.length || this.failure) return;
    this.entry.enqueue(bytes);
  }

  endEntry() {
    if (this.entry && !this.failure) this.entry.close();
    this.entry = null;
  }

  // Writes the central directory and its end records once every entry is written: resolves
  // with the count of bytes written, or rejects with what the library could not write.
  async finish() {
    await this.queue;
    if (!this.failure) {
      try {
        await this.writer.close();
      } catch (error) {
        this.failure = error;
      }
    }
    if (this.failure) throw this.failure;
    return this.written;
  }
}
