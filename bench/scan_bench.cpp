// SPDX-License-Identifier: MIT
// $Id$
// Speed of the option scanner per element of the argument vector, set
// against the floor (reading the first two bytes of every element), and the
// allocations made during a scan.
//
// Only the scan is timed (manual time): every iteration first restores the
// vector from a pristine copy, since permute mode reorders it, and ends the
// previous scan, since the scanner starts over only for another vector or
// count.  The Time column is the scan alone; the CPU column also holds the
// restore.  Environment: OPTSCAN_BENCH_MAX_N caps every size (default
// 1000000), for cases that are still quadratic.

#include <optscan/getopt.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>   // log2, sqrt: the complexity fit of the summary
#include <cstdio>  // asprintf: an allocation inside the C library
#include <cstdlib> // getenv, unsetenv
#include <cstring> // memcpy, memmove, strlen
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Allocation counter.  operator new is replaced and the malloc family is
// interposed ahead of the C library's, so that allocations made inside the
// C library (fprintf, getenv) count as well as the scanner's own.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *p, std::size_t size);
void __libc_free(void *p);
}

namespace {
std::atomic<long> allocations{0};

void *counted(void *p)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return p;
}
} // namespace

extern "C" void *malloc(std::size_t size) noexcept { return counted(__libc_malloc(size)); }
extern "C" void *calloc(std::size_t count, std::size_t size) noexcept { return counted(__libc_calloc(count, size)); }
extern "C" void *realloc(void *p, std::size_t size) noexcept { return counted(__libc_realloc(p, size)); }
extern "C" void free(void *p) noexcept { __libc_free(p); }

void *operator new(std::size_t size)
{
    if (void *p = __libc_malloc(size != 0 ? size : 1))
        return counted(p);
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { __libc_free(p); }
void operator delete(void *p, std::size_t) noexcept { __libc_free(p); }

namespace {

using clock_type = std::chrono::steady_clock;

double seconds(clock_type::time_point from, clock_type::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A generated argument vector: "p", then each run's group of elements
// repeated.  The strings stand end to end in one block, as a program
// receives them, each element its own copy.
class arg_vector {
public:
    struct run {
        std::vector<const char *> group;
        int times;
    };
    using shape = std::vector<run>;

    explicit arg_vector(const shape &runs)
    {
        std::vector<std::size_t> starts;
        auto add = [&](const char *e) {
            starts.push_back(text_.size());
            text_.insert(text_.end(), e, e + std::strlen(e) + 1);
        };
        add("p");
        for (const run &r : runs)
            for (int i = 0; i < r.times; ++i)
                for (const char *e : r.group)
                    add(e);
        for (std::size_t s : starts)
            pristine_.push_back(text_.data() + s);
        pristine_.push_back(nullptr);
        work_ = pristine_;
    }

    int argc() const { return static_cast<int>(pristine_.size()) - 1; }
    char **argv() { return work_.data(); }
    const std::vector<char *> &pristine() const { return pristine_; }

    char **restore()
    {
        std::memcpy(work_.data(), pristine_.data(), pristine_.size() * sizeof(char *));
        return work_.data();
    }

private:
    std::vector<char> text_; // never grows once the pointers are taken
    std::vector<char *> pristine_, work_;
};

// Restoring keeps the vector's address and count, which would only go on
// with the scan that ended: a call on another vector ends it.
void end_scan()
{
    static char name[] = "p";
    static char *other[] = {name, nullptr};
    getopt(1, other, "");
}

// What a scan returned, summed: the check that it did the work timed.
struct tally {
    long letters;  // accepted letters
    long operands; // result 1, in-order mode
    long errors;   // result '?'
    int optind;
    bool operator==(const tally &t) const
    {
        return letters == t.letters && operands == t.operands && errors == t.errors && optind == t.optind;
    }
};

// The pointer moves that the vector states force in the alternating case.
// The k-th call meets an "x" at the scan position 1 + k; after it that "x"
// stands last, behind the ones set aside before, and every slot from 1 + k
// to the end holds another pointer than before.  One rotation of that tail
// per call writes exactly those slots: n - k pointers for n elements.
void rotate_tails(char **argv, int argc, int pairs)
{
    for (int k = 0; k < pairs; ++k) {
        char *kept = argv[1 + k];
        std::memmove(&argv[1 + k], &argv[2 + k], static_cast<std::size_t>(argc - 2 - k) * sizeof *argv);
        argv[argc - 1] = kept;
    }
}

// 32 long names in groups that share prefixes, so that matching one
// compares several bytes of its neighbours.  Every entry takes an optional
// argument: "--name" and "--name=value" are both accepted.
const char *const long_names[32] = {
    "color",   "color-scheme", "colour",    "columns", "config",    "config-file", "config-dir",  "context",
    "debug",   "debug-level",  "define",    "delete",  "dry-run",   "directory",   "diff",        "dump",
    "output",  "output-format", "out-dir",  "overwrite", "verbose", "verbosity",   "version",     "verify",
    "include", "include-dir",  "input",     "interactive", "limit", "line-length", "list",        "log-file",
};

const option *long_table()
{
    static option table[33];
    for (int i = 0; i < 32; ++i)
        table[i] = option{long_names[i], optional_argument, nullptr, 256 + i};
    table[32] = option{nullptr, 0, nullptr, 0};
    return table;
}

// n elements: the 32 names in table order, over and over, each written
// as prefix + name + suffix.
arg_vector::shape long_elements(int n, const char *suffix)
{
    static std::vector<std::string> texts[2];
    std::vector<std::string> &t = texts[suffix[0] != '\0'];
    if (t.empty())
        for (const char *name : long_names)
            t.push_back(std::string("--") + name + suffix);
    arg_vector::run all{{}, n / 32}, rest{{}, 1};
    for (std::size_t i = 0; i < t.size(); ++i) {
        all.group.push_back(t[i].c_str());
        if (static_cast<int>(i) < n % 32)
            rest.group.push_back(t[i].c_str());
    }
    return {all, rest};
}

struct scan_case {
    const char *name;
    const char *vector; // for the summary
    const char *optstring;
    arg_vector::shape (*shape)(int n);
    tally (*expected)(int n);
    // A memmove bound, timed on the same vector after each scan.  A case
    // that has one is quadratic by nature and runs to 2^15 elements only.
    void (*bound)(char **argv, int argc) = nullptr;
    // A long-option table: the scan is getopt_long's.
    const option *(*longopts)() = nullptr;
};

const scan_case cases[] = {
    {"letters", "\"-i\" x N", "ifro:a", [](int n) { return arg_vector::shape{{{"-i"}, n}}; },
     [](int n) { return tally{n, 0, 0, n + 1}; }},
    {"clusters", "\"-ifr\" x N", "ifro:a", [](int n) { return arg_vector::shape{{{"-ifr"}, n}}; },
     [](int n) { return tally{3L * n, 0, 0, n + 1}; }},
    {"attached", "\"-ofile\" x N", "ifro:a", [](int n) { return arg_vector::shape{{{"-ofile"}, n}}; },
     [](int n) { return tally{n, 0, 0, n + 1}; }},
    {"in_order_operands", "\"file\" x N, in-order", "-ifro:a",
     [](int n) { return arg_vector::shape{{{"file"}, n}}; }, [](int n) { return tally{0, n, 0, n + 1}; }},
    {"permute_operands_then_option", "\"file\" x N, \"-i\"", "ifro:a",
     [](int n) { return arg_vector::shape{{{"file"}, n}, {{"-i"}, 1}}; }, [](int) { return tally{1, 0, 0, 2}; }},
    {"permute_dashdash_operands", "\"--\", \"file\" x N", "ifro:a",
     [](int n) { return arg_vector::shape{{{"--"}, 1}, {{"file"}, n}}; }, [](int) { return tally{0, 0, 0, 2}; }},
    {"permute_lookahead", "\"-o\" x N/2, \"file\" x N/2", "ifro:a",
     [](int n) { return arg_vector::shape{{{"-o"}, n / 2}, {{"file"}, n / 2}}; },
     [](int n) { return tally{n / 2, 0, 0, n + 1}; }},
    {"permute_alternating", "(\"x\", \"-a\") x N/2", "ifro:a",
     [](int n) { return arg_vector::shape{{{"x", "-a"}, n / 2}}; },
     [](int n) { return tally{n / 2, 0, 0, n / 2 + 1}; },
     [](char **argv, int argc) { rotate_tails(argv, argc, (argc - 1) / 2); }},
    {"long_names", "\"--name\" x N, 32 names", "ifro:a", [](int n) { return long_elements(n, ""); },
     [](int n) { return tally{n, 0, 0, n + 1}; }, nullptr, long_table},
    {"long_values", "\"--name=value\" x N, 32 names", "ifro:a", [](int n) { return long_elements(n, "=value"); },
     [](int n) { return tally{n, 0, 0, n + 1}; }, nullptr, long_table},
};

void per_element(benchmark::State &state, int elements)
{
    state.counters["per_element"] = benchmark::Counter(
        elements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void scan_bench(benchmark::State &state, const scan_case &c)
{
    const int n = static_cast<int>(state.range(0));
    arg_vector v(c.shape(n));
    const tally want = c.expected(n);
    const option *const table = c.longopts != nullptr ? c.longopts() : nullptr;
    long allocated = 0;
    double scanning = 0, bound = 0;
    std::vector<char *> scanned;
    for (auto _ : state) {
        char **argv = v.restore();
        end_scan();
        tally got{0, 0, 0, 0};
        auto count = [&got](int r) {
            if (r == 1)
                ++got.operands;
            else if (r == '?')
                ++got.errors;
            else
                ++got.letters;
        };
        const long before = allocations.load(std::memory_order_relaxed);
        const auto t0 = clock_type::now();
        if (table == nullptr)
            for (int r; (r = getopt(v.argc(), argv, c.optstring)) != -1;)
                count(r);
        else
            for (int r; (r = getopt_long(v.argc(), argv, c.optstring, table, nullptr)) != -1;)
                count(r);
        const auto t1 = clock_type::now();
        allocated += allocations.load(std::memory_order_relaxed) - before;
        scanning += seconds(t0, t1);
        state.SetIterationTime(seconds(t0, t1));
        got.optind = optind;
        if (!(got == want)) {
            const std::string what = "unexpected scan: " + std::to_string(got.letters) + " letters, " +
                                     std::to_string(got.operands) + " operands, " + std::to_string(got.errors) +
                                     " errors, optind " + std::to_string(got.optind);
            state.SkipWithError(what.c_str());
            break;
        }
        // Timed right after the scan, on the same array, so that the ratio
        // does not drift with the machine's load between benchmarks.
        if (c.bound != nullptr) {
            scanned.assign(argv, argv + v.argc() + 1);
            v.restore();
            const auto b0 = clock_type::now();
            c.bound(argv, v.argc());
            benchmark::ClobberMemory();
            bound += seconds(b0, clock_type::now());
            if (!std::equal(scanned.begin(), scanned.end(), argv)) {
                state.SkipWithError("the memmove bound does not give the scanner's final vector");
                break;
            }
        }
    }
    if (c.bound != nullptr && bound > 0)
        state.counters["x_memmove"] = scanning / bound;
    per_element(state, v.argc() - 1);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
    state.SetComplexityN(n);
}

// The least a scan must do: reach every element and read its first two
// bytes.
void floor_bench(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    arg_vector v({{{"-i"}, n}});
    for (auto _ : state) {
        char **argv = v.restore();
        const auto t0 = clock_type::now();
        unsigned sum = 0;
        for (char **e = argv + 1; *e != nullptr; ++e)
            sum += static_cast<unsigned char>((*e)[0]) + static_cast<unsigned char>((*e)[1]);
        benchmark::DoNotOptimize(sum);
        const auto t1 = clock_type::now();
        state.SetIterationTime(seconds(t0, t1));
    }
    per_element(state, n);
    state.SetComplexityN(n);
}

void memmove_bench(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const int pairs = n / 2;
    arg_vector v({{{"x", "-a"}, pairs}});

    for (auto _ : state) {
        char **argv = v.restore();
        const auto t0 = clock_type::now();
        rotate_tails(argv, v.argc(), pairs);
        benchmark::ClobberMemory();
        const auto t1 = clock_type::now();
        state.SetIterationTime(seconds(t0, t1));
    }
    const double moves = static_cast<double>(pairs) * n - static_cast<double>(pairs) * (pairs - 1) / 2;
    state.counters["moves"] = moves;
    per_element(state, n);
    state.SetComplexityN(n);
}

// The console output, and after it a table of the largest size of each
// case, ready to paste.
class summary_reporter : public benchmark::ConsoleReporter {
public:
    summary_reporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            family(r.run_name.function_name).push_back(r);
        }
    }

    void print(std::ostream &out)
    {
        if (families_.empty())
            return;
        const std::vector<Run> *floor = find("floor");
        const std::vector<Run> *letters = find("letters");
        out << "\n| Case | Vector | Option string | N | ns per element | x floor | x letters | fit | allocations per scan | x memmove bound |\n"
            << "|---|---|---|---:|---:|---:|---:|---|---:|---:|\n";
        for (const auto &[name, runs] : families_) {
            const Run &last = *std::max_element(runs.begin(), runs.end(), [](const Run &a, const Run &b) {
                return a.complexity_n < b.complexity_n;
            });
            const double ns = ns_per_element(last);
            const scan_case *c = case_of(name);
            out << "| " << name << " | " << (c != nullptr ? c->vector : name == "floor" ? "\"-i\" x N" : "rotations, alternating case")
                << " | " << (c != nullptr ? std::string("\"") + c->optstring + "\"" : "-") << " | " << last.complexity_n
                << " | " << fixed(ns) << " | ";
            const Run *f = floor != nullptr ? at(*floor, last.complexity_n) : nullptr;
            out << (f != nullptr ? fixed(ns / ns_per_element(*f)) : "-") << " | ";
            const Run *l = letters != nullptr && c != nullptr ? at(*letters, last.complexity_n) : nullptr;
            out << (l != nullptr ? fixed(ns / ns_per_element(*l)) : "-") << " | " << fit(runs) << " | ";
            const auto a = last.counters.find("allocs");
            out << (a != last.counters.end() ? fixed(a->second.value) : "-") << " | ";
            const auto b = last.counters.find("x_memmove");
            out << (b != last.counters.end() ? fixed(b->second.value) : "-") << " |\n";
        }
        for (const auto &[name, runs] : families_) {
            if (runs.front().counters.count("x_memmove") == 0)
                continue;
            out << "\n" << name << ", scan / memmove bound by N:";
            for (const Run &r : runs)
                out << "  " << r.complexity_n << ": " << fixed(r.counters.at("x_memmove").value);
            out << "\n";
        }
    }

private:
    std::vector<std::pair<std::string, std::vector<Run>>> families_; // in the order run

    std::vector<Run> &family(const std::string &name)
    {
        for (auto &f : families_)
            if (f.first == name)
                return f.second;
        families_.emplace_back(name, std::vector<Run>{});
        return families_.back().second;
    }
    const std::vector<Run> *find(const std::string &name) const
    {
        for (const auto &f : families_)
            if (f.first == name)
                return &f.second;
        return nullptr;
    }
    static const Run *at(const std::vector<Run> &runs, int64_t n)
    {
        for (const Run &r : runs)
            if (r.complexity_n == n)
                return &r;
        return nullptr;
    }
    static const scan_case *case_of(const std::string &name)
    {
        for (const scan_case &c : cases)
            if (name == c.name)
                return &c;
        return nullptr;
    }
    static double ns_per_element(const Run &r) { return r.counters.at("per_element").value * 1e9; }
    static std::string fixed(double v)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, v == std::floor(v) || v >= 100 ? "%.0f" : v < 10 ? "%.2f" : "%.1f", v);
        return buf;
    }

    // The curve that Complexity() would pick, fitted here on the Time
    // column (the library picks it from the CPU column, which also holds the
    // restore) and by relative error: with absolute errors the largest N
    // decides alone, and a cache effect there passes for a log factor.
    static std::string fit(const std::vector<Run> &runs)
    {
        struct curve {
            const char *name;
            double (*f)(double);
        };
        static const curve curves[] = {
            {"O(1)", [](double) { return 1.0; }},
            {"O(lgN)", [](double n) { return std::log2(n); }},
            {"O(N)", [](double n) { return n; }},
            {"O(NlgN)", [](double n) { return n * std::log2(n); }},
            {"O(N^2)", [](double n) { return n * n; }},
            {"O(N^3)", [](double n) { return n * n * n; }},
        };
        if (runs.size() < 3)
            return "-";
        const char *best = "-";
        double best_rms = 0;
        for (const curve &c : curves) {
            // Least squares of (t - coef * f) / t over the runs.
            double q = 0, qq = 0;
            for (const Run &r : runs) {
                const double ratio = c.f(static_cast<double>(r.complexity_n)) / r.GetAdjustedRealTime();
                q += ratio;
                qq += ratio * ratio;
            }
            const double coef = q / qq;
            double err = 0;
            for (const Run &r : runs) {
                const double d = 1 - coef * c.f(static_cast<double>(r.complexity_n)) / r.GetAdjustedRealTime();
                err += d * d;
            }
            const double rms = std::sqrt(err / static_cast<double>(runs.size()));
            if (best[0] == '-' || rms < best_rms) {
                best = c.name;
                best_rms = rms;
            }
        }
        return best;
    }
};

// The counter must see allocations made here and inside the C library.
bool counter_is_live()
{
    const long before = allocations.load();
    void *p = ::operator new(16);
    char *q = nullptr;
    const bool printed = asprintf(&q, "%d", 42) > 0;
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(q);
    ::operator delete(p);
    free(q);
    return printed && allocations.load() - before >= 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (!counter_is_live()) {
        std::cerr << "scan_bench: the allocation counter misses allocations\n";
        return 1;
    }
    unsetenv("POSIXLY_CORRECT"); // the permute cases need permute mode
    opterr = 0;                  // no vector holds an error; say nothing if one does

    long max_n = 1000000;
    if (const char *cap = std::getenv("OPTSCAN_BENCH_MAX_N"))
        max_n = std::atol(cap);
    std::vector<long> sizes, alternating_sizes;
    for (long n : {1000L, 3000L, 10000L, 30000L, 100000L, 300000L, 1000000L})
        if (n <= max_n)
            sizes.push_back(n);
    for (long n = 1L << 10; n <= (1L << 15) && n <= max_n; n *= 2)
        alternating_sizes.push_back(n);

    auto with = [](benchmark::internal::Benchmark *b, const std::vector<long> &ns) {
        for (long n : ns)
            b->Arg(n);
        b->UseManualTime()->Complexity()->Unit(benchmark::kMicrosecond);
    };
    for (const scan_case &c : cases)
        with(benchmark::RegisterBenchmark(c.name, [&c](benchmark::State &s) { scan_bench(s, c); }),
             c.bound != nullptr ? alternating_sizes : sizes);
    with(benchmark::RegisterBenchmark("memmove_bound", memmove_bench), alternating_sizes);
    with(benchmark::RegisterBenchmark("floor", floor_bench), sizes);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    summary_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print(std::cout);
    benchmark::Shutdown();
    return 0;
}
