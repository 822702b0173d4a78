#include "tool/member_packer.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "encode/lz77_parser.hpp"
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
    Wait(lock, waiting, [&] { return !jobs_.empty() && (jobs_.front().begun || jobs_.front().done); });
    Job& job = jobs_.front();
    if (job.begun) {
      const FileTimes times = job.times;
      lock.unlock();
      sink.Begin(times);
      lock.lock();
      for (;;) {
        Wait(lock, waiting, [&] { return !job.coded.empty() || job.done; });
        if (job.coded.empty()) break;
        const std::vector<std::uint8_t> piece = std::move(job.coded.front());
        job.coded.pop_front();
        waiting_bytes_ -= piece.size();
        lock.unlock();
        for_workers_.notify_all();
        sink.Coded(piece.data(), piece.size());
        if (waiting) waiting();
        lock.lock();
      }
    }
    const std::exception_ptr error = job.error;
    jobs_.pop_front();
    ++head_;
    lock.unlock();
    for_workers_.notify_all();
    if (error) std::rethrow_exception(error);
  }

private:
  struct Job {
    std::size_t index = 0; // into the members
    bool begun = false;    // the times are known
    FileTimes times;
    std::deque<std::vector<std::uint8_t>> coded; // pieces not yet taken
    bool done = false;
    std::exception_ptr error;
  };

  // Coded bytes from a worker into its job.
  class JobSink final : public ByteSink {
  public:
    JobSink(Workers& workers, Job& job) : workers_(workers), job_(job) {}
    void Write(const std::uint8_t* data, std::size_t count) override { workers_.Put(job_, data, count); }

  private:
    Workers& workers_;
    Job& job_;
  };

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    for_workers_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  template <typename Ready>
  void Wait(std::unique_lock<std::mutex>& lock, const std::function<void()>& waiting, Ready ready) {
    while (!for_writer_.wait_for(lock, kWaitingTick, ready)) {
      lock.unlock();
      if (waiting) waiting();
      lock.lock();
    }
  }

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      for_workers_.wait(lock, [&] { return stop_ || next_ >= files_.size() || next_ - head_ < kMembersAhead; });
      if (stop_ || next_ >= files_.size()) return;
      Job& job = jobs_.emplace_back();
      job.index = files_[next_++];
      lock.unlock();
      std::exception_ptr error;
      try {
        Pack(job);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      job.error = error;
      job.done = true;
      for_writer_.notify_one();
    }
  }

  void Pack(Job& job) {
    const PlannedMember& member = owner_.members_[job.index];
    MemberFile file(member.input, [this](std::size_t count) {
      if (stop_) throw Stopped{};
      if (owner_.on_read_) owner_.on_read_(count);
    });
    {
      const std::lock_guard lock(mutex_);
      job.times = file.times();
      job.begun = true;
    }
    for_writer_.notify_one();
    JobSink sink(*this, job);
    CompressMember(file, static_cast<std::size_t>(member.input.size), owner_.level_, sink);
    file.Finish();
  }

  void Put(Job& job, const std::uint8_t* data, std::size_t count) {
    std::vector<std::uint8_t> piece(data, data + count);
    std::unique_lock lock(mutex_);
    // Members ahead of the writer's wait while too much is waiting; the writer's own never.
    for_workers_.wait(lock, [&] {
      return stop_ || &job == &jobs_.front() || waiting_bytes_ == 0 || waiting_bytes_ + count <= owner_.most_waiting_;
    });
    if (stop_) throw Stopped{};
    waiting_bytes_ += count;
    job.coded.push_back(std::move(piece));
    lock.unlock();
    for_writer_.notify_one();
  }

  const MemberPacker& owner_;
  std::vector<std::size_t> files_; // the file members' indices, in order
  std::mutex mutex_;
  std::condition_variable for_writer_;
  std::condition_variable for_workers_;
  std::deque<Job> jobs_;       // the started members from files_[head_] on, in order
  std::size_t head_ = 0;       // the file the writer takes next, in files_
  std::size_t next_ = 0;       // the next file to start, in files_
  std::size_t waiting_bytes_ = 0;
  std::atomic<bool> stop_ = false;
  std::vector<std::thread> threads_;
};

MemberPacker::MemberPacker(const std::vector<PlannedMember>& members, int level, int jobs,
                           std::function<void(std::size_t)> on_read, std::size_t waiting_bytes)
    : members_(members), level_(level), most_waiting_(waiting_bytes), on_read_(std::move(on_read)) {
  if (jobs > 1) workers_ = std::make_unique<Workers>(*this, static_cast<std::size_t>(jobs));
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
  CompressMember(file, static_cast<std::size_t>(member.input.size), level_, out);
  file.Finish();
}

} // namespace vorrin
