#include "tool/progress_bar.hpp"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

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

// The bar whose line is on the terminal now, if any.
std::mutex shown_mutex;
ProgressBar* shown_bar = nullptr;

constexpr int kNarrowestBar = 10, kWidestBar = 40;

} // namespace

ProgressBar::ProgressBar(bool wanted)
    : enabled_(wanted && platform::IsTerminal(platform::ToolStream::Error)),
      start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() { Finish(); }

std::string ProgressBar::Render(const ProgressState& state, int width, double seconds) {
  const double fraction =
      state.total == 0 ? 1.0
                       : std::min(1.0, static_cast<double>(state.done) / static_cast<double>(state.total));
  // The pieces after the bar, in the order shown, each with its rank: the higher, the
  // sooner it is left out of a line that would not fit.
  struct Piece {
    std::string text;
    int rank;
  };
  std::vector<Piece> pieces;
  std::string text;
  Append(text, " %3d%%  %.1f of %.1f MB", static_cast<int>(fraction * 100), Megabytes(state.done),
         Megabytes(state.total));
  pieces.push_back({text, 0});
  if (seconds >= kSteadySeconds && state.done > 0) {
    const double rate = static_cast<double>(state.done) / seconds;
    text.clear();
    Append(text, "  %.1f MB/s", rate / 1e6);
    pieces.push_back({text, 2});
    if (state.done < state.total)
      pieces.push_back({"  " + Duration(static_cast<double>(state.total - state.done) / rate) + " left", 2});
  }
  text.clear();
  Append(text, "  %llu", static_cast<unsigned long long>(state.files));
  if (state.files_total > 0) Append(text, "/%llu", static_cast<unsigned long long>(state.files_total));
  text += (state.files_total > 0 ? state.files_total : state.files) == 1 ? " file" : " files";
  pieces.push_back({text, 1});
  if (state.plain_bytes > 0) {
    text.clear();
    Append(text, "  ratio %llu%%", static_cast<unsigned long long>(state.coded_bytes * 100 / state.plain_bytes));
    pieces.push_back({text, 3});
  }
  // The last column stays free: a terminal that wraps there would start a new line.
  const int room = std::max(width - 1, 1);
  std::string tail;
  for (int most = 3; most >= 0; --most) {
    tail.clear();
    for (const Piece& piece : pieces)
      if (piece.rank <= most) tail += piece.text;
    if (static_cast<int>(tail.size()) + kNarrowestBar + 2 <= room) break;
  }
  const int bar = std::clamp(room - static_cast<int>(tail.size()) - 2, kNarrowestBar, kWidestBar);
  const int filled = static_cast<int>(fraction * bar);
  std::string line(1, '[');
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(bar - filled), '.');
  line += ']';
  line += tail;
  if (static_cast<int>(line.size()) > room) line.resize(static_cast<std::size_t>(room));
  return line;
}

void ProgressBar::Update(const ProgressState& state) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  const std::lock_guard lock(shown_mutex);
  if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  shown_ = true;
  const int columns = platform::TerminalColumns();
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const std::string line = Render(state, columns > 0 ? columns : 80, seconds);
  std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
  std::fflush(stderr);
  shown_bar = this;
}

void ProgressBar::Finish() {
  const std::lock_guard lock(shown_mutex);
  if (!shown_) return;
  shown_ = false;
  if (shown_bar == this) shown_bar = nullptr;
  std::fprintf(stderr, "\r\x1b[K");
  std::fflush(stderr);
}

void ProgressBar::ClearShown() {
  const std::lock_guard lock(shown_mutex);
  if (shown_bar == nullptr) return;
  shown_bar->shown_ = false;
  shown_bar = nullptr;
  std::fprintf(stderr, "\r\x1b[K");
  std::fflush(stderr);
}

} // namespace vorrin
