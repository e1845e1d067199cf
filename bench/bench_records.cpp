// Reading and writing records as the game's files hold them: a session-like JSON record and an
// options file of n keys, parsed and written back. The time per key must not grow with n (the
// fitted complexity is reported as O(N)); a record that looked keys up by walking its entries
// took 12.8 s to start the game on a session of 80 000 keys.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/runtime.hpp"
#include "engine/value.hpp"
#include "frame/load_save.hpp"

namespace {

std::string json_record(int n) {
    std::string s = "{";
    for (int i = 0; i < n; ++i) s += "\"key_" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    s += "\"music\":true}";
    return s;
}

std::string options_text(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "entry_" + std::to_string(i) + "<=>" + std::to_string(i) + "~";
    // and one record of n / 2 fields, written as "outer:inner" entries
    for (int i = 0; i < n / 2; ++i) s += "rate:field_" + std::to_string(i) + "<=>true~";
    return s;
}

void BM_ParseJsonRecord(benchmark::State& state) {
    const std::string doc = json_record(int(state.range(0)));
    for (auto _ : state) {
        eng::Value v = eng::parse_json(doc);
        benchmark::DoNotOptimize(v);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseJsonRecord)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_WriteJsonRecord(benchmark::State& state) {
    const eng::Value v = eng::parse_json(json_record(int(state.range(0))));
    for (auto _ : state) {
        std::string out = eng::to_json(v);
        benchmark::DoNotOptimize(out);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteJsonRecord)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_SetAndGetKeys(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("key_" + std::to_string(i));
    for (auto _ : state) {
        eng::Value r;
        for (const auto& k : keys) r.set(k, true);
        for (const auto& k : keys) benchmark::DoNotOptimize(r.get(k));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SetAndGetKeys)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ReadOptionsText(benchmark::State& state) {
    eng::Runtime::reset();
    const std::string text = options_text(int(state.range(0)));
    for (auto _ : state) {
        eng::Value v = load_save::from_text(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadOptionsText)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_WriteOptionsText(benchmark::State& state) {
    eng::Runtime::reset();
    const eng::Value v = load_save::from_text(options_text(int(state.range(0))));
    for (auto _ : state) {
        std::string out = load_save::to_text(v);
        benchmark::DoNotOptimize(out);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteOptionsText)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
