// Any bytes as a file handed to the page: the entry points the page's worker calls
// (web/inspector.cpp), with the host calls the worker answers made here. The archive must
// be found or said to be absent; a protected one is opened with the seeds' password; the
// walk must report every member in order, pass on exactly the size of each chosen file
// before its end, and end read through or with a problem told once. A walk that stops
// after the first member stops there.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "tests/fuzz/fuzz_support.hpp"

extern "C" {
std::int32_t vorrin_open(double length, std::uint32_t slice);
std::int32_t vorrin_use_password(const std::uint8_t* password, std::uint32_t length);
std::int32_t vorrin_walk(const std::uint8_t* chosen, std::uint32_t chosen_count, std::uint32_t last_wanted);
std::int32_t vorrin_name_fault(const char* name, std::uint32_t length);
}

namespace {

struct Host {
  std::span<const std::uint8_t> file;
  int found = 0, absent = 0, problems = 0;
  bool enciphered = false;
  std::uint32_t members = 0;   // reported in this walk
  bool in_file = false;        // a chosen file's contents are coming
  std::int64_t expected = 0;   // its size
  std::int64_t passed = 0;     // its bytes passed on so far
  std::uint32_t ended = 0;     // files whose end came
};
Host host;

} // namespace

extern "C" {

std::int32_t vorrin_host_read(double position, std::uint8_t* buffer, std::uint32_t count) {
  FUZZ_CHECK(position >= 0 && position <= static_cast<double>(host.file.size()));
  const auto at = static_cast<std::size_t>(position);
  const std::size_t n = std::min<std::size_t>(count, host.file.size() - at);
  if (n > 0) std::memcpy(buffer, host.file.data() + at, n);
  return static_cast<std::int32_t>(n);
}

void vorrin_host_found(double offset, double blocks_start, double content_end, std::int32_t, const char*,
                       std::uint32_t, const char*, std::uint32_t, std::int32_t enciphered, std::int32_t,
                       std::int32_t signature) {
  FUZZ_CHECK(offset >= 0 && offset < blocks_start && blocks_start < content_end);
  FUZZ_CHECK(content_end <= static_cast<double>(host.file.size()));
  FUZZ_CHECK(signature >= 0 && signature <= 2);
  FUZZ_CHECK((signature == 0) == (content_end == static_cast<double>(host.file.size())));
  host.enciphered = enciphered != 0;
  ++host.found;
}

void vorrin_host_absent(std::int32_t absence, std::int32_t, std::int32_t) {
  FUZZ_CHECK(absence >= 0 && absence <= 3);
  ++host.absent;
}

void vorrin_host_member(std::uint32_t index, std::int32_t folder, const char*, std::uint32_t, std::uint32_t,
                        std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t size) {
  FUZZ_CHECK(index == host.members);
  FUZZ_CHECK(!host.in_file);
  ++host.members;
  if (!folder) {
    host.in_file = true;
    host.expected = size > 0 ? size : 0;
    host.passed = 0;
  }
}

void vorrin_host_data(const std::uint8_t*, std::uint32_t count) {
  FUZZ_CHECK(host.in_file);
  host.passed += count;
  FUZZ_CHECK(host.passed <= host.expected);
}

void vorrin_host_end_file(std::uint32_t index) {
  FUZZ_CHECK(host.in_file && index + 1 == host.members);
  FUZZ_CHECK(host.passed == host.expected);
  host.in_file = false;
  ++host.ended;
}

void vorrin_host_progress(double done, double total, double) { FUZZ_CHECK(done >= 0 && done <= total); }

void vorrin_host_problem(std::int32_t kind, std::int32_t, double, std::int32_t, std::int32_t, const char*,
                         std::uint32_t, double, double) {
  FUZZ_CHECK(kind == 0 || kind == 1);
  ++host.problems;
}

} // extern "C"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorrin::fuzz;
  host = Host{};
  host.file = std::span(data, size);
  // Slices of 4 KiB: the fuzzer's small inputs still cross from one slice to the next.
  const std::int32_t opened = vorrin_open(static_cast<double>(size), 4096);
  FUZZ_CHECK(opened == 0 ? host.found == 1 && host.absent == 0 : opened == 1 && host.found == 0 && host.absent == 1);
  if (opened != 0) return 0;
  if (host.enciphered &&
      !vorrin_use_password(reinterpret_cast<const std::uint8_t*>(kSeedPassword.data()), static_cast<std::uint32_t>(kSeedPassword.size())))
    return 0;

  std::vector<std::uint8_t> chosen(4096, 1);
  const std::int32_t walked = vorrin_walk(chosen.data(), static_cast<std::uint32_t>(chosen.size()), 0xFFFFFFFF);
  FUZZ_CHECK(walked == 0 || walked == 1);
  FUZZ_CHECK(host.problems == (walked == 1 ? 1 : 0));
  if (walked == 0) FUZZ_CHECK(!host.in_file && host.members > 0);
  const std::uint32_t all = host.members;

  // The same file again, stopped after its first member.
  host.members = 0;
  host.in_file = false;
  host.problems = 0;
  const std::int32_t first = vorrin_walk(chosen.data(), 1, 0);
  if (walked == 0) FUZZ_CHECK(first == 2 && host.members == 1 && all >= 1);
  FUZZ_CHECK(vorrin_name_fault("a\\..\\b", 6) != 0 && vorrin_name_fault("a\\b", 3) == 0);
  return 0;
}
