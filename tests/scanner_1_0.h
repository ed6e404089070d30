// SPDX-License-Identifier: MIT
// The scanner object of the 1.0 header, as its inline code was, over the
// entry point that programs built against that header still call: the
// library must link them and scan alike.
#ifndef OPTSCAN_TESTS_SCANNER_1_0_H
#define OPTSCAN_TESTS_SCANNER_1_0_H

namespace optscan::detail {
struct scan_state {
    char **prev_argv;
    int prev_argc, argv_index, argv_index2, opt_offset, dashdash, dashdash2, nonopt;
};
int scan(scan_state &s, int argc, char **argv, const char *optstring, char *&arg, int &ind, int &opt,
         int err) noexcept;
} // namespace optscan::detail

namespace {

class scanner_10 {
public:
    scanner_10(int argc, char *argv[], const char *optstring) : argc_(argc), argv_(argv), optstring_(optstring) {}
    int next() { return optscan::detail::scan(state_, argc_, argv_, optstring_, arg_, index_, error_letter_, 0); }
    char *arg() const { return arg_; }
    int index() const { return index_; }
    int error_letter() const { return error_letter_; }

private:
    optscan::detail::scan_state state_{};
    int argc_;
    char **argv_;
    const char *optstring_;
    char *arg_ = nullptr;
    int index_ = 0;
    int error_letter_ = '?';
};

} // namespace

#endif // OPTSCAN_TESTS_SCANNER_1_0_H
