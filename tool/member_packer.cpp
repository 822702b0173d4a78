#include "tool/member_packer.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "tool/member_file.hpp"

namespace vorrin {
namespace {

class ToPackedSink final : public ByteSink {
public:
  explicit ToPackedSink(PackedMemberSink& sink) : sink_(sink) {}
  void Write(const std::uint8_t* data, std::size_t count) override { sink_.Coded(data, count); }

private:
  PackedMemberSink& sink_;
};

// Raised inside a worker once the writer has given up: the worker's member is not needed.
struct Stopped {};

constexpr auto kWaitingTick = std::chrono::milliseconds(100);

} // namespace

class MemberPacker::Workers {
public:
  Workers(const MemberPacker& owner, std::size_t count) : owner_(owner) {
    for (std::size_t i = 0; i < owner.members_.size(); ++i)
      if (!owner.members_[i].input.folder) files_.push_back(i);
    count = std::min(count, files_.size());
    try {
      for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { Run(); });
    } catch (...) { // no more threads to be had: the ones started end before this fails
      Stop();
      throw;
    }
  }

  ~Workers() { Stop(); }

  void Take(std::size_t index, PackedMemberSink& sink, const std::function<void()>& waiting) {
    std::unique_lock lock(mutex_);
    if (head_ >= files_.size() || files_[head_] != index) throw std::logic_error("members taken out of order");
    WaitForWorkers(lock, waiting, [&] { return !slots_.empty() && Ready(slots_.front()); });
    Slot& slot = slots_.front();
    if (slot.begun) { // a long member: its pieces as they come
      const FileTimes times = slot.times;
      lock.unlock();
      sink.Begin(times);
      lock.lock();
      for (;;) {
        WaitForWorkers(lock, waiting, [&] { return !slot.pieces.empty() || slot.done; });
        if (slot.pieces.empty()) break;
        const std::vector<std::uint8_t> piece = std::move(slot.pieces.front());
        slot.pieces.pop_front();
        waiting_bytes_ -= piece.size();
        lock.unlock();
        WakeBlockedWorkers();
        sink.Coded(piece.data(), piece.size());
        if (waiting) waiting();
        lock.lock();
      }
    }
    // Done: what is left of it is the writer's alone from here on.
    const std::exception_ptr error = slot.error;
    const bool whole = !slot.long_member;
    const FileTimes times = slot.times;
    const std::vector<std::uint8_t> coded = std::move(slot.coded);
    waiting_bytes_ -= slot.held;
    slots_.pop_front();
    ++head_;
    lock.unlock();
    WakeBlockedWorkers();
    if (error) std::rethrow_exception(error);
    if (whole) {
      sink.Begin(times);
      if (!coded.empty()) sink.Coded(coded.data(), coded.size());
    }
  }

private:
  // A file member started by a worker. A short one is filled by its worker alone and
  // handed over when `done`; a long one hands over its times (`begun`) and then its
  // pieces, under the lock.
  struct Slot {
    std::size_t index = 0; // into the members
    bool long_member = false;
    std::size_t held = 0; // a short member's contents, counted in the waiting bytes
    bool begun = false;   // long: the times are known
    bool done = false;
    FileTimes times;
    std::vector<std::uint8_t> coded;               // short: every coded byte
    std::deque<std::vector<std::uint8_t>> pieces; // long: pieces not yet taken
    std::exception_ptr error;
  };

  // Coded bytes from a worker into its slot.
  class SlotSink final : public ByteSink {
  public:
    SlotSink(Workers& workers, Slot& slot) : workers_(workers), slot_(slot) {}
    void Write(const std::uint8_t* data, std::size_t count) override {
      if (slot_.long_member) workers_.Put(slot_, data, count);
      else slot_.coded.insert(slot_.coded.end(), data, data + count);
    }

  private:
    Workers& workers_;
    Slot& slot_;
  };

  static bool Ready(const Slot& slot) { return slot.begun || slot.done; }

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    for_workers_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // The writer's wait: `waiting` is called every tick meanwhile.
  template <typename Ready>
  void WaitForWorkers(std::unique_lock<std::mutex>& lock, const std::function<void()>& waiting, Ready ready) {
    if (ready()) return;
    writer_waiting_ = true;
    while (!for_writer_.wait_for(lock, kWaitingTick, ready)) {
      lock.unlock();
      if (waiting) waiting();
      lock.lock();
    }
    writer_waiting_ = false;
  }

  // Called by a worker, under the lock, once it has moved `slot` on: the writer wakes only
  // when that is the member it waits for.
  void WakeWriter(const Slot& slot) {
    if (writer_waiting_ && &slot == &slots_.front()) for_writer_.notify_one();
  }

  // Called by the writer, not under the lock, once it has taken something. A worker counts
  // itself blocked under the lock before it waits, so one that did not yet see what was
  // taken is counted here, and waiting.
  void WakeBlockedWorkers() {
    if (blocked_.load(std::memory_order_relaxed) > 0) for_workers_.notify_all();
  }

  // A worker's wait, under the lock, until `go`.
  template <typename Go>
  void WaitAsWorker(std::unique_lock<std::mutex>& lock, Go go) {
    if (go()) return;
    blocked_.fetch_add(1, std::memory_order_relaxed);
    for_workers_.wait(lock, go);
    blocked_.fetch_sub(1, std::memory_order_relaxed);
  }

  // The members a worker takes next, from files_[next_] on: a long one alone, or short ones
  // up to kBatchMembers with contents up to kShortBytes. `bytes`: their contents, short.
  std::size_t Batch(std::size_t& bytes) const {
    bytes = 0;
    std::size_t count = 0;
    while (next_ + count < files_.size() && count < kBatchMembers && next_ + count - head_ < kMembersAhead) {
      const std::uintmax_t size = owner_.members_[files_[next_ + count]].input.size;
      if (size > kShortBytes) return count == 0 ? 1 : count;
      if (count > 0 && bytes + size > kShortBytes) break;
      bytes += static_cast<std::size_t>(size);
      ++count;
    }
    return std::max<std::size_t>(count, 1);
  }

  void Run() {
    std::vector<Slot*> batch;
    std::unique_lock lock(mutex_);
    for (;;) {
      std::size_t bytes = 0;
      WaitAsWorker(lock, [&] {
        if (stop_ || next_ >= files_.size() || next_ == head_) return true; // head_: the writer waits for it
        if (next_ - head_ >= kMembersAhead) return false;
        Batch(bytes);
        return waiting_bytes_ == 0 || waiting_bytes_ + bytes <= owner_.most_waiting_;
      });
      if (stop_ || next_ >= files_.size()) return;
      const std::size_t count = Batch(bytes);
      batch.clear();
      for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = slots_.emplace_back();
        slot.index = files_[next_++];
        slot.long_member = owner_.members_[slot.index].input.size > kShortBytes;
        slot.held = slot.long_member ? 0 : static_cast<std::size_t>(owner_.members_[slot.index].input.size);
        waiting_bytes_ += slot.held;
        batch.push_back(&slot);
      }
      lock.unlock();
      for (Slot* slot : batch) {
        try {
          if (stop_) throw Stopped{};
          Pack(*slot);
        } catch (...) {
          slot->error = std::current_exception();
        }
      }
      lock.lock();
      for (Slot* slot : batch) {
        slot->done = true;
        WakeWriter(*slot);
      }
    }
  }

  void Pack(Slot& slot) {
    const PlannedMember& member = owner_.members_[slot.index];
    MemberFile file(member.input, [this](std::size_t count) {
      if (stop_) throw Stopped{};
      if (owner_.on_read_) owner_.on_read_(count);
    });
    if (slot.long_member) {
      const std::lock_guard lock(mutex_);
      slot.times = file.times();
      slot.begun = true;
      WakeWriter(slot);
    } else {
      slot.times = file.times();
    }
    SlotSink sink(*this, slot);
    CompressMember(file, static_cast<std::size_t>(member.input.size), owner_.compress_, sink);
    file.Finish();
  }

  // A piece of a long member.
  void Put(Slot& slot, const std::uint8_t* data, std::size_t count) {
    std::vector<std::uint8_t> piece(data, data + count);
    std::unique_lock lock(mutex_);
    // Members ahead of the writer's wait while too much is waiting; the writer's own never.
    WaitAsWorker(lock, [&] {
      return stop_ || &slot == &slots_.front() || waiting_bytes_ == 0 || waiting_bytes_ + count <= owner_.most_waiting_;
    });
    if (stop_) throw Stopped{};
    waiting_bytes_ += count;
    slot.pieces.push_back(std::move(piece));
    WakeWriter(slot);
  }

  const MemberPacker& owner_;
  std::vector<std::size_t> files_; // the file members' indices, in order
  std::mutex mutex_;
  std::condition_variable for_writer_;
  std::condition_variable for_workers_;
  std::deque<Slot> slots_;     // the started members from files_[head_] on, in order
  std::size_t head_ = 0;       // the file the writer takes next, in files_
  std::size_t next_ = 0;       // the next file to start, in files_
  std::size_t waiting_bytes_ = 0;
  bool writer_waiting_ = false;
  std::atomic<int> blocked_ = 0; // workers waiting for room
  std::atomic<bool> stop_ = false;
  std::vector<std::thread> threads_;
};

MemberPacker::MemberPacker(const std::vector<PlannedMember>& members, const CompressOptions& compress, int jobs,
                           std::function<void(std::size_t)> on_read, std::size_t waiting_bytes)
    : members_(members), compress_(compress), most_waiting_(waiting_bytes), on_read_(std::move(on_read)) {
  compress_.threads = 1;
  if (jobs > 1) {
    const auto files = static_cast<std::size_t>(
        std::ranges::count_if(members, [](const PlannedMember& member) { return !member.input.folder; }));
    // Threads no member of its own would take go to the pieces of each one.
    compress_.threads = std::max(1, jobs / static_cast<int>(std::clamp<std::size_t>(files, 1, static_cast<std::size_t>(jobs))));
    workers_ = std::make_unique<Workers>(*this, static_cast<std::size_t>(jobs));
  }
}

MemberPacker::~MemberPacker() = default;

void MemberPacker::Take(std::size_t index, PackedMemberSink& sink, const std::function<void()>& waiting) {
  if (workers_) {
    workers_->Take(index, sink, waiting);
    return;
  }
  const PlannedMember& member = members_[index];
  MemberFile file(member.input, on_read_);
  sink.Begin(file.times());
  ToPackedSink out(sink);
  CompressMember(file, static_cast<std::size_t>(member.input.size), compress_, out);
  file.Finish();
}

} // namespace vorrin
