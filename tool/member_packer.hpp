// Packs the file members of an archive, on the writer's own thread or on worker threads
// that run ahead of it, and hands each one over in member order: its times, then its coded
// bytes a piece at a time. Every member is coded on its own, so the bytes are the same
// whatever the number of threads. A member's failure is raised when the writer comes to
// that member, so the first failure in member order is the one reported, on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "container/member_record.hpp"
#include "encode/lz77_parser.hpp"
#include "tool/member_plan.hpp"

namespace vorrin {

// Where a packed member goes.
class PackedMemberSink {
public:
  // The member's times: called once, before any coded byte.
  virtual void Begin(const FileTimes& times) = 0;
  virtual void Coded(const std::uint8_t* data, std::size_t count) = 0;

protected:
  ~PackedMemberSink() = default;
};

class MemberPacker {
public:
  // Bytes held for the writer, over all members ahead of it: the contents of the short
  // members started and not yet taken, and the coded pieces of long ones. Beyond this,
  // the workers wait (the member the writer is taking never does).
  static constexpr std::size_t kWaitingBytes = std::size_t{48} << 20;
  // Members started ahead of the one the writer is taking.
  static constexpr std::size_t kMembersAhead = 1024;
  // A member up to this long is short: a worker codes it whole into memory and hands it
  // over once done, with the others of its batch. A longer one is handed over a piece at
  // a time as it is coded, on its own.
  static constexpr std::size_t kShortBytes = std::size_t{1} << 20;
  // A worker takes up to this many short members at a time, and their contents stay
  // within kShortBytes: one hand-over, and at most one wake-up of the writer, for them all.
  static constexpr std::size_t kBatchMembers = 32;

  // `members` and `compress` (level, extreme) as the archive has them; `jobs` threads code
  // (1: the writer's own, none started): each on a member of its own, and those left over,
  // when there are fewer files than threads, on the pieces of a long one. `on_read` hears of every piece of contents read, with its size,
  // from whichever thread reads it. `waiting_bytes` bounds the coded bytes waiting.
  MemberPacker(const std::vector<PlannedMember>& members, const CompressOptions& compress, int jobs,
               std::function<void(std::size_t)> on_read, std::size_t waiting_bytes = kWaitingBytes);
  ~MemberPacker();
  MemberPacker(const MemberPacker&) = delete;
  MemberPacker& operator=(const MemberPacker&) = delete;

  // Hands over the file member `members[index]`: called for each file member in order,
  // once. `waiting` is called now and then while the writer waits for the workers or takes
  // a long member's pieces, to show progress.
  // Raises the member's failure.
  void Take(std::size_t index, PackedMemberSink& sink, const std::function<void()>& waiting);

private:
  class Workers;

  const std::vector<PlannedMember>& members_;
  CompressOptions compress_; // its threads: those a member's pieces are parsed on
  std::size_t most_waiting_;
  std::function<void(std::size_t)> on_read_;
  std::unique_ptr<Workers> workers_; // none with one job
};

} // namespace vorrin
