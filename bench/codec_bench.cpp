// Compress and decode throughput on the files of the bench corpus, and the cost of the
// code trees' builds. The corpus is the folder given as the one argument after Google
// Benchmark's own flags, or else ../shared/bench-corpus beside the source tree:
//   codec_bench [--benchmark_filter=...] [CORPUS_DIR]
// Bytes per second count the member's plain bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/member_in_memory.hpp"
#include "container/member_format.hpp"
#include "decode/code_tree.hpp"
#include "decode/symbol_lookup.hpp"
#include "encode/lz77_parser.hpp"

namespace vorrin {
namespace {

constexpr std::size_t kSampleSize = 4u << 20;

std::vector<std::uint8_t> ReadPrefix(const std::filesystem::path& path, std::size_t size) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(size);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::filesystem::path& Corpus() {
  static std::filesystem::path corpus;
  return corpus;
}

std::filesystem::path SampleFile(const std::string& kind) {
  return Corpus() / (kind == "text" ? "changelogs.txt" : "cmake.elf");
}

// "text" and "binary": the first 4 MiB of a corpus file.
const std::vector<std::uint8_t>& Sample(const std::string& kind) {
  static std::map<std::string, std::vector<std::uint8_t>> samples;
  auto& bytes = samples[kind];
  if (bytes.empty()) bytes = ReadPrefix(SampleFile(kind), kSampleSize);
  return bytes;
}

void Compress(benchmark::State& state, const std::string& kind) {
  const auto& data = Sample(kind);
  const int level = static_cast<int>(state.range(0));
  std::size_t coded = 0;
  for (auto _ : state) {
    auto out = CompressMember(data, level);
    coded = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
  state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(data.size());
}

class NullSink final : public ByteSink {
public:
  void Write(const std::uint8_t* data, std::size_t count) override {
    benchmark::DoNotOptimize(data);
    benchmark::DoNotOptimize(count);
  }
};

// The expander's path: blocks checked, bits read, symbols decoded, chunks written. The
// blocks are made once, outside the timing.
void Decode(benchmark::State& state, const std::string& kind) {
  const auto& data = Sample(kind);
  const auto blocks = bench::ToBlocks(CompressMember(data, static_cast<int>(state.range(0))));
  for (auto _ : state) {
    NullSink sink;
    std::int64_t consumed = 0;
    if (!bench::DecodeFromBlocks(blocks, static_cast<std::int32_t>(data.size()), sink, consumed)) {
      state.SkipWithError("the member does not decode");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

// Both trees' work along the first 64 KiB of a sample, each byte counted as a literal:
// the counting, and a build (with the decoder's lookup table, or without) at every
// rebuild point, ranks carried from build to build as in a member. Items are builds.
void TreeBuilds(benchmark::State& state, const std::string& kind, bool with_lookup) {
  const auto& data = Sample(kind);
  const std::size_t symbols = std::min<std::size_t>(data.size(), 64u << 10);
  std::int64_t builds = 0;
  SymbolLookup lookup;
  for (auto _ : state) {
    CodeTree tree;
    builds = 0;
    for (std::size_t k = 0; k < symbols; ++k) {
      if (RebuildDue(static_cast<std::int32_t>(k))) {
        tree.BuildFast();
        if (with_lookup) lookup.Take(tree);
        ++builds;
      }
      tree.Count(data[k]);
    }
    benchmark::DoNotOptimize(tree.Children().data());
    benchmark::DoNotOptimize(&lookup);
  }
  state.SetItemsProcessed(state.iterations() * builds);
}

BENCHMARK_CAPTURE(TreeBuilds, fast_text, std::string("text"), false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TreeBuilds, fast_lookup_text, std::string("text"), true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TreeBuilds, fast_binary, std::string("binary"), false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TreeBuilds, fast_lookup_binary, std::string("binary"), true)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(Compress, text, std::string("text"))->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compress, binary, std::string("binary"))->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, text, std::string("text"))->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, binary, std::string("binary"))->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorrin

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // What Google Benchmark left: at most the corpus folder.
  if (argc > 2) {
    std::cerr << "usage: codec_bench [benchmark flags] [CORPUS_DIR]\n";
    return 2;
  }
  vorrin::Corpus() = argc == 2 ? std::filesystem::path(argv[1])
                               : std::filesystem::path(VORRIN_SOURCE_DIR).parent_path() / "shared" / "bench-corpus";
  for (const char* kind : {"text", "binary"}) {
    const auto file = vorrin::SampleFile(kind);
    if (!std::filesystem::is_regular_file(file)) {
      std::cerr << "codec_bench: no " << file.string() << "; name the corpus folder as the argument\n";
      return 2;
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
