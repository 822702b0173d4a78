// A stretch in which a file comes into being or goes, together with its keeping for the
// clean-up on a signal (RemoveOnInterrupt). An interrupt, a hang-up or a termination request
// that arrives within it is put off until its end, so the clean-up never sees a file half
// kept. Putting it off costs no system call, unlike masking the signals: the extraction of
// a tree of small files holds two such stretches per file.
#pragma once

namespace platform {

class InterruptHold {
public:
  InterruptHold();
  ~InterruptHold(); // takes up a signal put off meanwhile: the clean-up, then the ending
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;
};

// The POSIX side: as RemoveOnInterrupt, for the file `name` in the folder open as
// `folder_descriptor`, which stays open while the file is kept.
int RemoveOnInterruptIn(int folder_descriptor, const char* name, int descriptor);

} // namespace platform
