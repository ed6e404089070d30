/* SPDX-License-Identifier: MIT */
// $Id$
// The program under test started as a process, by POSIX or by the Windows
// API, and what a command line can carry to it on each platform.
#ifndef OPTSCAN_TESTS_PROCESS_H
#define OPTSCAN_TESTS_PROCESS_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#ifndef OPTSCAN_DRIVER
#error "OPTSCAN_DRIVER must name the program under test"
#endif

#ifdef _WIN32
#include <windows.h>

#include <cstdio>  // snprintf
#include <cstring> // _stricmp
#include <thread>  // stdout is read here while a thread drains stderr
#else
#include <fcntl.h>    // open
#include <poll.h>     // both pipes are drained together, or a chatty child blocks
#include <sys/socket.h> // socketpair: a channel that keeps each write apart
#include <sys/wait.h> // waitpid
#include <unistd.h>   // fork, execve, pipe2, dup2

#include <cerrno>
#include <cstring> // strerror, strsignal
#endif // _WIN32

namespace process {

// Where a standard stream of the child goes.  Messages is a channel that
// keeps each write of the child apart, for standard error only.
enum class Sink { pipe, full, closed, messages };

struct Outcome {
    std::string error;    // nonempty: the program never started, and why
    std::string ended_by; // nonempty: the program did not exit, it was ended (a signal, an exception)
    int status = -1;      // exit status
    std::string out, err;
    std::vector<std::size_t> err_writes; // with Sink::messages: the size of each write to stderr, in order
};

// Runs the program with exactly these elements (element 0 included; none at
// all is an empty vector) and an environment of its own, in which only
// POSIXLY_CORRECT may differ between runs.
Outcome run(const std::vector<std::string> &elements, bool posixly_correct, Sink out, Sink err);

// Why this platform cannot start the program so, or null when it can.
const char *unsupported(const std::vector<std::string> &elements, Sink out, Sink err);

// The byte values 1..255, in order, that reach the program unchanged in an
// element; element 0 may carry fewer.
std::string carried_bytes(bool element0);

// The longest element the large-vector tests use: two of them and a few
// short ones fit one command line.
std::size_t largest_element();

// The bytes of elements the large-vector tests put on one command line.
std::size_t largest_vector();

// Whether one command line holds these elements.
bool fits(const std::vector<std::string> &elements);

// What a stream of the program in text mode writes for these bytes.
std::string text(const std::string &s);

#ifdef _WIN32
// ---------------------------------------------------------------------------
// Windows: a command line is one string of at most 32 767 characters, which
// the C runtime splits into elements; the program's streams are in text mode.

namespace detail {

constexpr std::size_t command_line_limit = 32767; // characters, the terminating null included

// An element after element 0, quoted so that the C runtime gives it back:
// backslashes are literal unless a quote follows them, and there each is
// doubled and the quote escaped by one more.
inline std::string quote(const std::string &e)
{
    if (!e.empty() && e.find_first_of(" \t\n\v\"") == std::string::npos)
        return e;
    std::string r = "\"";
    std::size_t backslashes = 0;
    for (char c : e) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        r.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        r += c;
    }
    r.append(2 * backslashes, '\\'); // before the closing quote
    return r + '"';
}

// Element 0 follows rules of its own in Windows's C runtime: quotes only
// group, backslashes are always literal.  So it can hold no quote; it is
// quoted up to its trailing backslashes, which stay literal whether it is
// read by its own rules or, as under Wine, by those of the others.
inline std::string command_line(const std::vector<std::string> &elements)
{
    std::string line;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::string &e = elements[i];
        if (i == 0) {
            const std::size_t end = e.find_last_not_of('\\') + 1; // 0 when there is none
            line += '"' + e.substr(0, end) + '"' + e.substr(end);
        } else {
            line += " " + quote(e);
        }
    }
    return line;
}

inline std::string last_error(const char *what)
{
    const DWORD code = GetLastError();
    char msg[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, msg, sizeof msg,
                   nullptr);
    return std::string(what) + ": error " + std::to_string(code) + " " + msg;
}

// Whether a byte comes back unchanged from the ANSI code page by way of
// UTF-16, as CreateProcessA passes a command line and the child's C
// runtime reads it.  A byte that leads a double-byte character does not
// count: whether it survives depends on the byte behind it.
inline bool survives_ansi(unsigned char b)
{
    const char in = static_cast<char>(b);
    wchar_t w[2];
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &in, 1, w, 2);
    if (n != 1)
        return false;
    char back[4];
    BOOL lossy = FALSE;
    const int m = WideCharToMultiByte(CP_ACP, 0, w, 1, back, sizeof back, nullptr, &lossy);
    return m == 1 && !lossy && back[0] == in;
}

// One handle the child gets as a standard stream, and what stays here.
struct Stream {
    HANDLE child = nullptr; // inheritable
    HANDLE read = nullptr;  // our end of the pipe, not inherited
};

// A message-mode pipe, in which each write of the child is a message of
// its own; a name of its own for each, since several tests run at once.
inline bool message_pipe(Stream &s, SECURITY_ATTRIBUTES &inherit)
{
    static LONG made = 0;
    char name[96];
    snprintf(name, sizeof name, "\\\\.\\pipe\\optscan-tests-%lu-%ld", static_cast<unsigned long>(GetCurrentProcessId()),
             static_cast<long>(InterlockedIncrement(&made)));
    s.read = CreateNamedPipeA(name, PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0,
                              1 << 16, 0, nullptr);
    if (s.read == INVALID_HANDLE_VALUE) {
        s.read = nullptr;
        return false;
    }
    s.child = CreateFileA(name, GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
    if (s.child == INVALID_HANDLE_VALUE) {
        s.child = nullptr;
        return false;
    }
    return ConnectNamedPipe(s.read, nullptr) != 0 || GetLastError() == ERROR_PIPE_CONNECTED;
}

} // namespace detail

inline const char *unsupported(const std::vector<std::string> &elements, Sink out, Sink err)
{
    if (out == Sink::messages)
        return "a channel that keeps writes apart is made for standard error only";
    if (elements.empty())
        return "a Windows program always has an element 0: from an empty command line the C runtime takes the program's path";
    if (out == Sink::full || err == Sink::full)
        return "Windows has no device that is always full";
    if (!elements.empty() && elements[0].find('"') != std::string::npos)
        return "element 0 of a Windows command line cannot hold a quote";
    static const std::string bytes = carried_bytes(false);
    for (const std::string &e : elements)
        if (e.find_first_not_of(bytes) != std::string::npos)
            return "a Windows command line cannot carry a byte of this row through the ANSI code page";
    return nullptr;
}

inline std::string carried_bytes(bool element0)
{
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        if (detail::survives_ansi(static_cast<unsigned char>(b)) && !(element0 && b == '"'))
            bytes += static_cast<char>(b);
    return bytes;
}

inline std::size_t largest_vector()
{
    return 30000; // what is left of 32 767 characters after quotes, escapes and blanks
}

inline std::size_t largest_element()
{
    return largest_vector() / 2;
}

inline bool fits(const std::vector<std::string> &elements)
{
    return detail::command_line(elements).size() < detail::command_line_limit;
}

inline std::string text(const std::string &s)
{
    std::string r;
    r.reserve(s.size() + s.size() / 16);
    for (char c : s) {
        if (c == '\n')
            r += '\r';
        r += c;
    }
    return r;
}

// Starts the program as run() does, on a command line unsupported() allows.
inline Outcome spawn(const std::vector<std::string> &elements, bool posixly_correct, Sink out, Sink err)
{
    Outcome o;
    std::string line = detail::command_line(elements);
    if (line.size() >= detail::command_line_limit) {
        o.error = "a command line of " + std::to_string(line.size()) + " characters is longer than Windows allows";
        return o;
    }

    // The program's DLLs (the C++ runtime, optscan's own when it is one) are
    // found on PATH, so the child keeps it, and SystemRoot, which Windows
    // itself needs; everything else is the environment the test gives.
    std::vector<std::string> vars{"LC_ALL=C"};
    if (posixly_correct)
        vars.push_back("POSIXLY_CORRECT=1");
    for (const char *name : {"PATH", "SystemRoot"}) {
        char value[32768];
        const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
        if (n > 0 && n < sizeof value)
            vars.push_back(std::string(name) + "=" + value);
    }
    std::sort(vars.begin(), vars.end(), // Windows keeps its environment sorted, case aside
              [](const std::string &a, const std::string &b) { return _stricmp(a.c_str(), b.c_str()) < 0; });
    std::string env;
    for (const std::string &v : vars)
        env += v + '\0';
    env += '\0';

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE null_in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                 nullptr);
    detail::Stream s[2];
    const Sink sinks[2] = {out, err};
    for (int k = 0; k < 2; ++k) {
        if (sinks[k] == Sink::messages) {
            if (!detail::message_pipe(s[k], inherit)) {
                o.error = detail::last_error("CreateNamedPipeA");
                return o;
            }
            continue;
        }
        if (sinks[k] != Sink::pipe)
            continue; // a closed stream is no handle at all
        if (!CreatePipe(&s[k].read, &s[k].child, &inherit, 0) ||
            !SetHandleInformation(s[k].read, HANDLE_FLAG_INHERIT, 0)) {
            o.error = detail::last_error("CreatePipe");
            return o;
        }
    }
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = null_in;
    si.hStdOutput = s[0].child;
    si.hStdError = s[1].child;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessA(OPTSCAN_DRIVER, &line[0], nullptr, nullptr, TRUE, 0, &env[0], nullptr, &si, &pi);
    if (!started)
        o.error = detail::last_error("CreateProcessA");
    // The child holds its own copies now: our ends see the end of file
    // when it exits.
    for (HANDLE h : {null_in, s[0].child, s[1].child})
        if (h != nullptr && h != INVALID_HANDLE_VALUE)
            CloseHandle(h);

    auto drain = [](HANDLE h, std::string *dst) {
        char buf[1 << 16];
        DWORD got = 0;
        while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0)
            dst->append(buf, got);
    };
    // In message mode each read gives one write of the child, or the first
    // part of a longer one.
    auto drain_messages = [](HANDLE h, std::string *dst, std::vector<std::size_t> *sizes) {
        char buf[1 << 16];
        DWORD got = 0;
        bool more = false;
        for (;;) {
            const bool whole = ReadFile(h, buf, sizeof buf, &got, nullptr) != 0;
            if (!whole && GetLastError() != ERROR_MORE_DATA)
                break;
            dst->append(buf, got);
            if (more)
                sizes->back() += got;
            else
                sizes->push_back(got);
            more = !whole;
        }
    };
    std::thread err_reader;
    if (s[1].read != nullptr && err == Sink::messages)
        err_reader = std::thread(drain_messages, s[1].read, &o.err, &o.err_writes);
    else if (s[1].read != nullptr)
        err_reader = std::thread(drain, s[1].read, &o.err);
    if (s[0].read != nullptr)
        drain(s[0].read, &o.out);
    if (err_reader.joinable())
        err_reader.join();
    for (const detail::Stream &st : s)
        if (st.read != nullptr)
            CloseHandle(st.read);
    if (!started)
        return o;

    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (code >= 0xC0000000u) { // an NTSTATUS error: the program crashed
        char hex[16];
        snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(code));
        o.ended_by = std::string("exception 0x") + hex;
    } else {
        o.status = static_cast<int>(code);
    }
    return o;
}

#else
// ---------------------------------------------------------------------------
// POSIX: the elements are passed as they are; a program of another target is
// started through its emulator, which hands element 0 on by its option -0.

namespace detail {

#ifdef OPTSCAN_DRIVER_EMULATOR
constexpr const char *emulator[] = {OPTSCAN_DRIVER_EMULATOR};
constexpr bool emulated = true;
#else
constexpr const char *emulator[] = {nullptr};
constexpr bool emulated = false;
#endif // OPTSCAN_DRIVER_EMULATOR

// A bare-metal program gets its elements by semihosting: the emulator joins
// them into one command line of at most 255 bytes, its terminating null
// included, and the program splits that line again at blanks, where a
// quote groups words.  So an element is carried only when it is nonempty
// and holds neither a blank nor a quote.
#ifdef OPTSCAN_DRIVER_SEMIHOSTING
constexpr bool semihosting = true;
#else
constexpr bool semihosting = false;
#endif
constexpr std::size_t semihosting_line = 254; // bytes, the null aside
constexpr const char *semihosting_breaks = " \"'";

inline std::size_t joined(const std::vector<std::string> &elements)
{
    std::size_t n = 0;
    for (const std::string &e : elements)
        n += e.size() + 1;
    return n == 0 ? 0 : n - 1;
}

} // namespace detail

inline const char *unsupported(const std::vector<std::string> &elements, Sink out, Sink err)
{
    if (out == Sink::messages)
        return "a channel that keeps writes apart is made for standard error only";
    if (detail::emulated && elements.empty())
        return "the emulator always gives the program an element 0";
    if (detail::semihosting) {
        for (const std::string &e : elements)
            if (e.empty() || e.find_first_of(detail::semihosting_breaks) != std::string::npos)
                return "semihosting splits one command line at blanks and quotes: an element that is empty or "
                       "holds one cannot reach the program";
        if (detail::joined(elements) > detail::semihosting_line)
            return "semihosting carries a command line of at most 254 bytes";
        if (err == Sink::messages)
            return "semihosting passes standard error on as a stream, not write by write";
        if (out != Sink::pipe || err != Sink::pipe)
            return "a failed write of the bare-metal program is named in newlib's words (a full device as ENOTTY, "
                   "a closed stream as \"Bad file number\"), not the build machine's";
    }
    return nullptr;
}

inline std::string carried_bytes(bool)
{
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        if (!detail::semihosting || std::strchr(detail::semihosting_breaks, b) == nullptr)
            bytes += static_cast<char>(b);
    return bytes;
}

// Linux refuses a single element longer than 32 pages, so the largest
// element is that long at most, and a whole MiB takes several of them.
inline std::size_t largest_element()
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return std::min<std::size_t>(largest_vector(), 32 * page - 1);
}

inline std::size_t largest_vector()
{
    return std::size_t{1} << 20; // well inside the quarter of the stack that Linux allows
}

inline bool fits(const std::vector<std::string> &elements)
{
    // the tests' vectors stay within the limits above
    return !detail::semihosting || detail::joined(elements) <= detail::semihosting_line;
}

inline std::string text(const std::string &s)
{
    return s;
}

// Starts the program as run() does, on a command line unsupported() allows.
inline Outcome spawn(const std::vector<std::string> &elements, bool posixly_correct, Sink out, Sink err)
{
    Outcome o;
    std::vector<char *> argv;
    const char *path = OPTSCAN_DRIVER;
    if (detail::emulated) {
        for (const char *word : detail::emulator)
            argv.push_back(const_cast<char *>(word));
        argv.push_back(const_cast<char *>("-0"));
        argv.push_back(const_cast<char *>(elements[0].c_str()));
        argv.push_back(const_cast<char *>(OPTSCAN_DRIVER));
        path = detail::emulator[0];
    }
    for (std::size_t i = detail::emulated ? 1 : 0; i < elements.size(); ++i)
        argv.push_back(const_cast<char *>(elements[i].c_str()));
    argv.push_back(nullptr);
    static char lc_all[] = "LC_ALL=C";
    static char posixly[] = "POSIXLY_CORRECT=1";
    char *env_plain[] = {lc_all, nullptr};
    char *env_posixly[] = {lc_all, posixly, nullptr};
    char **envp = posixly_correct ? env_posixly : env_plain;

    // Every descriptor here is close-on-exec, so the child keeps only what
    // it is given as 0, 1 and 2; and none may sit at 0..2 already, or
    // closing the child's stdout would close one of them too.
    int out_p[2], err_p[2], fail_p[2];
    const bool messages = err == Sink::messages;
    if (pipe2(out_p, O_CLOEXEC) != 0 ||
        (messages ? socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, err_p) : pipe2(err_p, O_CLOEXEC)) != 0 ||
        pipe2(fail_p, O_CLOEXEC) != 0) {
        o.error = std::string("pipe2: ") + std::strerror(errno);
        return o;
    }
    const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int full_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    for (int fd : {out_p[0], out_p[1], err_p[0], err_p[1], fail_p[0], fail_p[1], null_fd, full_fd})
        if (fd < 3) {
            o.error = "descriptor " + std::to_string(fd) + " collides with a standard stream (or /dev/full is missing)";
            return o;
        }

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(null_fd, 0);
        auto attach = [&](Sink sink, int pipe_end, int fd) {
            if (sink == Sink::pipe || sink == Sink::messages)
                dup2(pipe_end, fd);
            else if (sink == Sink::full)
                dup2(full_fd, fd);
            else
                close(fd);
        };
        attach(out, out_p[1], 1);
        attach(err, err_p[1], 2);
        execve(path, argv.data(), envp);
        const int e = errno;
        (void)!write(fail_p[1], &e, sizeof e);
        _exit(127);
    }
    for (int fd : {out_p[1], err_p[1], fail_p[1], null_fd, full_fd})
        close(fd);
    if (pid < 0) {
        o.error = std::string("fork: ") + std::strerror(errno);
        for (int fd : {out_p[0], err_p[0], fail_p[0]})
            close(fd);
        return o;
    }

    int fds[2] = {out_p[0], err_p[0]};
    std::string *dst[2] = {&o.out, &o.err};
    static char buf[1 << 16];
    for (;;) {
        pollfd p[2];
        int which[2];
        nfds_t n = 0;
        for (int k = 0; k < 2; ++k)
            if (fds[k] >= 0) {
                p[n] = pollfd{fds[k], POLLIN, 0};
                which[n++] = k;
            }
        if (n == 0)
            break;
        if (poll(p, n, -1) < 0) {
            if (errno == EINTR)
                continue;
            o.error = std::string("poll: ") + std::strerror(errno);
            break;
        }
        for (nfds_t j = 0; j < n; ++j) {
            if (p[j].revents == 0)
                continue;
            const int k = which[j];
            const ssize_t got = read(fds[k], buf, sizeof buf);
            if (got > 0) {
                dst[k]->append(buf, static_cast<std::size_t>(got));
                if (k == 1 && messages) { // one record, one write of the child
                    o.err_writes.push_back(static_cast<std::size_t>(got));
                    if (static_cast<std::size_t>(got) == sizeof buf)
                        o.error = "a write of the child may be longer than the buffer that reads it";
                }
            } else if (got == 0 || errno != EINTR) {
                close(fds[k]);
                fds[k] = -1;
            }
        }
    }
    for (int fd : fds)
        if (fd >= 0)
            close(fd);

    int e = 0;
    if (read(fail_p[0], &e, sizeof e) == static_cast<ssize_t>(sizeof e))
        o.error = std::string("execve: ") + std::strerror(e);
    close(fail_p[0]);

    int ws = 0;
    while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(ws))
        o.status = WEXITSTATUS(ws);
    else if (WIFSIGNALED(ws))
        o.ended_by = std::string("signal ") + std::to_string(WTERMSIG(ws)) + " (" + strsignal(WTERMSIG(ws)) + ")";
    return o;
}

#endif // _WIN32

// Why one command line here cannot hold the thousands of elements of the
// large-vector tests, or null where it can.
inline const char *few_elements()
{
#ifdef OPTSCAN_DRIVER_SEMIHOSTING
    return "semihosting carries a command line of at most 254 bytes";
#else
    return nullptr;
#endif
}

inline Outcome run(const std::vector<std::string> &elements, bool posixly_correct, Sink out, Sink err)
{
    if (const char *why = unsupported(elements, out, err)) {
        Outcome o;
        o.error = why;
        return o;
    }
    return spawn(elements, posixly_correct, out, err);
}

} // namespace process

#endif // OPTSCAN_TESTS_PROCESS_H
