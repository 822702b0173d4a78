// The page's reading of a self-extracting file, compiled to WebAssembly and run in the
// page's worker. The file stays in the browser: the worker hands over its bytes a slice at
// a time (vorrin_host_read), and what is found goes back through the other host calls of
// web/host_library.js. Everything here runs on the worker's one thread, one call at a time.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_input.hpp"
#include "archive/archive_locator.hpp"
#include "archive/archive_walk.hpp"
#include "archive/program_kind.hpp"
#include "container/crc16.hpp"
#include "container/safe_name.hpp"

extern "C" {
// Up to `count` bytes of the file from `position`: how many arrived, or -1 when the
// browser could not read them.
std::int32_t vorrin_host_read(double position, std::uint8_t* buffer, std::uint32_t count);
// The archive found, or why there is none.
void vorrin_host_found(double offset, double blocks_start, double content_end, std::int32_t stored_total_size,
                       const char* comment, std::uint32_t comment_length, const char* launch,
                       std::uint32_t launch_length, std::int32_t enciphered, std::int32_t program,
                       std::int32_t signature);
void vorrin_host_absent(std::int32_t absence, std::int32_t recorded_size, std::int32_t program);
// Each member as it is read, counted from 0 in the archive's order; times as two halves.
void vorrin_host_member(std::uint32_t index, std::int32_t folder, const char* name, std::uint32_t name_length,
                        std::uint32_t creation_low, std::uint32_t creation_high, std::uint32_t access_low,
                        std::uint32_t access_high, std::uint32_t write_low, std::uint32_t write_high,
                        std::int32_t size);
// Contents of a chosen member, in order; its end once they are complete and sound.
void vorrin_host_data(const std::uint8_t* data, std::uint32_t count);
void vorrin_host_end_file(std::uint32_t index);
void vorrin_host_progress(double done, double total, double plain);
// What stopped the reading (archive/archive_walk.hpp: ArchiveProblem).
void vorrin_host_problem(std::int32_t kind, std::int32_t fault, double block, std::int32_t stage, std::int32_t any,
                         const char* member, std::uint32_t member_length, double produced, double expected);
}

namespace vorrin {
namespace {

// The file as the browser hands it over, read in slices (of 1 MiB or 4 MiB, as the worker
// asks): the worker never holds more of it than that, and each read costs the browser a
// hand-over between processes. The slices lie on a fixed grid whose first cell is
// smaller: finding the archive needs only the program's headers and the archive's start,
// and the browser can read the next cell meanwhile (web/worker.js reads one slice ahead,
// from where the last one ended).
class BrowserFile final : public ArchiveInput {
public:
  BrowserFile(std::int64_t length, std::int64_t slice)
      : length_(length), slice_size_(std::clamp<std::int64_t>(slice, 1 << 12, 1 << 24)),
        first_slice_(std::min<std::int64_t>(slice_size_, 1 << 18)) {}

  std::int64_t Length() const override { return length_; }

  bool ReadAt(std::int64_t position, std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override {
    got = 0;
    while (got < count && position < length_) {
      if (position < slice_start_ || position >= slice_start_ + static_cast<std::int64_t>(slice_.size())) {
        if (!Fill(position)) return false;
        if (slice_.empty()) break;
      }
      const auto offset = static_cast<std::size_t>(position - slice_start_);
      const std::size_t n = std::min<std::size_t>(count - got, slice_.size() - offset);
      std::copy_n(slice_.data() + offset, n, buffer + got);
      got += static_cast<std::uint32_t>(n);
      position += static_cast<std::int64_t>(n);
    }
    return true;
  }

private:
  // The cell of the grid that holds `position`.
  bool Fill(std::int64_t position) {
    const std::int64_t start =
        position < first_slice_ ? 0 : first_slice_ + (position - first_slice_) / slice_size_ * slice_size_;
    const std::int64_t n = std::min(start == 0 ? first_slice_ : slice_size_, length_ - start);
    slice_.resize(static_cast<std::size_t>(n));
    slice_start_ = start;
    const std::int32_t got = vorrin_host_read(static_cast<double>(start), slice_.data(), static_cast<std::uint32_t>(n));
    if (got < 0) {
      slice_.clear();
      return false;
    }
    slice_.resize(static_cast<std::size_t>(got));
    return true;
  }

  std::int64_t length_;
  std::int64_t slice_size_;
  std::int64_t first_slice_;
  std::vector<std::uint8_t> slice_;
  std::int64_t slice_start_ = 0;
};

struct Session {
  std::unique_ptr<BrowserFile> file;
  std::unique_ptr<InputReader> reader;
  std::optional<ArchiveLocation> location;
  std::string password;
};

Session& TheSession() {
  static Session session;
  return session;
}

// Every member reported; the contents of the chosen ones passed on.
class HostVisitor final : public MemberVisitor, private ByteSink {
public:
  HostVisitor(std::span<const std::uint8_t> chosen, std::uint32_t last_wanted)
      : chosen_(chosen), last_wanted_(last_wanted) {}

  // Raised once the last member wanted is done.
  struct Enough {};

  void Folder(const MemberEntry& member) override {
    Report(member);
    Next();
  }
  ByteSink& BeginFile(const MemberEntry& member) override {
    Report(member);
    passing_ = index_ < chosen_.size() && chosen_[index_] != 0;
    return *this;
  }
  void EndFile(const MemberEntry&) override {
    if (passing_) vorrin_host_end_file(index_);
    Next();
  }

private:
  void Write(const std::uint8_t* data, std::size_t count) override {
    if (passing_) vorrin_host_data(data, static_cast<std::uint32_t>(count));
  }

  void Report(const MemberEntry& member) {
    const FileTimes& t = member.header.times;
    vorrin_host_member(index_, member.folder ? 1 : 0, member.name.data(), static_cast<std::uint32_t>(member.name.size()),
                       static_cast<std::uint32_t>(t.creation), static_cast<std::uint32_t>(t.creation >> 32),
                       static_cast<std::uint32_t>(t.last_access), static_cast<std::uint32_t>(t.last_access >> 32),
                       static_cast<std::uint32_t>(t.last_write), static_cast<std::uint32_t>(t.last_write >> 32),
                       member.header.size);
  }

  void Next() {
    if (index_ == last_wanted_) throw Enough{};
    ++index_;
  }

  std::span<const std::uint8_t> chosen_;
  std::uint32_t last_wanted_;
  std::uint32_t index_ = 0;
  bool passing_ = false;
};

class HostSteps final : public VisitingSteps {
public:
  HostSteps(MemberVisitor& visitor, std::uint64_t total) : VisitingSteps(visitor), total_(total) {}

private:
  void Progress(ReadPosition at, std::uint64_t contents) override {
    plain_ += contents;
    // A report per 256 KiB of the archive read is plenty; the page shows a few a second.
    if (at.done < reported_ + (std::uint64_t{1} << 18) && at.done < total_) return;
    reported_ = at.done;
    vorrin_host_progress(static_cast<double>(at.done), static_cast<double>(total_), static_cast<double>(plain_));
  }

  std::uint64_t total_;
  std::uint64_t reported_ = 0;
  std::uint64_t plain_ = 0;
};

} // namespace
} // namespace vorrin

using namespace vorrin;

extern "C" {

// Looks for the archive in a file of `length` bytes, to be read in slices of `slice`
// bytes. 0: found (vorrin_host_found told what), 1: none (vorrin_host_absent told why).
std::int32_t vorrin_open(double length, std::uint32_t slice) {
  Session& session = TheSession();
  session = Session{};
  session.file = std::make_unique<BrowserFile>(static_cast<std::int64_t>(length), slice);
  session.reader = std::make_unique<InputReader>(*session.file);
  const auto program = static_cast<std::int32_t>(KindOfProgram(*session.reader));
  const LocatedArchive located = LocateArchive(*session.reader, std::nullopt);
  if (!located.location) {
    vorrin_host_absent(static_cast<std::int32_t>(located.absence), located.recorded_size, program);
    return 1;
  }
  session.location = located.location;
  const ArchiveLocation& l = *session.location;
  const Preamble& p = l.preamble;
  vorrin_host_found(static_cast<double>(l.offset), static_cast<double>(l.blocks_start),
                    static_cast<double>(l.content_end), p.stored_total_size, p.comment.data(),
                    static_cast<std::uint32_t>(p.comment.size()), p.launch_name.data(),
                    static_cast<std::uint32_t>(p.launch_name.size()), p.password.enciphered ? 1 : 0, program,
                    static_cast<std::int32_t>(SignatureAfter(*session.reader, l)));
  return 0;
}

// Takes the password of a protected archive when it passes the archive's check: 1, else 0.
std::int32_t vorrin_use_password(const std::uint8_t* password, std::uint32_t length) {
  Session& session = TheSession();
  if (!session.location || length == 0 ||
      Crc16Umts(password, length) != session.location->preamble.password.check_word)
    return 0;
  session.password.assign(reinterpret_cast<const char*>(password), length);
  return 1;
}

// Reads the archive from its first block: every member reported, the contents of those
// marked in `chosen` (one byte per member, in order) passed on, up to and including member
// `last_wanted` (all when it is beyond the last). 0: read to its end; 1: stopped by a
// problem (vorrin_host_problem told it); 2: stopped after the last member wanted.
std::int32_t vorrin_walk(const std::uint8_t* chosen, std::uint32_t chosen_count, std::uint32_t last_wanted) {
  Session& session = TheSession();
  if (!session.location) return 1;
  const auto key = std::span(reinterpret_cast<const std::uint8_t*>(session.password.data()), session.password.size());
  HostVisitor visitor(std::span(chosen, chosen_count), last_wanted);
  std::optional<HostSteps> steps;
  try {
    RecordReader reader(*session.reader, *session.location, key);
    steps.emplace(visitor, reader.body_size());
    WalkArchive(reader, *steps);
  } catch (const HostVisitor::Enough&) {
    return 2;
  } catch (const ArchiveProblemError& error) {
    const ArchiveProblem& p = error.problem;
    vorrin_host_problem(static_cast<std::int32_t>(p.kind), static_cast<std::int32_t>(p.report.fault),
                        static_cast<double>(p.report.block), static_cast<std::int32_t>(p.place.stage),
                        p.place.any ? 1 : 0, p.place.member.data(), static_cast<std::uint32_t>(p.place.member.size()),
                        static_cast<double>(p.produced), static_cast<double>(p.expected));
    return 1;
  } catch (const FormatFault& fault) { // before the first record: the blocks cannot be reached
    vorrin_host_problem(0, static_cast<std::int32_t>(fault.report().fault), static_cast<double>(fault.report().block),
                        0, 0, nullptr, 0, 0, 0);
    return 1;
  }
  return 0;
}

// Why a member name (stored bytes, or the name as read in a code page, in UTF-8) cannot
// become a path under a folder: container/safe_name.hpp's NameFault, 0 when it can.
std::int32_t vorrin_name_fault(const char* name, std::uint32_t length) {
  return static_cast<std::int32_t>(FindNameFault(std::string_view(name, length)));
}

void* vorrin_alloc(std::uint32_t size) { return new std::uint8_t[size == 0 ? 1 : size]; }
void vorrin_free(void* block) { delete[] static_cast<std::uint8_t*>(block); }

} // extern "C"
