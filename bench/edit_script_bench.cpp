// The line edit script on large, heavily edited inputs. Run with
// /usr/bin/time -v to see peak memory: the direction trace keeps one bit per
// diagonal and pass, so even an edit distance near the bound stays small.
//
//   build/release/bench/edit_script_bench
//   /usr/bin/time -v build/release/bench/edit_script_bench --benchmark_filter=Reversed
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "git/diff/edit_script.h"

namespace {

std::vector<std::string> numberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("line " + std::to_string(i));
    return lines;
}

// 10 000 lines against the same lines reversed: edit distance 19 998, just
// inside the bound, so every pass of the search runs.
void Reversed10000(benchmark::State& state) {
    const auto a = numberedLines(10000);
    const std::vector<std::string> b(a.rbegin(), a.rend());
    for (auto _ : state) {
        auto script = veltrin::editScript(a, b);
        benchmark::DoNotOptimize(script);
    }
}
BENCHMARK(Reversed10000)->Unit(benchmark::kMillisecond);

// Every tenth line of 10 000 changed: the common case of a scattered edit.
void ScatteredEdits10000(benchmark::State& state) {
    const auto a = numberedLines(10000);
    auto b = a;
    for (std::size_t i = 0; i < b.size(); i += 10)
        b[i] += " changed";
    for (auto _ : state) {
        auto script = veltrin::editScript(a, b);
        benchmark::DoNotOptimize(script);
    }
}
BENCHMARK(ScatteredEdits10000)->Unit(benchmark::kMillisecond);

}  // namespace
