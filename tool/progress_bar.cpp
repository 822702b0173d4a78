#include "tool/progress_bar.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/tool_support.hpp"

namespace vorrin {
namespace {

double Megabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / 1e6; }

// Appends printf-style text to `out`.
template <typename... Args>
void Append(std::string& out, const char* format, Args... args) {
  char text[96];
  const int n = std::snprintf(text, sizeof text, format, args...);
  if (n > 0) out.append(text, std::min(static_cast<std::size_t>(n), sizeof text - 1));
}

// Seconds shown as m:ss, or h:mm:ss from an hour on.
std::string Duration(double seconds) {
  const auto whole = static_cast<unsigned long long>(std::min(seconds, 359999.0) + 0.5);
  std::string text;
  if (whole >= 3600) Append(text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60, whole % 60);
  else Append(text, "%llu:%02llu", whole / 60, whole % 60);
  return text;
}

// Before this, the rate is mostly the start's own cost, and is not shown.
constexpr double kSteadySeconds = 0.5;

} // namespace

ProgressBar::ProgressBar(bool wanted)
    : enabled_(wanted && platform::IsTerminal(platform::ToolStream::Error)),
      start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() { Finish(); }

std::string ProgressBar::Render(const ProgressState& state, int width, double seconds) {
  const double fraction =
      state.total == 0 ? 1.0
                       : std::min(1.0, static_cast<double>(state.done) / static_cast<double>(state.total));
  std::string tail;
  Append(tail, " %3d%%  %.1f of %.1f MB", static_cast<int>(fraction * 100), Megabytes(state.done),
         Megabytes(state.total));
  if (seconds >= kSteadySeconds && state.done > 0) {
    const double rate = static_cast<double>(state.done) / seconds;
    Append(tail, "  %.1f MB/s", rate / 1e6);
    if (state.done < state.total)
      tail += "  " + Duration(static_cast<double>(state.total - state.done) / rate) + " left";
  }
  Append(tail, "  %llu", static_cast<unsigned long long>(state.files));
  if (state.files_total > 0) Append(tail, "/%llu", static_cast<unsigned long long>(state.files_total));
  tail += " files";
  if (state.plain_bytes > 0)
    Append(tail, "  ratio %llu%%", static_cast<unsigned long long>(state.coded_bytes * 100 / state.plain_bytes));
  const int bar = std::clamp(width - static_cast<int>(tail.size()) - 3, 10, 40);
  const int filled = static_cast<int>(fraction * bar);
  std::string line(1, '[');
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(bar - filled), '.');
  line += ']';
  line += tail;
  return line;
}

void ProgressBar::Update(const ProgressState& state) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  shown_ = true;
  const int columns = platform::TerminalColumns();
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line = Render(state, columns > 0 ? columns : 80, seconds);
  if (columns > 1 && static_cast<int>(line.size()) >= columns)
    line.resize(static_cast<std::size_t>(columns - 1));
  std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
  std::fflush(stderr);
}

void ProgressBar::Finish() {
  if (!shown_) return;
  shown_ = false;
  std::fprintf(stderr, "\r\x1b[K");
  std::fflush(stderr);
}

} // namespace vorrin
