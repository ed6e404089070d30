/* SPDX-License-Identifier: MIT */
// What the in-process tests need from the operating system and its C
// runtime, in one place: the page size, memory behind which access faults,
// the environment, standard error caught in a file, threads, and the
// writes a console is handed on Windows.  A bare-metal target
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
#include <sys/mman.h> // mmap, mprotect
#include <unistd.h>   // sysconf, dup, dup2, close, lseek, read, write, pipe, _exit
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
// Standard error, the stream and descriptor 2 alike, goes to a temporary
// file while a capture lives; take() gives what arrived since the last
// take().  A capture made while another lives shares its redirection and
// gives what arrives from its own start: on Windows each redirection is a
// round trip to the system, so a long run of scans keeps one outer
// capture.  Positions are read at the descriptor, below any stream's
// buffer: descriptor 2 and the file share one position, which stays at the
// end of what was written.
class stderr_capture {
public:
    stderr_capture()
    {
        state &s = shared();
        std::fflush(stderr);
        if (s.depth++ > 0) {
            s.taken = detail::fd_seek(2, 0, SEEK_CUR); // from its own start
            return;
        }
        s.saved = detail::fd_dup(2);
        s.taken = 0; // each outermost capture writes the file from the start
        if (s.saved < 0 || detail::fd_seek(s.fd, 0, SEEK_SET) != 0 || detail::fd_dup2(s.fd, 2) != 2)
            std::abort();
        detail::report_to(s.saved);
    }
    ~stderr_capture()
    {
        state &s = shared();
        if (--s.depth > 0)
            return;
        std::fflush(stderr);
        if (detail::fd_dup2(s.saved, 2) != 2)
            std::abort();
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
            std::abort();
        std::string text(static_cast<std::size_t>(end - s.taken), '\0');
        if (!text.empty()) {
            if (detail::fd_seek(s.fd, s.taken, SEEK_SET) != s.taken ||
                detail::fd_read(s.fd, &text[0], text.size()) != static_cast<long long>(text.size()))
                std::abort();
            s.taken = end;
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
            std::FILE *f = std::tmpfile();
            if (f == nullptr)
                std::abort();
            return detail::fd_of(f);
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
            std::abort();
        saved_ = detail::fd_dup(2);
        if (saved_ < 0 || detail::fd_dup2(fds[1], 2) != 2)
            std::abort();
        detail::fd_close(fds[1]); // descriptor 2 now holds the only write end
#ifdef F_SETPIPE_SZ
        fcntl(2, F_SETPIPE_SZ, 1 << 20); // fewer round trips for gigabytes; a hint only
#endif
        detail::report_to(saved_);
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
            std::abort();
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
