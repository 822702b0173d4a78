// The host calls that web/inspector.cpp makes: each goes to the worker's handler
// (Module.host, set in web/worker.js), with the bytes it names copied out of the module's
// memory, which the next call may reuse.
mergeInto(LibraryManager.library, {
  // The read of a slice: its count of bytes, or a promise of it, which the worker's module
  // waits for suspended (web/worker.js); the worker writes the bytes at `buffer` itself.
  vorrin_host_read: function (position, buffer, count) {
    return Module['host'].read(position, buffer, count >>> 0);
  },
  vorrin_host_found: function (offset, blocksStart, contentEnd, storedTotalSize, comment, commentLength,
                               launch, launchLength, enciphered, program, signature) {
    Module['host'].found({
      offset: offset, blocksStart: blocksStart, contentEnd: contentEnd, storedTotalSize: storedTotalSize,
      comment: HEAPU8.slice(comment, comment + (commentLength >>> 0)),
      launch: HEAPU8.slice(launch, launch + (launchLength >>> 0)),
      enciphered: enciphered !== 0, program: program, signature: signature
    });
  },
  vorrin_host_absent: function (absence, recordedSize, program) {
    Module['host'].absent({ absence: absence, recordedSize: recordedSize, program: program });
  },
  vorrin_host_member: function (index, folder, name, nameLength, creationLow, creationHigh, accessLow, accessHigh,
                                writeLow, writeHigh, size) {
    var time = function (low, high) { return (BigInt(high >>> 0) << BigInt(32)) | BigInt(low >>> 0); };
    Module['host'].member({
      index: index >>> 0, folder: folder !== 0, name: HEAPU8.slice(name, name + (nameLength >>> 0)),
      times: [time(creationLow, creationHigh), time(accessLow, accessHigh), time(writeLow, writeHigh)],
      size: size
    });
  },
  vorrin_host_data: function (data, count) {
    Module['host'].data(HEAPU8.slice(data, data + (count >>> 0)));
  },
  vorrin_host_end_file: function (index) {
    Module['host'].endFile(index >>> 0);
  },
  vorrin_host_progress: function (done, total, plain) {
    Module['host'].progress(done, total, plain);
  },
  vorrin_host_problem: function (kind, fault, block, stage, any, member, memberLength, produced, expected) {
    Module['host'].problem({
      kind: kind, fault: fault, block: block, stage: stage, any: any !== 0,
      member: HEAPU8.slice(member, member + (memberLength >>> 0)), produced: produced, expected: expected
    });
  }
});
