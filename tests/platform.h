/* SPDX-License-Identifier: MIT */
// What the in-process tests need from the operating system and its C
// runtime, in one place: the page size, memory behind which access faults,
// the environment, standard error caught in a file (and a death meanwhile
// told on the real one), threads, and the writes a console is handed on
// Windows.  A bare-metal target
// (OPTSCAN_TESTS_BARE_METAL) has no operating system: its C library keeps
// the environment and the streams in memory.
#ifndef OPTSCAN_TESTS_PLATFORM_H
#define OPTSCAN_TESTS_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <clocale> // setlocale: the encoding of wide diagnostics
#include <cstring> // strlen
#include <functional>
#include <string>

#include <vector> // the pieces a console is handed
#ifndef OPTSCAN_TESTS_NO_THREADS
#include <chrono>
#include <thread>
#endif

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max stay usable
#endif
#include <windows.h> // VirtualAlloc, VirtualProtect, GetSystemInfo
#include <fcntl.h>   // _O_BINARY
#include <io.h>      // _dup, _dup2, _close, _fileno, _lseeki64, _read, _write, _pipe
#elif defined(OPTSCAN_TESTS_BARE_METAL)
#include <unistd.h> // declares dup, dup2, close, lseek, read, write, _exit, unused there
#else
#include <fcntl.h>    // fcntl: the pipe's size
#include <signal.h>   // sigaction, sigaltstack: a death while standard error is captured
#include <sys/mman.h> // mmap, mprotect
#include <unistd.h>   // sysconf, dup, dup2, close, lseek, read, write, pipe, _exit
#endif
#ifdef _WIN32
#include <csignal> // signal(SIGABRT): abort while standard error is captured
#endif

// Sanitizer reports are written to descriptor 2 directly; while it is sent
// to a file they must still reach the real stream.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OPTSCAN_TESTS_SANITIZER_REPORTS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OPTSCAN_TESTS_SANITIZER_REPORTS 1
#endif
#ifdef OPTSCAN_TESTS_SANITIZER_REPORTS
#include <sanitizer/common_interface_defs.h> // __sanitizer_set_report_fd
#endif

namespace platform {

// Why this target cannot run scans on several threads, or null where it can.
#ifdef OPTSCAN_TESTS_NO_THREADS
inline const char *no_threads() { return OPTSCAN_TESTS_NO_THREADS; }
#else
inline const char *no_threads() { return nullptr; }
#endif

// Runs body(0) .. body(n - 1) on n threads at once, where no_threads() is
// null; elsewhere nothing runs.
template <class Body> void on_threads(int n, Body body)
{
#ifdef OPTSCAN_TESTS_NO_THREADS
    (void)n;
    (void)body;
#else
    std::vector<std::thread> pool;
    for (int i = 0; i < n; ++i)
        pool.emplace_back(body, i);
    for (auto &t : pool)
        t.join();
#endif
}

// Whether reading or writing past guarded() memory faults: not on bare
// metal, which has no memory protection.
#ifdef OPTSCAN_TESTS_BARE_METAL
inline constexpr bool faults_past_end = false;
#else
inline constexpr bool faults_past_end = true;
#endif

inline std::size_t page_size()
{
#if defined(OPTSCAN_TESTS_BARE_METAL)
    return 256; // no pages: the granule of guarded() memory
#elif defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Fresh writable memory of at least `bytes` whose end is the start of an
// inaccessible page: reading or writing past it faults.  Never freed, so
// no later allocation gets its address; bytes of 0 give the inaccessible
// page alone.  Aborts when the system refuses.
inline void *guarded(std::size_t bytes)
{
    const std::size_t page = page_size();
    const std::size_t open = (bytes + page - 1) / page * page;
#if defined(OPTSCAN_TESTS_BARE_METAL)
    char *m = static_cast<char *>(std::malloc(open + page));
    if (m == nullptr)
        std::abort();
    std::memset(m + open, 0, page); // what lies behind reads as nothing
#elif defined(_WIN32)
    char *m = static_cast<char *>(VirtualAlloc(nullptr, open + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD was;
    if (m == nullptr || VirtualProtect(m + open, page, PAGE_NOACCESS, &was) == 0)
        std::abort();
#else
    void *p = mmap(nullptr, open + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        std::abort();
    char *m = static_cast<char *>(p);
    if (mprotect(m + open, page, PROT_NONE) != 0)
        std::abort();
#endif
    return m + open;
}

// Memory the system could give this process now, in bytes, as far as it
// tells; 0 where this support cannot read it (tests that need gigabytes
// then skip).
inline unsigned long long available_memory()
{
#ifdef __linux__
    std::FILE *f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr)
        return 0;
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib * 1024;
#else
    return 0;
#endif
}

// Windows' C runtime removes a variable that is given the empty value, so
// there it cannot be present and empty.
#ifdef _WIN32
inline constexpr bool env_holds_empty = false;
#else
inline constexpr bool env_holds_empty = true;
#endif

// An empty value only where env_holds_empty; aborts otherwise, since the
// variable would silently be absent.
inline void set_env(const char *name, const char *value)
{
#ifdef _WIN32
    if (*value == '\0' || _putenv_s(name, value) != 0)
        std::abort();
#else
    if (setenv(name, value, 1) != 0)
        std::abort();
#endif
}

inline void unset_env(const char *name)
{
#ifdef _WIN32
    if (_putenv_s(name, "") != 0)
        std::abort();
#else
    if (unsetenv(name) != 0)
        std::abort();
#endif
}

namespace detail {

#ifdef _WIN32
inline long long fd_seek(int fd, long long to, int whence) { return _lseeki64(fd, to, whence); }
inline long long fd_read(int fd, char *to, std::size_t n) { return _read(fd, to, static_cast<unsigned>(n)); }
inline int fd_dup(int fd) { return _dup(fd); }
inline int fd_dup2(int from, int to) { return _dup2(from, to) == 0 ? to : -1; }
inline int fd_close(int fd) { return _close(fd); }
inline int fd_of(std::FILE *f) { return _fileno(f); }
inline int fd_pipe(int fds[2]) { return _pipe(fds, 1 << 16, _O_BINARY); }
inline long long fd_write(int fd, const char *s, std::size_t n) { return _write(fd, s, static_cast<unsigned>(n)); }
#else
inline long long fd_seek(int fd, long long to, int whence) { return ::lseek(fd, static_cast<off_t>(to), whence); }
inline long long fd_read(int fd, char *to, std::size_t n) { return ::read(fd, to, n); }
inline int fd_dup(int fd) { return ::dup(fd); }
inline int fd_dup2(int from, int to) { return ::dup2(from, to); }
inline int fd_close(int fd) { return ::close(fd); }
inline int fd_of(std::FILE *f) { return ::fileno(f); }
inline int fd_pipe(int fds[2]) { return ::pipe(fds); }
inline long long fd_write(int fd, const char *s, std::size_t n) { return ::write(fd, s, n); }
#endif

inline void report_to(int fd)
{
#ifdef OPTSCAN_TESTS_SANITIZER_REPORTS
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<std::intptr_t>(fd)));
#else
    (void)fd;
#endif
}

} // namespace detail

// Writes text in one write straight to the file below standard error, past
// the stream and whatever its buffer holds.
inline void write_stderr_file(const char *text)
{
    const std::size_t n = std::strlen(text);
    if (detail::fd_write(2, text, n) != static_cast<long long>(n))
        std::abort();
}

// Ends the process at once with this status: no stream is flushed, no
// handler runs, as when a program is killed or crashes.
[[noreturn]] inline void end_at_once(int status)
{
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
    _exit(status);
}

#ifndef OPTSCAN_TESTS_BARE_METAL
namespace detail {

// A process that dies while standard error is captured would say why
// (the runtime's abort, a sanitizer, a crash handler) into the capture,
// which nobody reads then: CTest's log would show a test that stopped
// mid-way.  So the death is told on the real standard error instead: what
// the capture holds that take() has not given, then one line that names
// the signal or, on Windows, the exception, its code and address.  The
// handlers are set with the first capture and stay; they do nothing of
// their own while nothing is captured, and always hand on to what was
// there before them.  Only what a handler may call runs there: no
// allocation, no stream.
struct crash_route {
    volatile int real = -1;   // descriptor of the real standard error while captured, else -1
    volatile int file = -1;   // descriptor of the capture's file, or -1 for a pipe
    volatile long long taken = 0; // file position up to which take() has given it
#ifdef _WIN32
    void *volatile real_handle = nullptr, *volatile file_handle = nullptr, *volatile now_handle = nullptr;
    LPTOP_LEVEL_EXCEPTION_FILTER before = nullptr;
    void (*abort_before)(int) = SIG_DFL;
#else
    struct sigaction before[32];
#endif
};
inline crash_route &route()
{
    static crash_route r;
    return r;
}

// A line built without allocating.
struct crash_line {
    char text[512];
    std::size_t n = 0;
    crash_line &add(const char *s)
    {
        while (*s != '\0' && n < sizeof text)
            text[n++] = *s++;
        return *this;
    }
    crash_line &number(unsigned long long v, unsigned base)
    {
        char d[24];
        int k = 0;
        do
            d[k++] = "0123456789abcdef"[v % base];
        while ((v /= base) != 0 && k < 24);
        if (base == 16)
            add("0x");
        while (k > 0 && n < sizeof text)
            text[n++] = d[--k];
        return *this;
    }
};

#ifdef _WIN32
inline void crash_write(const char *s, std::size_t n)
{
    DWORD w;
    while (n > 0 && WriteFile(route().real_handle, s, static_cast<DWORD>(n), &w, nullptr) && w > 0)
        s += w, n -= w;
}
#else
inline void crash_write(const char *s, std::size_t n)
{
    long long w;
    while (n > 0 && (w = ::write(route().real, s, n)) > 0)
        s += w, n -= static_cast<std::size_t>(w);
}
#endif

// What the capture's file holds from taken() to where descriptor 2
// stands, copied to the real standard error.
inline void crash_copy_capture()
{
    crash_route &r = route();
    if (r.file < 0)
        return;
    char buf[4096];
#ifdef _WIN32
    LARGE_INTEGER end{}, from{};
    from.QuadPart = r.taken;
    DWORD got;
    if (!SetFilePointerEx(r.now_handle, LARGE_INTEGER{}, &end, FILE_CURRENT) ||
        !SetFilePointerEx(r.file_handle, from, nullptr, FILE_BEGIN))
        return;
    for (long long left = end.QuadPart - r.taken; left > 0; left -= got) {
        const DWORD want = static_cast<DWORD>(left < static_cast<long long>(sizeof buf) ? left : sizeof buf);
        if (!ReadFile(r.file_handle, buf, want, &got, nullptr) || got == 0)
            return;
        crash_write(buf, got);
    }
#else
    const off_t end = ::lseek(2, 0, SEEK_CUR);
    if (end < 0 || ::lseek(r.file, static_cast<off_t>(r.taken), SEEK_SET) < 0)
        return;
    long long got;
    for (long long left = end - r.taken; left > 0; left -= got) {
        got = ::read(r.file, buf, static_cast<std::size_t>(left) < sizeof buf ? static_cast<std::size_t>(left) : sizeof buf);
        if (got <= 0)
            return;
        crash_write(buf, static_cast<std::size_t>(got));
    }
#endif
}

// Tells the real standard error what the capture held and why the process
// ends; the capture ends with it, so that whatever the process says after
// this goes there too (where the platform lets a handler move descriptor 2).
inline void crash_tell(crash_line &why)
{
    crash_route &r = route();
    if (r.real < 0)
        return;
    static const char head[] = "\n[capture] standard error was captured when the process died; it held:\n";
    crash_write(head, sizeof head - 1);
    crash_copy_capture();
    why.add("\n");
    crash_write(why.text, why.n);
#ifndef _WIN32
    ::dup2(r.real, 2);
#endif
    r.real = -1;
}

#ifdef _WIN32
inline LONG WINAPI crash_filter(EXCEPTION_POINTERS *e)
{
    crash_line why;
    const EXCEPTION_RECORD *x = e->ExceptionRecord;
    why.add("[capture] the process died of the unhandled exception ").number(x->ExceptionCode, 16);
    why.add(" at ").number(reinterpret_cast<std::uintptr_t>(x->ExceptionAddress), 16);
    HMODULE module = nullptr;
    char name[MAX_PATH];
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<const char *>(x->ExceptionAddress), &module) &&
        GetModuleFileNameA(module, name, sizeof name) != 0) {
        const char *base = name;
        for (const char *p = name; *p != '\0'; ++p)
            if (*p == '\\' || *p == '/')
                base = p + 1;
        why.add(" (").add(base).add("+").number(static_cast<const char *>(x->ExceptionAddress) -
                                                    reinterpret_cast<const char *>(module), 16).add(")");
    }
    if (x->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && x->NumberParameters >= 2)
        why.add(x->ExceptionInformation[0] == 0 ? ", reading " : x->ExceptionInformation[0] == 1 ? ", writing "
                                                                                                  : ", executing ")
            .number(x->ExceptionInformation[1], 16);
    crash_tell(why);
    return route().before != nullptr ? route().before(e) : EXCEPTION_CONTINUE_SEARCH;
}

inline void crash_abort(int sig)
{
    crash_line why;
    why.add("[capture] the process aborted (SIGABRT)");
    crash_tell(why);
    void (*const before)(int) = route().abort_before;
    if (before != SIG_DFL && before != SIG_IGN && before != SIG_ERR)
        before(sig);
}

inline void crash_handlers()
{
    static const bool set = [] {
        route().before = SetUnhandledExceptionFilter(&crash_filter);
        route().abort_before = std::signal(SIGABRT, &crash_abort);
        return true;
    }();
    (void)set;
}
#else
inline const char *crash_signal_name(int sig)
{
    switch (sig) {
    case SIGABRT: return "SIGABRT";
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGTRAP: return "SIGTRAP";
    }
    return "a signal";
}

// Tells, puts back what was there before and raises the signal again: it
// arrives there once this returns (a fault comes back with the instruction).
inline void crash_signal(int sig, siginfo_t *info, void *)
{
    crash_line why;
    why.add("[capture] the process died of signal ").number(static_cast<unsigned>(sig), 10);
    why.add(" (").add(crash_signal_name(sig)).add(")");
    if (sig != SIGABRT && info != nullptr)
        why.add(" at ").number(reinterpret_cast<std::uintptr_t>(info->si_addr), 16);
    crash_tell(why);
    sigaction(sig, &route().before[sig], nullptr);
    raise(sig);
}

inline void crash_handlers()
{
    static const bool set = [] {
        // A stack of its own, so that an overflow of the thread's can still be told.
        static char stack[1 << 16];
        stack_t now;
        if (sigaltstack(nullptr, &now) == 0 && (now.ss_flags & SS_DISABLE) != 0) {
            stack_t alt{};
            alt.ss_sp = stack;
            alt.ss_size = sizeof stack;
            sigaltstack(&alt, nullptr);
        }
        struct sigaction a {};
        a.sa_sigaction = &crash_signal;
        a.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&a.sa_mask);
        for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP})
            sigaction(sig, &a, &route().before[sig]);
        return true;
    }();
    (void)set;
}
#endif

// A capture that cannot go on: says what failed, on the real
// standard error, and aborts (which tells what the capture held).
[[noreturn]] inline void capture_failed(const char *what)
{
    crash_line why;
    why.add("[capture] ").add(what).add("\n");
    const int real = route().real;
#ifdef _WIN32
    if (real >= 0)
        crash_write(why.text, why.n);
    else
        _write(2, why.text, static_cast<unsigned>(why.n));
#else
    if (real >= 0)
        crash_write(why.text, why.n);
    else if (::write(2, why.text, why.n) < 0)
        why.n = 0; // nowhere left to say it
#endif
    std::abort();
}

// Standard error is captured: in the file `file` (or -1 for a pipe), the
// real one saved at `real`; or no longer, for a real of -1.
inline void crash_route_to(int real, int file, long long taken)
{
    crash_handlers();
    crash_route &r = route();
    r.real = -1; // nothing is told while the route changes
#ifdef _WIN32
    if (real >= 0) {
        r.real_handle = reinterpret_cast<void *>(_get_osfhandle(real));
        r.file_handle = file >= 0 ? reinterpret_cast<void *>(_get_osfhandle(file)) : nullptr;
        r.now_handle = reinterpret_cast<void *>(_get_osfhandle(2));
    }
#endif
    r.file = file;
    r.taken = taken;
    r.real = real;
}

} // namespace detail
#endif // OPTSCAN_TESTS_BARE_METAL

#ifdef OPTSCAN_TESTS_BARE_METAL
// Bare metal: the C library's standard error is a stream and nothing
// below it, so while a capture lives the stream itself is one in memory.
class stderr_capture {
public:
    stderr_capture()
    {
        state &s = shared();
        std::fflush(stderr);
        if (s.depth++ > 0) {
            s.taken = s.size; // from its own start
            return;
        }
        s.saved = stderr;
        s.taken = 0;
        s.stream = open_memstream(&s.buffer, &s.size);
        if (s.stream == nullptr)
            std::abort();
        stderr = s.stream;
    }
    ~stderr_capture()
    {
        state &s = shared();
        if (--s.depth > 0)
            return;
        std::fclose(s.stream);
        stderr = s.saved;
        std::free(s.buffer);
        s.buffer = nullptr;
        s.size = 0;
    }
    stderr_capture(const stderr_capture &) = delete;
    stderr_capture &operator=(const stderr_capture &) = delete;

    std::string take()
    {
        state &s = shared();
        std::fflush(stderr);
        if (s.size < s.taken)
            std::abort();
        std::string text(s.buffer + s.taken, s.size - s.taken);
        s.taken = s.size;
        return text;
    }

private:
    struct state {
        std::FILE *saved = nullptr;  // the real standard error while captured
        std::FILE *stream = nullptr; // the stream in memory
        char *buffer = nullptr;      // what it holds, as its last flush left it
        std::size_t size = 0;
        std::size_t taken = 0; // bytes take() has given
        int depth = 0;         // captures alive
    };
    static state &shared()
    {
        static state s;
        return s;
    }
};
#else
namespace detail {

// A new temporary file, open for reading and writing in binary mode, that
// goes away with the process; -1 where none can be made.  Windows' C
// runtime (Wine's msvcrt and ucrtbase) makes tmpfile()'s name from the
// clock, creates the file, closes and deletes it, then opens the name
// again: a process that picks the same name in between holds it, and the
// open fails (a sharing violation), or both open one file.  Test processes
// that start together capture together, so the file here is named for the
// process and opened once, never to be shared.  Its directory is the
// temporary one or, where the environment names none that takes it (the
// tests start children with little environment), the current one.
inline int capture_file()
{
#ifdef _WIN32
    static unsigned long count = 0;
    char dir[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof dir, dir);
    for (const char *in : {n > 0 && n < sizeof dir ? dir : ".\\", ".\\"})
        for (int tries = 0; tries < 100; ++tries) {
            char name[MAX_PATH + 64];
            std::snprintf(name, sizeof name, "%soptscan-stderr-%lu-%lu.tmp", in, GetCurrentProcessId(), count++);
            HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (h == INVALID_HANDLE_VALUE) {
                if (GetLastError() == ERROR_FILE_EXISTS)
                    continue; // a file of an earlier process with this number
                break;        // this directory takes none
            }
            const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
            if (fd < 0)
                CloseHandle(h);
            return fd;
        }
    return -1;
#else
    std::FILE *f = std::tmpfile(); // made and opened in one step, under a name of its own
    return f != nullptr ? fd_of(f) : -1;
#endif
}

} // namespace detail

// Standard error, the stream and descriptor 2 alike, goes to a temporary
// file while a capture lives; take() gives what arrived since the last
// take().  A capture made while another lives shares its redirection and
// gives what arrives from its own start: on Windows each redirection is a
// round trip to the system, so a long run of scans keeps one outer
// capture.  Positions are read at the descriptor, below any stream's
// buffer: descriptor 2 and the file share one position, which stays at the
// end of what was written.  A death while one lives is told on the real
// standard error (crash_route).
class stderr_capture {
public:
    stderr_capture()
    {
        state &s = shared();
        std::fflush(stderr);
        if (s.depth++ > 0) {
            s.taken = detail::fd_seek(2, 0, SEEK_CUR); // from its own start
            detail::route().taken = s.taken;
            return;
        }
        s.saved = detail::fd_dup(2);
        s.taken = 0; // each outermost capture writes the file from the start
        if (s.saved < 0 || detail::fd_seek(s.fd, 0, SEEK_SET) != 0 || detail::fd_dup2(s.fd, 2) != 2)
            detail::capture_failed("sending standard error to the capture's file failed");
        detail::report_to(s.saved);
        detail::crash_route_to(s.saved, s.fd, 0);
    }
    ~stderr_capture()
    {
        state &s = shared();
        if (--s.depth > 0)
            return;
        std::fflush(stderr);
        if (detail::fd_dup2(s.saved, 2) != 2)
            detail::capture_failed("putting standard error back failed");
        detail::crash_route_to(-1, -1, 0);
        detail::fd_close(s.saved);
        detail::report_to(2);
    }
    stderr_capture(const stderr_capture &) = delete;
    stderr_capture &operator=(const stderr_capture &) = delete;

    std::string take()
    {
        state &s = shared();
        std::fflush(stderr);
        const long long end = detail::fd_seek(2, 0, SEEK_CUR);
        if (end < s.taken)
            detail::capture_failed("take(): descriptor 2 stands before what was taken");
        std::string text(static_cast<std::size_t>(end - s.taken), '\0');
        if (!text.empty()) {
            if (detail::fd_seek(s.fd, s.taken, SEEK_SET) != s.taken ||
                detail::fd_read(s.fd, &text[0], text.size()) != static_cast<long long>(text.size()))
                detail::capture_failed("take(): reading the capture's file failed");
            s.taken = end;
            detail::route().taken = end;
        }
        return text;
    }

private:
    struct state {
        int fd;             // the file's own descriptor, for the whole run
        int saved = -1;     // the real standard error while captured
        int depth = 0;      // captures alive
        long long taken = 0; // file position up to which take() has read
    };
    static state &shared()
    {
        static state s{[] {
            const int fd = detail::capture_file();
            if (fd < 0)
                detail::capture_failed("making the capture's file failed");
            return fd;
        }()};
        return s;
    }
};

// Whether a thread that holds standard error's lock keeps another thread's
// fwrite to it waiting.  A C runtime whose fwrite takes no lock (seen under
// Wine) cannot keep a line written in several pieces whole.  Waits up to
// 200 ms for the other thread's byte to arrive while the lock is held.
inline bool stream_lock_holds_off_writers()
{
    stderr_capture cap;
    cap.take();
#ifdef _WIN32
    _lock_file(stderr);
#else
    flockfile(stderr);
#endif
    std::thread other([] { std::fputc('x', stderr); });
    bool arrived = false;
    for (int i = 0; i < 20 && !arrived; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        arrived = !cap.take().empty();
    }
#ifdef _WIN32
    _unlock_file(stderr);
#else
    funlockfile(stderr);
#endif
    other.join();
    cap.take();
    return !arrived;
}

// Standard error, the stream and descriptor 2 alike, goes into a pipe
// while this lives, and each piece that arrives is handed to `reader` on a
// thread of its own: for output too large to keep, even in a file.  The
// reader has seen everything once finish() returns.
class stderr_pipe {
public:
    explicit stderr_pipe(std::function<void(const char *, std::size_t)> reader)
    {
        int fds[2];
        std::fflush(stderr);
        if (detail::fd_pipe(fds) != 0)
            detail::capture_failed("making the capture's pipe failed");
        saved_ = detail::fd_dup(2);
        if (saved_ < 0 || detail::fd_dup2(fds[1], 2) != 2)
            detail::capture_failed("sending standard error to the capture's pipe failed");
        detail::fd_close(fds[1]); // descriptor 2 now holds the only write end
#ifdef F_SETPIPE_SZ
        fcntl(2, F_SETPIPE_SZ, 1 << 20); // fewer round trips for gigabytes; a hint only
#endif
        detail::report_to(saved_);
        detail::crash_route_to(saved_, -1, 0);
        const int in = fds[0];
        thread_ = std::thread([in, reader] {
            static char buf[1 << 20];
            long long n;
            while ((n = detail::fd_read(in, buf, sizeof buf)) > 0)
                reader(buf, static_cast<std::size_t>(n));
            detail::fd_close(in);
        });
    }
    void finish()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        if (detail::fd_dup2(saved_, 2) != 2) // closes the write end: the reader sees the end
            detail::capture_failed("putting standard error back failed");
        detail::crash_route_to(-1, -1, 0);
        detail::fd_close(saved_);
        saved_ = -1;
        detail::report_to(2);
        thread_.join();
    }
    ~stderr_pipe() { finish(); }
    stderr_pipe(const stderr_pipe &) = delete;
    stderr_pipe &operator=(const stderr_pipe &) = delete;

private:
    int saved_ = -1;
    std::thread thread_;
};
#endif // OPTSCAN_TESTS_BARE_METAL

// While one lives, wide diagnostics leave as UTF-8, where they can: on
// Windows always (standard error is never a console in the tests),
// elsewhere under a UTF-8 locale, where the C library has one; ok() says
// whether it does.  Under the locale "C" (narrow()), a character beyond
// ASCII cannot be written there, and comes out as '?'.
class wide_encoding {
public:
    enum kind { utf8, narrow };
    explicit wide_encoding(kind k)
    {
        const char *was = std::setlocale(LC_CTYPE, nullptr);
        saved_ = was != nullptr ? was : "C";
#ifdef _WIN32
        ok_ = k == utf8;
#else
        if (k == narrow) {
            ok_ = std::setlocale(LC_CTYPE, "C") != nullptr;
            return;
        }
        for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if (std::setlocale(LC_CTYPE, name) != nullptr) {
                ok_ = true;
                break;
            }
#endif
    }
    ~wide_encoding() { std::setlocale(LC_CTYPE, saved_.c_str()); }
    wide_encoding(const wide_encoding &) = delete;
    wide_encoding &operator=(const wide_encoding &) = delete;
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

// While one lives, the library's wide lines go to a console that is this
// one: the module that holds the library (the program, or the DLL) finds
// through its imports that standard error is a console, and each call of
// WriteConsoleW is kept as one of pieces(), the units as handed to it.
// Only Windows writes lines to a console; ok() is false elsewhere, and
// where the module imports neither function.  `in_library` is a function
// of the library, which names the module.
class console_capture {
public:
    template <class F> explicit console_capture(F *in_library)
    {
#ifdef _WIN32
        HMODULE module = nullptr;
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(in_library), &module))
            return;
        mode_ = import_slot(module, "GetConsoleMode");
        write_ = import_slot(module, "WriteConsoleW");
        if (mode_ == nullptr || write_ == nullptr)
            return;
        pieces_now() = &pieces_;
        was_mode_ = swap(mode_, reinterpret_cast<void *>(&fake_mode));
        was_write_ = swap(write_, reinterpret_cast<void *>(&fake_write));
#else
        (void)in_library;
#endif
    }
    ~console_capture()
    {
#ifdef _WIN32
        if (was_write_ != nullptr) {
            swap(mode_, was_mode_);
            swap(write_, was_write_);
            pieces_now() = nullptr;
        }
#endif
    }
    console_capture(const console_capture &) = delete;
    console_capture &operator=(const console_capture &) = delete;
#ifdef _WIN32
    bool ok() const { return was_write_ != nullptr; }
#else
    bool ok() const { return false; }
#endif
    const std::vector<std::wstring> &pieces() const { return pieces_; }

private:
    std::vector<std::wstring> pieces_;
#ifdef _WIN32
    static std::vector<std::wstring> *&pieces_now()
    {
        static std::vector<std::wstring> *now = nullptr;
        return now;
    }
    static BOOL WINAPI fake_mode(HANDLE, LPDWORD mode)
    {
        *mode = ENABLE_PROCESSED_OUTPUT;
        return TRUE;
    }
    static BOOL WINAPI fake_write(HANDLE, const VOID *text, DWORD n, LPDWORD written, LPVOID)
    {
        pieces_now()->emplace_back(static_cast<const wchar_t *>(text), n);
        *written = n;
        return TRUE;
    }
    // The slot of the module's import address table that the loader
    // filled for the function of this name, or null.
    static void **import_slot(HMODULE module, const char *name)
    {
        auto *const base = reinterpret_cast<unsigned char *>(module);
        const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(
            base + reinterpret_cast<const IMAGE_DOS_HEADER *>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (imports.VirtualAddress == 0)
            return nullptr;
        for (auto *d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress); d->Name != 0;
             ++d) {
            if (d->OriginalFirstThunk == 0)
                continue; // no names to read
            auto *names = reinterpret_cast<const IMAGE_THUNK_DATA *>(base + d->OriginalFirstThunk);
            auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->FirstThunk);
            for (; names->u1.AddressOfData != 0; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                    continue;
                const auto *by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char *>(by_name->Name), name) == 0)
                    return reinterpret_cast<void **>(&slots->u1.Function);
            }
        }
        return nullptr;
    }
    static void *swap(void **slot, void *with)
    {
        DWORD was;
        if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was))
            std::abort();
        void *const old = *slot;
        *slot = with;
        VirtualProtect(slot, sizeof *slot, was, &was);
        return old;
    }
    void **mode_ = nullptr, **write_ = nullptr;
    void *was_mode_ = nullptr, *was_write_ = nullptr;
#endif
};

} // namespace platform

#endif // OPTSCAN_TESTS_PLATFORM_H
