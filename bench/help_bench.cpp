// SPDX-License-Identifier: MIT
// Speed of the help, the docs' check and the completion scripts for tables
// of 100 to 10,000 entries, each with its doc.  The table: every fifth
// entry a letter's (flag null, val a letter of the option string, for the
// first 52), the others names alone, a third of all taking an argument;
// the docs in the table's order but for a few letters named "-x".  Output
// goes to the null device.  OPTSCAN_BENCH_MAX_N caps the sizes, for a tree
// where a part is still slower than linear.

#include <optscan/getopt.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib> // getenv, strtol
#include <string>
#include <vector>

namespace {

struct tables {
    std::string optstring;
    std::vector<std::string> names, doc_names;
    std::vector<option> table;
    std::vector<optscan_doc> docs;

    explicit tables(size_t n)
    {
        const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        names.reserve(n);
        doc_names.reserve(n);
        for (size_t i = 0; i < n; ++i)
            names.push_back("option-" + std::to_string(i * 7919 % 100003));
        for (size_t i = 0; i < n; ++i) {
            const int has_arg = static_cast<int>(i % 3 == 0 ? i % 2 + 1 : 0);
            const size_t l = i / 5;
            const bool lettered = i % 5 == 0 && l < sizeof letters - 1;
            int val = 0;
            if (lettered) {
                val = letters[l];
                optstring += letters[l];
                optstring += has_arg == 0 ? "" : has_arg == 1 ? ":" : "::";
            }
            table.push_back({names[i].c_str(), has_arg, nullptr, val});
            doc_names.push_back(lettered && l % 2 == 0 ? std::string("-") + letters[l] : "--" + names[i]);
        }
        table.push_back({nullptr, 0, nullptr, 0});
        for (size_t i = 0; i < n; ++i)
            docs.push_back({doc_names[i].c_str(), table[i].has_arg != 0 ? "ARG" : nullptr, nullptr,
                            "what the option does, in a few words that wrap at the width"});
        docs.push_back({nullptr, nullptr, nullptr, nullptr});
    }
};

bool too_big(benchmark::State &state)
{
    const char *cap = std::getenv("OPTSCAN_BENCH_MAX_N");
    if (cap != nullptr && state.range(0) > std::strtol(cap, nullptr, 10)) {
        state.SkipWithError("above OPTSCAN_BENCH_MAX_N");
        return true;
    }
    return false;
}

void help(benchmark::State &state)
{
    if (too_big(state))
        return;
    const tables t(static_cast<size_t>(state.range(0)));
    FILE *out = std::fopen("/dev/null", "w");
    for (auto _ : state)
        benchmark::DoNotOptimize(optscan_help(out, t.optstring.c_str(), t.table.data(), t.docs.data(), 80));
    std::fclose(out);
}

void doc_check(benchmark::State &state)
{
    if (too_big(state))
        return;
    const tables t(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        const char *fault = optscan_doc_check(t.optstring.c_str(), t.table.data(), t.docs.data());
        if (fault != nullptr)
            state.SkipWithError(fault);
        benchmark::DoNotOptimize(fault);
    }
}

void completion(benchmark::State &state)
{
    if (too_big(state))
        return;
    const tables t(static_cast<size_t>(state.range(0)));
    FILE *out = std::fopen("/dev/null", "w");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            optscan_completion(out, "bash", "prog", t.optstring.c_str(), t.table.data(), t.docs.data()));
    std::fclose(out);
}

} // namespace

BENCHMARK(help)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(doc_check)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(completion)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
