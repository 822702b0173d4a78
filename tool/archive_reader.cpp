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

#include "container/block_stream.hpp"
#include "container/crc16.hpp"
#include "decode/member_decoder.hpp"
#include "platform/tool_support.hpp"
#include "tool/archive_fault.hpp"
#include "tool/tool_error.hpp"

namespace vorrin {

// How far the reading had come when a step was read: archive bytes read, of all there
// are, and where the stream of plain bytes stood.
struct ReadPosition {
  std::uint64_t done = 0;
  std::uint64_t coded = 0;
};

// What reading the archive yields, in its order: each member's name, then a file's header,
// its contents and its end. Only the reading happens where these are made; everything the
// steps lead to (the visitor, the checks on names, the progress bar, the messages) happens
// where they are taken, in the same order whether that is at once or on another thread.
class RecordSteps {
public:
  virtual void Name(std::string name) = 0;
  virtual void Header(const MemberHeader& header) = 0;
  // `count` of the member's own bytes (none when the decoder produced more than the member
  // holds); `tick`: the progress bar hears of it.
  virtual void Data(const std::uint8_t* data, std::size_t count, ReadPosition at, bool tick) = 0;
  // All the decoder produced for the member, which should be its size.
  virtual void EndMember(std::uint64_t produced, ReadPosition at) = 0;

protected:
  ~RecordSteps() = default;
};

namespace {

// Below this size a member costs about as much to make on disk as to decode.
constexpr std::int32_t kSmallMember = 64 * 1024;

// Where in the archive a fault struck, for its message.
struct Place {
  enum class Stage { Name, Header, Data } stage = Stage::Name;
  std::string member; // shown form of the member being read, or of the one before
  bool any = false;
};

std::string Where(const Place& place) {
  if (place.stage != Place::Stage::Name) return "member " + place.member;
  return place.any ? "the record after " + place.member : "the first record";
}

std::string Describe(const FaultReport& report, const Place& place, bool enciphered) {
  const std::string block = "block " + std::to_string(report.block);
  switch (report.fault) {
  case Fault::DamagedBlock:
    if (enciphered && report.block == 0) return block + " is damaged, or the password is wrong";
    return block + " is damaged (" + Where(place) + ")";
  case Fault::ReadPastEnd:
    return "archive ends inside " + Where(place);
  case Fault::ReadFailed:
    return "read error in " + block + " (" + Where(place) + ")";
  case Fault::BadMatch:
    return Where(place) + " is damaged (its data refers to bytes before its start)";
  case Fault::WriteFailed:
    break;
  }
  return "write error (" + Where(place) + ")";
}

// The steps taken: the visitor called, the fault's place kept up to date.
class VisitSteps final : public RecordSteps {
public:
  VisitSteps(MemberVisitor& visitor, ProgressBar& progress, const NameEncoding& encoding, const std::string& path,
             std::uint64_t total)
      : visitor_(visitor), progress_(progress), encoding_(encoding), path_(path) {
    state_.total = total;
  }

  const Place& place() const { return place_; }

  void Name(std::string name) override {
    member_ = MemberEntry{};
    member_.name = std::move(name);
    place_.member = encoding_.Display(member_.name);
    encoding_.CheckMemberName(member_.name);
    place_.any = true;
    member_.folder = IsFolderEntry(member_.name);
    if (member_.folder) {
      visitor_.Folder(member_);
      return;
    }
    place_.stage = Place::Stage::Header;
  }

  void Header(const MemberHeader& header) override {
    member_.header = header;
    place_.stage = Place::Stage::Data;
    target_ = &visitor_.BeginFile(member_);
  }

  void Data(const std::uint8_t* data, std::size_t count, ReadPosition at, bool tick) override {
    if (count > 0) target_->Write(data, count);
    contents_ += count;
    if (tick) Tick(at);
  }

  void EndMember(std::uint64_t produced, ReadPosition at) override {
    if (produced != member_.ContentSize())
      throw ToolError(path_ + ": member " + place_.member + " is damaged (it decodes to " +
                          std::to_string(produced) + " bytes, not " + std::to_string(member_.ContentSize()) +
                          ")",
                      kExitArchiveFault);
    visitor_.EndFile(member_);
    ++state_.files;
    Tick(at);
    place_.stage = Place::Stage::Name;
  }

private:
  void Tick(ReadPosition at) {
    state_.done = at.done;
    state_.plain_bytes += contents_;
    contents_ = 0;
    state_.coded_bytes = at.coded;
    progress_.Update(state_);
  }

  MemberVisitor& visitor_;
  ProgressBar& progress_;
  const NameEncoding& encoding_;
  const std::string& path_;
  ProgressState state_;
  Place place_;
  MemberEntry member_;
  ByteSink* target_ = nullptr;
  std::uint64_t contents_ = 0; // passed on since the progress bar last heard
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
                             const NameEncoding& encoding)
    : file_(path), location_(LocateArchive(file_, offset)), encoding_(encoding) {
  file_.EndContentAt(location_.content_end);
}

void ArchiveReader::UsePassword(std::string password) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(password.data());
  if (Crc16Umts(bytes, password.size()) != location_.preamble.password.check_word)
    throw ToolError(path() + ": wrong password", kExitArchiveFault);
  password_ = std::move(password);
}

bool ArchiveReader::ReadRecords(BlockStream& stream, MemberDecoder& decoder, RecordSteps& steps,
                                ByteString& previous, bool until_small) {
  const auto position = [&] {
    return ReadPosition{static_cast<std::uint64_t>(file_.Position() - location_.blocks_start),
                        static_cast<std::uint64_t>(stream.StreamPosition())};
  };
  // Passes on exactly a member's own bytes and counts all the decoder produced.
  class MemberSink final : public ByteSink {
  public:
    MemberSink(RecordSteps& steps, std::uint64_t size, const decltype(position)& at)
        : steps_(steps), size_(size), at_(at) {}
    void Write(const std::uint8_t* data, std::size_t count) override {
      const std::uint64_t room = produced_ < size_ ? size_ - produced_ : 0;
      produced_ += count;
      steps_.Data(data, static_cast<std::size_t>(std::min<std::uint64_t>(room, count)), at_(), true);
    }
    std::uint64_t produced() const { return produced_; }

  private:
    RecordSteps& steps_;
    std::uint64_t size_;
    std::uint64_t produced_ = 0;
    const decltype(position)& at_;
  };

  for (;;) {
    std::string name(ReadMemberName(stream, previous));
    const bool folder = IsFolderEntry(name);
    steps.Name(std::move(name));
    bool small = true;
    if (!folder) {
      const MemberHeader header = ReadMemberHeader(stream);
      steps.Header(header);
      small = header.size < kSmallMember;
      MemberSink sink(steps, header.size > 0 ? static_cast<std::uint64_t>(header.size) : 0, position);
      decoder.DecodeMember(header.size, &sink);
      decoder.FinalFlush();
      steps.EndMember(sink.produced(), position());
    }
    if (stream.EndOfArchive()) return true;
    if (until_small && small) return false;
  }
}

void ArchiveReader::Walk(MemberVisitor& visitor, ProgressBar& progress, bool ahead) {
  if (IsProtected() && password_.empty())
    throw ToolError(path() + ": the archive is protected: give its password");
  if (!file_.Seek(location_.blocks_start)) throw ToolError(path() + ": cannot read");
  ThrowingFaultSink faults;
  BlockStream stream(file_, faults);
  if (IsProtected())
    stream.SetKey(std::span(reinterpret_cast<const std::uint8_t*>(password_.data()), password_.size()));
  // One decoder for every member; its window and tables are too large for the stack.
  const auto decoder = std::make_unique<MemberDecoder>(stream, faults);

  const auto body = static_cast<std::uint64_t>(file_.content_end() - location_.blocks_start);
  VisitSteps visit(visitor, progress, encoding_, path(), body);
  try {
    ByteString previous;
    stream.ClearEndOfArchive();
    // Large members gain little from reading ahead, which costs them its hand-over: it
    // starts once a small member has come.
    if (ahead && ReadRecords(stream, *decoder, visit, previous, true)) ahead = false;
    std::unique_ptr<StepQueue> queue;
    std::thread reader;
    if (ahead) {
      try {
        queue = std::make_unique<StepQueue>();
        reader = std::thread([&stream, &decoder, &queue, &previous, this] {
          platform::LeaveInterruptsToOtherThreads();
          try {
            ReadRecords(stream, *decoder, *queue, previous, false);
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
      if (!stream.EndOfArchive()) ReadRecords(stream, *decoder, visit, previous, false);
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
  } catch (const ArchiveFault& fault) {
    throw ToolError(path() + ": " + Describe(fault.report(), visit.place(), IsProtected()), kExitArchiveFault);
  }
  progress.Finish();
}

} // namespace vorrin
