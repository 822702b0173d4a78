#include "tool/archive_reader.hpp"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "archive/archive_fault.hpp"
#include "container/certificate_table.hpp"
#include "container/crc16.hpp"
#include "platform/tool_support.hpp"
#include "tool/tool_error.hpp"

namespace vorrin {

namespace {

// Where in the archive a fault struck, for its message.
std::string Where(const ReadPlace& place, const std::string& member) {
  if (place.stage != ReadPlace::Stage::Name) return "member " + member;
  return place.any ? "the record after " + member : "the first record";
}

std::string Describe(const ArchiveProblem& problem, const NameEncoding& encoding, bool enciphered) {
  const std::string member = encoding.Display(problem.place.member);
  if (problem.kind == ArchiveProblem::Kind::WrongSize)
    return "member " + member + " is damaged (it decodes to " + std::to_string(problem.produced) + " bytes, not " +
           std::to_string(problem.expected) + ")";
  const FaultReport& report = problem.report;
  const std::string block = "block " + std::to_string(report.block);
  switch (report.fault) {
  case Fault::DamagedBlock:
    if (enciphered && report.block == 0) return block + " is damaged, or the password is wrong";
    return block + " is damaged (" + Where(problem.place, member) + ")";
  case Fault::ReadPastEnd:
    return "archive ends inside " + Where(problem.place, member);
  case Fault::ReadFailed:
    return "read error in " + block + " (" + Where(problem.place, member) + ")";
  case Fault::BadMatch:
    return Where(problem.place, member) + " is damaged (its data refers to bytes before its start)";
  case Fault::WriteFailed:
    break;
  }
  return "write error (" + Where(problem.place, member) + ")";
}

// The archive in the file, or a ToolError that says why there is none.
ArchiveLocation Locate(InputReader& file, const std::string& path, std::optional<std::int64_t> offset) {
  const LocatedArchive found = LocateArchive(file, offset);
  if (found.location) return *found.location;
  const std::string sizes = " (the archive records " + std::to_string(found.recorded_size) + " bytes, the file has " +
                            std::to_string(file.length()) + ")";
  switch (found.absence) {
  case ArchiveAbsence::NotAtOffset:
    throw ToolError(path + ": no archive at offset " + std::to_string(*offset), kExitArchiveFault);
  case ArchiveAbsence::CutShort:
    throw ToolError(path + ": the file is cut short" + sizes, kExitArchiveFault);
  case ArchiveAbsence::LongerThanArchive:
    throw ToolError(path + ": the file is longer than its archive" + sizes, kExitArchiveFault);
  case ArchiveAbsence::NotFound:
    break;
  }
  throw ToolError(path + ": no archive found (not a self-extracting file of this format, or cut short or extended)",
                  kExitArchiveFault);
}

// The steps taken: the names checked against the code page, the progress bar told.
class VisitSteps final : public VisitingSteps {
public:
  VisitSteps(MemberVisitor& visitor, ProgressBar& progress, const NameEncoding& encoding, std::uint64_t total)
      : VisitingSteps(visitor), progress_(progress), encoding_(encoding) {
    state_.total = total;
  }

private:
  void NameRead(const std::string& name) override { encoding_.CheckMemberName(name); }

  void Progress(ReadPosition at, std::uint64_t contents) override {
    state_.done = at.done;
    state_.plain_bytes += contents;
    state_.coded_bytes = at.coded;
    state_.files = files();
    progress_.Update(state_);
  }

  ProgressBar& progress_;
  const NameEncoding& encoding_;
  ProgressState state_;
};

// Raised where the steps are made once they are no longer wanted.
struct StepsStopped {};

// Steps made on one thread and taken on another, in batches: a few, each of a bounded
// size, go round between the two, so the reading keeps at most 1 MiB of contents ahead
// and a long member passes in pieces. The reading side hands on a batch when it is full or the
// reading ends, with what stopped it, if anything; the taking side takes the steps of each
// batch in turn and gives the batch back. A fault comes after every step read before it,
// so its message and all before it are as when the steps are taken at once.
class StepQueue final : public RecordSteps {
public:
  StepQueue() {
    for (Batch& batch : batches_) {
      batch.bytes.reserve(kBatchBytes);
      batch.steps.reserve(kBatchSteps);
    }
  }

  // --- The reading side.
  void Name(std::string name) override {
    if (!Filling().bytes.empty() && Filling().bytes.size() + name.size() > kBatchBytes) HandOn();
    Step& step = Add(StepKind::Name);
    step.offset = Filling().bytes.size();
    step.count = name.size();
    Filling().bytes.insert(Filling().bytes.end(), name.begin(), name.end());
  }

  void Header(const MemberHeader& header) override { Add(StepKind::Header).header = header; }

  void Data(const std::uint8_t* data, std::size_t count, ReadPosition at, bool tick) override {
    do {
      std::size_t room = kBatchBytes - std::min(kBatchBytes, Filling().bytes.size());
      if (room == 0 && count > 0) {
        HandOn();
        room = kBatchBytes;
      }
      const std::size_t piece = std::min(room, count);
      Step& step = Add(StepKind::Data);
      step.offset = Filling().bytes.size();
      step.count = piece;
      step.at = at;
      step.tick = tick && piece == count; // once, with the last piece
      Filling().bytes.insert(Filling().bytes.end(), data, data + piece);
      data += piece;
      count -= piece;
    } while (count > 0);
  }

  void EndMember(std::uint64_t produced, ReadPosition at) override {
    Step& step = Add(StepKind::EndMember);
    step.produced = produced;
    step.at = at;
  }

  // The reading's end: the batch at hand goes on with what stopped it, if anything, and is
  // the last. Never waits.
  void Finish(std::exception_ptr error) noexcept {
    Filling().error = std::move(error);
    Filling().last = true;
    const std::lock_guard lock(mutex_);
    ++handed_;
    taken_or_stopped_.notify_one();
  }

  // --- The taking side. Takes every step in order until the last batch, then raises
  // what stopped the reading, if anything.
  void TakeAll(RecordSteps& steps) {
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        taken_or_stopped_.wait(lock, [this] { return given_back_ < handed_; });
      }
      Batch& batch = batches_[given_back_ % kBatches];
      for (const Step& step : batch.steps) {
        const std::uint8_t* bytes = batch.bytes.data() + step.offset;
        switch (step.kind) {
        case StepKind::Name: steps.Name(std::string(reinterpret_cast<const char*>(bytes), step.count)); break;
        case StepKind::Header: steps.Header(step.header); break;
        case StepKind::Data: steps.Data(bytes, step.count, step.at, step.tick); break;
        case StepKind::EndMember: steps.EndMember(step.produced, step.at); break;
        }
      }
      if (batch.last) {
        if (batch.error) std::rethrow_exception(batch.error);
        return;
      }
      const std::lock_guard lock(mutex_);
      ++given_back_;
      handed_on_or_given_back_.notify_one();
    }
  }

  // No more steps are wanted: the reading side stops at its next batch.
  void Stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    handed_on_or_given_back_.notify_one();
  }

private:
  static constexpr std::size_t kBatches = 8;
  static constexpr std::size_t kBatchBytes = std::size_t{128} << 10;
  static constexpr std::size_t kBatchSteps = 1024;

  enum class StepKind : std::uint8_t { Name, Header, Data, EndMember };
  struct Step {
    StepKind kind;
    bool tick = false;
    std::size_t offset = 0; // of the name or the data in the batch's bytes
    std::size_t count = 0;
    ReadPosition at;
    MemberHeader header;
    std::uint64_t produced = 0;
  };
  struct Batch {
    std::vector<Step> steps;
    std::vector<std::uint8_t> bytes;
    std::exception_ptr error;
    bool last = false;
  };

  // The batch the reading side fills: never one the taking side holds.
  Batch& Filling() { return batches_[handed_in_reader_ % kBatches]; }

  Step& Add(StepKind kind) {
    if (Filling().steps.size() >= kBatchSteps) HandOn();
    Step& step = Filling().steps.emplace_back();
    step.kind = kind;
    return step;
  }

  // Hands on the batch at hand and waits for a free one.
  void HandOn() {
    std::unique_lock lock(mutex_);
    ++handed_;
    ++handed_in_reader_;
    taken_or_stopped_.notify_one();
    handed_on_or_given_back_.wait(lock, [this] { return stopped_ || handed_ - given_back_ < kBatches; });
    if (stopped_) throw StepsStopped{};
    lock.unlock();
    Batch& batch = Filling();
    batch.steps.clear();
    batch.bytes.clear();
  }

  std::array<Batch, kBatches> batches_;
  std::mutex mutex_;
  std::condition_variable taken_or_stopped_;        // the taking side waits on it
  std::condition_variable handed_on_or_given_back_; // the reading side waits on it
  std::size_t handed_ = 0;     // batches handed on, under the mutex
  std::size_t given_back_ = 0; // batches given back, under the mutex
  std::size_t handed_in_reader_ = 0; // the reading side's own count of the same
  bool stopped_ = false;
};

} // namespace

ArchiveReader::ArchiveReader(const std::string& path, std::optional<std::int64_t> offset,
                             const NameEncoding& encoding, const std::string& source)
    : file_(path, source), reader_(file_), program_(KindOfProgram(reader_)), location_(Locate(reader_, path, offset)),
      encoding_(encoding), signature_(SignatureAfter(reader_, location_)) {}

void ArchiveReader::UsePassword(std::string password) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(password.data());
  if (Crc16Umts(bytes, password.size()) != location_.preamble.password.check_word)
    throw ToolError(path() + ": wrong password", kExitArchiveFault);
  password_ = std::move(password);
}

std::string ArchiveReader::Explain(ArchiveProblem problem) const {
  // A block that came short because the file lost its end while it was read fails its
  // check as damage would: it is told as what it is.
  if (!reader_.cut_short()) return Describe(problem, encoding_, IsProtected());
  problem.kind = ArchiveProblem::Kind::Fault;
  problem.report.fault = Fault::ReadPastEnd;
  return Describe(problem, encoding_, IsProtected()) + " (the file was cut short while it was read)";
}

void ArchiveReader::Walk(MemberVisitor& visitor, ProgressBar& progress, bool ahead) {
  if (IsProtected() && password_.empty())
    throw ToolError(path() + ": the archive is protected: give its password");
  const auto key = std::span(reinterpret_cast<const std::uint8_t*>(password_.data()), password_.size());
  const auto body = static_cast<std::uint64_t>(location_.content_end - location_.blocks_start);
  VisitSteps visit(visitor, progress, encoding_, body);
  try {
    RecordReader records(reader_, location_, key);
    // Large members gain little from reading ahead, which costs them its hand-over: it
    // starts once a small member has come.
    if (ahead && records.ReadRecords(visit, true)) ahead = false;
    std::unique_ptr<StepQueue> queue;
    std::thread reader;
    if (ahead) {
      try {
        queue = std::make_unique<StepQueue>();
        reader = std::thread([&records, &queue] {
          platform::LeaveInterruptsToOtherThreads();
          try {
            records.ReadRecords(*queue, false);
            queue->Finish(nullptr);
          } catch (const StepsStopped&) {
          } catch (...) {
            queue->Finish(std::current_exception());
          }
        });
      } catch (const std::system_error&) {
        // No thread to be had (a limit on processes or on memory), or no room for the
        // batches: the reading is done here instead, as it needs neither.
        queue.reset();
      } catch (const std::bad_alloc&) {
        queue.reset();
      }
    }
    if (!reader.joinable()) {
      if (!records.AtEnd()) records.ReadRecords(visit, false);
    } else {
      // However the taking ends, the reading ends with it.
      struct Ending {
        StepQueue& queue;
        std::thread& reader;
        ~Ending() {
          queue.Stop();
          reader.join();
        }
      } ending{*queue, reader};
      queue->TakeAll(visit);
    }
  } catch (const FormatFault& fault) {
    throw ToolError(path() + ": " + Explain(visit.ProblemOf(fault.report())), kExitArchiveFault);
  } catch (const ArchiveProblemError& error) {
    throw ToolError(path() + ": " + Explain(error.problem), kExitArchiveFault);
  }
  progress.Finish();
}

} // namespace vorrin
