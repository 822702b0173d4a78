/*
 * Prints the tool's lines: results and details on standard output, or on standard error when the
 * options ask for it, and warnings and errors on standard error. Each line first clears any shown
 * progress bar so that the line is not written over it.
 */
#include "tool/messages.hpp"

#include <iostream>

#include "tool/printable.hpp"
#include "tool/progress_bar.hpp"

namespace vorrin {

void PrintResult(const CommonOptions& options, const std::string& line) {
  if (options.quiet) return;
  ProgressBar::ClearShown();
  (options.results_to_error ? std::cerr : std::cout) << Printable(line) << '\n' << std::flush;
}

// Quiet wins over verbose: when both are set, no details are printed.
bool ShowsDetails(const CommonOptions& options) { return options.verbose && !options.quiet; }

void PrintDetail(const CommonOptions& options, const std::string& line) {
  if (!ShowsDetails(options)) return;
  ProgressBar::ClearShown();
  (options.results_to_error ? std::cerr : std::cout) << Printable(line) << '\n' << std::flush;
}

void PrintWarning(const CommonOptions& options, const std::string& line) {
  if (options.quiet) return;
  ProgressBar::ClearShown();
  std::cerr << "vorrin: warning: " << Printable(line) << '\n' << std::flush;
}

void PrintError(const std::string& line) {
  ProgressBar::ClearShown();
  std::cerr << "vorrin: " << Printable(line) << '\n' << std::flush;
}

std::string Counted(std::uint64_t count, const std::string& noun) {
  // Only a count of exactly 1 stays singular: Counted(0, "file") gives "0 files".
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

} // namespace vorrin
