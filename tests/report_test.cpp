// SPDX-License-Identifier: MIT
// The report of a problem: each kind through each interface (the standard
// names, a state, a wide state, the C++ scanner), its fields, the index
// where a permutation left the element, the line optscan_message writes
// against the one on standard error, the ambiguous walk, and one report a
// thread.
#include "scan_util.h"

#include <atomic>
#include <cwchar>

namespace {

// The rows name entries by their place in this table, so its order is part of the expected
// results: entry, suggestion and candidates are all indices into it. A new entry goes at the end,
// before the empty one that closes the table, and its name must not change what the abbreviations
// in the tests match. "co" and "col" each begin entries 0, 1 and 5.
const option table[] = {
    {"color", required_argument, nullptr, 'c'},   // 0
    {"columns", required_argument, nullptr, 'C'}, // 1
    {"fmt", required_argument, nullptr, 'F'},     // 2
    {"output", required_argument, nullptr, 'o'},  // 3
    {"verbose", no_argument, nullptr, 'v'},       // 4
    {"colour", required_argument, nullptr, 'c'},  // 5: as color
    {nullptr, 0, nullptr, 0},
};

// The values index via_names, so both lists keep the same order.
enum via { names, state, wide, object, wide_object };
const char *const via_names[] = {"standard names", "state", "wide state", "C++ scanner", "C++ wide scanner"};

// calls: G getopt, L getopt_long, O getopt_long_only; the fields of the
// first '?' call's report; its line; the entries optscan_ambiguous walks.
struct row {
    char calls;
    const char *optstring;
    std::vector<const char *> elements;
    // index is the element's place in argv after any permutation, not where the test wrote it: in
    // "x -v y -o" the "-o" is written fourth and expected at 2, right behind "-v".
    int kind, index;
    // Offsets into the element: [start, end) is the letter or name as typed, without dashes, and
    // value is where the text after '=' begins, 0 for none. "--zap=1" gives 2, 5 and 6. "-verb="
    // gives 1, 5 and 6, so an empty value still has an offset, equal to the element's length.
    std::size_t start, end, value;
    // letter is 0 where the problem is with a name; entry and suggestion are -1 where there is
    // none.
    int dashes, letter, entry, suggestion;
    const char *line;
    // Table indices with one blank between them, the form in which through() writes its walk;
    // empty for a problem other than an ambiguous name.
    const char *candidates;
};
// Each row is chosen for its first '?'; calls before that may return good options, as the two v's
// of "-vvq" do. The same "-fmt" stands under G, L and O because the outcome depends on the call:
// no suggestion without a table, a suggestion of "--fmt" with one, and a name lacking its argument
// where one dash may begin a name. For "--out" the offsets cover the five characters typed, while
// the line gives the full name.
const row rows[] = {
    {'G', "vo:", {"-x"}, OPTSCAN_UNKNOWN_LETTER, 1, 1, 2, 0, 1, 'x', -1, -1, "p: invalid option -- x\n", ""},
    {'G', "vo:", {"-vvq", "a"}, OPTSCAN_UNKNOWN_LETTER, 1, 3, 4, 0, 1, 'q', -1, -1, "p: invalid option -- q\n", ""},
    {'G', "vo:", {"-vo"}, OPTSCAN_LETTER_NEEDS_ARGUMENT, 1, 2, 3, 0, 1, 'o', -1, -1,
     "p: option requires an argument -- o\n", ""},
    // Permute mode moved "a" and "b" behind the element before it was read.
    {'G', "vo:", {"-v", "a", "b", "-x"}, OPTSCAN_UNKNOWN_LETTER, 2, 1, 2, 0, 1, 'x', -1, -1,
     "p: invalid option -- x\n", ""},
    {'L', "vo:", {"x", "-v", "y", "-o"}, OPTSCAN_LETTER_NEEDS_ARGUMENT, 2, 1, 2, 0, 1, 'o', -1, -1,
     "p: option requires an argument -- o\n", ""},
    {'G', "vo:", {"-fmt"}, OPTSCAN_UNKNOWN_LETTER, 1, 1, 2, 0, 1, 'f', -1, -1, "p: invalid option -- f\n", ""},
    {'L', "vo:", {"-fmt"}, OPTSCAN_UNKNOWN_LETTER, 1, 1, 2, 0, 1, 'f', -1, 2,
     "p: invalid option -- f; did you mean '--fmt'?\n", ""},
    {'L', "vo:", {"-fmt=x"}, OPTSCAN_UNKNOWN_LETTER, 1, 1, 2, 0, 1, 'f', -1, 2,
     "p: invalid option -- f; did you mean '--fmt'?\n", ""},
    {'L', "vo:", {"-vfmt"}, OPTSCAN_UNKNOWN_LETTER, 1, 2, 3, 0, 1, 'f', -1, -1, "p: invalid option -- f\n", ""},
    {'L', "vo:", {"-fm"}, OPTSCAN_UNKNOWN_LETTER, 1, 1, 2, 0, 1, 'f', -1, -1, "p: invalid option -- f\n", ""},
    {'O', "vo:", {"-fmt"}, OPTSCAN_NAME_NEEDS_ARGUMENT, 1, 1, 4, 0, 1, 0, 2, -1,
     "p: option '-fmt' requires an argument\n", ""},
    {'L', "vo:", {"--verbsoe"}, OPTSCAN_UNKNOWN_NAME, 1, 2, 9, 0, 2, 0, -1, 4,
     "p: unknown option '--verbsoe'; did you mean '--verbose'?\n", ""},
    {'L', "vo:", {"--colr"}, OPTSCAN_UNKNOWN_NAME, 1, 2, 6, 0, 2, 0, -1, -1, "p: unknown option '--colr'\n", ""},
    {'L', "vo:", {"a", "--zap=1"}, OPTSCAN_UNKNOWN_NAME, 1, 2, 5, 6, 2, 0, -1, -1, "p: unknown option '--zap'\n", ""},
    {'O', "vo:", {"-zap"}, OPTSCAN_UNKNOWN_NAME, 1, 1, 4, 0, 1, 0, -1, -1, "p: unknown option '-zap'\n", ""},
    {'L', "vo:", {"--co=1"}, OPTSCAN_AMBIGUOUS_NAME, 1, 2, 4, 5, 2, 0, -1, -1,
     "p: ambiguous option '--co' (--color, --columns, --colour)\n", "0 1 5"},
    {'O', "vo:", {"-co"}, OPTSCAN_AMBIGUOUS_NAME, 1, 1, 3, 0, 1, 0, -1, -1,
     "p: ambiguous option '-co' (-color, -columns, -colour)\n", "0 1 5"},
    {'L', "vo:", {"--output"}, OPTSCAN_NAME_NEEDS_ARGUMENT, 1, 2, 8, 0, 2, 0, 3, -1,
     "p: option '--output' requires an argument\n", ""},
    {'L', "vo:", {"x", "y", "--out"}, OPTSCAN_NAME_NEEDS_ARGUMENT, 1, 2, 5, 0, 2, 0, 3, -1,
     "p: option '--output' requires an argument\n", ""},
    {'L', "vo:", {"--verbose=yes"}, OPTSCAN_NAME_TAKES_NO_ARGUMENT, 1, 2, 9, 10, 2, 0, 4, -1,
     "p: option '--verbose' takes no argument\n", ""},
    {'O', "vo:", {"-verb="}, OPTSCAN_NAME_TAKES_NO_ARGUMENT, 1, 1, 5, 6, 1, 0, 4, -1,
     "p: option '-verbose' takes no argument\n", ""},
};

// Casts one character at a time, so it gives back only ASCII faithfully, which is all the rows
// hold. A null pointer becomes an empty string.
std::string narrow(const wchar_t *s)
{
    std::string n;
    while (s != nullptr && *s != L'\0')
        n += static_cast<char>(*s++);
    return n;
}

// The report's fields, its element as written and its line, as one text,
// so that a row's failure shows them all.
std::string fields(const optscan_report &r, const std::string &walk, const std::string &line)
{
    return "kind " + std::to_string(r.kind) + " index " + std::to_string(r.index) + " [" +
           std::to_string(r.start) + "," + std::to_string(r.end) + ") value " + std::to_string(r.value) + " dashes " +
           std::to_string(r.dashes) + " letter " + std::to_string(r.letter) + " entry " + std::to_string(r.entry) +
           " suggestion " + std::to_string(r.suggestion) + " walk [" + walk + "] line " + line;
}

std::string expected(const row &w)
{
    // Only the fields that fields() prints are filled in; the element's text has no expected value
    // here, since through() checks it against argv.
    optscan_report r{};
    r.kind = w.kind, r.index = w.index, r.start = w.start, r.end = w.end, r.value = w.value;
    r.dashes = w.dashes, r.letter = w.letter, r.entry = w.entry, r.suggestion = w.suggestion;
    return fields(r, w.candidates, w.line);
}

// What one run of a row through one interface found: the report's fields
// (the walk given as the row lists it), with the message checked against
// standard error on the way.
struct finding {
    std::string got, err, message, element_at_index;
    // Stays true when through() returns early for want of a '?'; got tells of that failure.
    bool unchanged_after = true;
};

// Scans up to the first '?', takes a copy of the report, checks it from several sides and then
// scans on to the end. A check that fails adds a note to got or message, so the caller's plain
// comparison with the row fails and shows the reason.
finding through(const row &w, via how, bool opterr)
{
    finding out;
    char **argv = make_argv(w.elements);
    const int argc = static_cast<int>(w.elements.size()) + 1;
    // Without a table the two C++ scanners, which have a single next() for every kind of call,
    // know only letters, as getopt does.
    const option *t = w.calls == 'G' ? nullptr : table;
    // Fetched once, before the scan, and read after it: the test counts on the calls below to put
    // their report where this points.
    const optscan_report *last = optscan_lastreport();
    optscan_report seen{};
    std::vector<std::wstring> wide_texts;
    std::vector<wchar_t *> wargv;
    for (int i = 0; i < argc; ++i)
        wide_texts.push_back(std::wstring(argv[i], argv[i] + std::strlen(argv[i])));
    // A loop of its own, after wide_texts is complete: growing that vector moves its strings, and
    // a pointer taken earlier to a short one, held inside the string object, would dangle.
    for (auto &s : wide_texts)
        wargv.push_back(s.data());
    wargv.push_back(nullptr);
    std::vector<optscan_woption> wtable;
    // The entry is pushed before its name is tested, so the copy also gets the closing empty
    // entry. The order is kept, and the same indices hold for both tables.
    for (const option *o = table;; ++o) {
        wtable.push_back({wide_mirror::widen(o->name), o->has_arg, o->flag, o->val});
        if (o->name == nullptr)
            break;
    }
    const optscan_woption *wt = w.calls == 'G' ? nullptr : wtable.data();
    const wchar_t *wopts = wide_mirror::widen(w.optstring);
    optscan_state st = OPTSCAN_STATE_INIT;
    optscan_wstate wst = OPTSCAN_WSTATE_INIT;
    st.opterr = wst.opterr = opterr;
    // Both scanners are built on every run, but only the one that how selects is advanced.
    optscan::scanner s(argc, argv, w.optstring, t, w.calls == 'O' ? optscan::single_dash::yes : optscan::single_dash::no);
    optscan::wscanner ws(argc, wargv.data(), wopts, wt,
                         w.calls == 'O' ? optscan::single_dash::yes : optscan::single_dash::no);
    s.diagnostics(opterr);
    ws.diagnostics(opterr);
    auto call = [&]() {
        switch (how) {
        // The parameter hides the global of the same name, hence the qualifier.
        case names:
            ::opterr = opterr;
            return w.calls == 'G'   ? getopt(argc, argv, w.optstring)
                   : w.calls == 'L' ? getopt_long(argc, argv, w.optstring, t, nullptr)
                                    : getopt_long_only(argc, argv, w.optstring, t, nullptr);
        case state:
            return w.calls == 'G'   ? optscan_getopt(&st, argc, argv, w.optstring)
                   : w.calls == 'L' ? optscan_getopt_long(&st, argc, argv, w.optstring, t, nullptr)
                                    : optscan_getopt_long_only(&st, argc, argv, w.optstring, t, nullptr);
        case wide:
            return w.calls == 'G'   ? optscan_wgetopt(&wst, argc, wargv.data(), wopts)
                   : w.calls == 'L' ? optscan_wgetopt_long(&wst, argc, wargv.data(), wopts, wt, nullptr)
                                    : optscan_wgetopt_long_only(&wst, argc, wargv.data(), wopts, wt, nullptr);
        case object:
            return s.next();
        case wide_object:
            return ws.next();
        }
        return -1;
    };
    const bool is_wide = how == wide || how == wide_object;
    int result = 0;
    // Each call replaces err, so in the end it holds what the call that returned '?' wrote, and
    // nothing from the calls before. The limit of 20 stops a scan that reaches neither '?' nor -1.
    for (int n = 0; n < 20 && result != '?' && result != -1; ++n)
        out.err = stderr_of([&] { result = call(); });
    if (result != '?') {
        out.got = "no '?' before the end";
        return out;
    }
    // A copy, because the calls further down may write to the report that last points to.
    seen = *last;
    std::string element, message;
    if (is_wide) {
        element = narrow(seen.welement);
        // Looked up now, while argv is in the order the report describes; a later call may permute
        // it again.
        out.element_at_index = narrow(wargv[static_cast<std::size_t>(seen.index)]);
        wchar_t buf[200];
        const std::size_t n = optscan_wmessage(buf, 200, last);
        message = narrow(buf);
        // The returned length must agree with the text in the buffer, which also shows up a line
        // cut short at 200.
        if (n != message.size())
            message += " (length " + std::to_string(n) + ")";
        // A report from a wide scan must have no narrow side: no narrow line and a null element.
        // The other branch asks the reverse.
        if (optscan_message(nullptr, 0, last) != 0 || seen.element != nullptr)
            message += " (the narrow fields set)";
    } else {
        element = seen.element != nullptr ? seen.element : "(null)";
        out.element_at_index = argv[seen.index];
        char buf[200];
        const std::size_t n = optscan_message(buf, 200, last);
        message = buf;
        if (n != message.size())
            message += " (length " + std::to_string(n) + ")";
        if (optscan_wmessage(nullptr, 0, last) != 0 || seen.welement != nullptr)
            message += " (the wide fields set)";
    }
    out.message = message;
    std::string walk;
    // Each index found is the place to search on from, beginning with -1 and ending at a negative
    // result; for "--co" this collects "0 1 5".
    for (int i = optscan_ambiguous(last, -1); i >= 0; i = optscan_ambiguous(last, i))
        walk += (walk.empty() ? "" : " ") + std::to_string(i);
    out.got = fields(seen, walk, message);
    if (element != out.element_at_index)
        out.got += " element " + element + " is not argv[index] " + out.element_at_index;
    // The objects keep a copy of their own, in their own types.
    if (how == object || how == wide_object) {
        const optscan_report &own = how == object ? s.report().c_report() : ws.report().c_report();
        // Compares bytes, so the pointers in the two reports must be equal too, not just the text
        // they lead to.
        if (std::memcmp(&own, &seen, sizeof seen) != 0)
            out.got += " (the object's report differs)";
        if (how == object) {
            const optscan::report &r = s.report();
            const std::string written(r.written());
            // The views are checked against the offsets: for "--zap=1" written() is "zap" and
            // value() is "1". An index of -1 must come back as a null entry, and a value offset of
            // 0 as empty text.
            if (written != element.substr(seen.start, seen.end - seen.start) ||
                r.entry() != (seen.entry >= 0 ? t + seen.entry : nullptr) ||
                r.suggestion() != (seen.suggestion >= 0 ? t + seen.suggestion : nullptr) ||
                std::string(r.value()) != (seen.value != 0 ? element.substr(seen.value) : ""))
                out.got += " (the object's views differ)";
        }
    }
    // Calls that find no problem leave the report as it was.
    while (result != -1)
        result = call();
    out.unchanged_after = std::memcmp(last, &seen, sizeof seen) == 0;
    return out;
}

TEST(Report, EachKindThroughEachInterface)
{
    for (const row &w : rows)
        for (via how : {names, state, wide, object, wide_object})
            for (bool opterr : {true, false}) {
                std::string trace = std::string(1, w.calls) + " \"" + w.optstring + "\"";
                for (const char *e : w.elements)
                    trace += std::string(" \"") + e + "\"";
                SCOPED_TRACE(trace + " through the " + via_names[how] + (opterr ? ", opterr 1" : ", opterr 0"));
                const finding r = through(w, how, opterr);
                EXPECT_EQ(r.got, expected(w));
                EXPECT_TRUE(r.unchanged_after) << "a later call changed the report";
                // The buffer holds exactly what the scan writes to standard
                // error (ASCII here, in any locale's encoding).
                EXPECT_EQ(r.err, opterr ? std::string(w.line) : "");
                // Expected with opterr 0 as well: a program that silences the scan can still get
                // the line.
                EXPECT_EQ(r.message, w.line);
            }
}

// optscan_message as snprintf: the whole length, at most size bytes with
// the NUL, and nothing written for a size of 0.
TEST(Report, MessageTruncatesAsSnprintf)
{
    char **argv = make_argv({"--verbsoe"});
    opterr = 0;
    // ASSERT, as everything below reads the report this call leaves.
    ASSERT_EQ(getopt_long(2, argv, "", table, nullptr), '?');
    const std::string line = "p: unknown option '--verbsoe'; did you mean '--verbose'?\n";
    const optscan_report *r = optscan_lastreport();
    EXPECT_EQ(optscan_message(nullptr, 0, r), line.size());
    struct {
        std::size_t size;
        const char *text;
    } cases[] = {{1, ""}, {2, "p"}, {9, "p: unkno"}, {line.size(), nullptr}, {line.size() + 1, nullptr}, {100, nullptr}};
    for (const auto &c : cases) {
        char buf[128];
        std::memset(buf, '#', sizeof buf);
        SCOPED_TRACE("size " + std::to_string(c.size));
        EXPECT_EQ(optscan_message(buf, c.size, r), line.size());
        const std::string want = c.text != nullptr ? c.text : line.substr(0, std::min(c.size - 1, line.size()));
        EXPECT_EQ(std::string(buf), want);
        // The fill of '#' shows a write beyond the limit; the largest size, 100, keeps this index
        // inside the buffer.
        EXPECT_EQ(buf[c.size], '#') << "wrote past size";
    }
    wchar_t wbuf[4] = {L'#', L'#', L'#', L'#'};
    EXPECT_EQ(optscan_wmessage(wbuf, 4, r), 0u) << "a narrow report has no wide line";
    EXPECT_EQ(wbuf[0], L'\0');
    EXPECT_EQ(optscan_message(nullptr, 0, nullptr), 0u);
    EXPECT_EQ(optscan_ambiguous(nullptr, -1), -1);
    EXPECT_EQ(optscan_ambiguous(r, -1), -1) << "an unknown name has no candidates";
}

// The walk takes any entry to start after, and ends at the table's end.
TEST(Report, AmbiguousWalkFromAnyEntry)
{
    char **argv = make_argv({"--col"});
    opterr = 0;
    ASSERT_EQ(getopt_long(2, argv, "", table, nullptr), '?');
    const optscan_report *r = optscan_lastreport();
    ASSERT_EQ(r->kind, OPTSCAN_AMBIGUOUS_NAME);
    // Pairs of the entry to start after and the one expected next. The start need not be a
    // candidate (2 leads to 5), may be any negative number, and may be the closing entry, 6, or
    // far beyond it.
    const int want[][2] = {{-5, 0}, {-1, 0}, {0, 1}, {1, 5}, {2, 5}, {5, -1}, {6, -1}, {1000, -1}};
    for (const auto &w : want)
        EXPECT_EQ(optscan_ambiguous(r, w[0]), w[1]) << "after " << w[0];
}

// Two threads fail at once, each with a problem of its own, many times
// over: each reads its own report, never the other's.
TEST(Report, OneForEachThread)
{
    if (const char *why = platform::no_threads())
        GTEST_SKIP() << why;
    std::atomic<int> ready{0};
    // One slot for each thread, written by that thread alone, so no lock is needed; the slots are
    // compared after the threads' work.
    std::vector<std::string> faults(2);
    std::vector<std::vector<const char *>> elements = {{"-x", "a"}, {"b", "--verbose=1"}};
    std::vector<char **> argvs = {make_argv(elements[0]), make_argv(elements[1])};
    platform::on_threads(2, [&](int i) {
        for (int round = 0; round < 2000; ++round) {
            optscan_state st = OPTSCAN_STATE_INIT;
            st.opterr = 0;
            ++ready;
            // Each thread adds one a round, so the count reaches 2, 4, 6 and so on only when both
            // have arrived. A fault therefore must not end the loop early: the other thread would
            // wait here forever.
            while (ready.load() < 2 * (round + 1))
                ; // both threads fail together
            const int got = optscan_getopt_long(&st, 3, argvs[i], "v", table, nullptr);
            const optscan_report r = *optscan_lastreport();
            const int kind = i == 0 ? OPTSCAN_UNKNOWN_LETTER : OPTSCAN_NAME_TAKES_NO_ARGUMENT;
            // Only a thread's first fault is kept. The index is 1 for both: "-x" stands there
            // already, and "--verbose=1" is moved ahead of "b". The element is compared as a
            // pointer, so it must be the one in this thread's own argv.
            if ((got != '?' || r.kind != kind || r.element != argvs[i][r.index] || r.index != 1) && faults[i].empty())
                faults[i] = "round " + std::to_string(round) + ": kind " + std::to_string(r.kind);
        }
    });
    EXPECT_EQ(faults[0], "");
    EXPECT_EQ(faults[1], "");
}

} // namespace
