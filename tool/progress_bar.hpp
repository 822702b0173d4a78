// A one-line progress bar on standard error for long work: shown only when standard error
// is a terminal and the user did not ask for quiet; redrawn at most ten times a second.
// It tells the bytes done of the bytes to do, the rate so far and the time left at that
// rate, and the files done, and fits the terminal's width: what it cannot fit it leaves out.
// A line printed while it shows clears it first (ClearShown); it comes back at the next update.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vorrin {

struct ProgressState {
  std::uint64_t done = 0; // bytes of the work done, of `total`
  std::uint64_t total = 0;
  std::uint64_t files = 0;
  std::uint64_t files_total = 0; // 0: not known in advance
  std::uint64_t plain_bytes = 0; // contents of the files done
  std::uint64_t coded_bytes = 0; // what they take in the archive
};

class ProgressBar {
public:
  explicit ProgressBar(bool wanted);
  virtual ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  virtual void Update(const ProgressState& state);
  // Clears the line, so what follows starts on a clean one.
  virtual void Finish();

  // Clears the line of the bar that is being shown, if any, so that what is printed next
  // stands on a line of its own.
  static void ClearShown();

  // The bar's text, without any terminal control, `seconds` after the work began: shorter
  // than `width`, leaving out the ratio, then the rate and the time left, then the files,
  // where all of it would not fit.
  static std::string Render(const ProgressState& state, int width, double seconds);

private:
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
};

} // namespace vorrin
