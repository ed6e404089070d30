/* SPDX-License-Identifier: MIT */
/* wrapper [-n|--dry-run] PROGRAM [ARGUMENT]...: starts PROGRAM with every
 * element of the command line that is not the wrapper's own, in the order
 * given, options and operands alike.  The wrapper knows only -n and
 * --dry-run (which prints the command, quoted so that it can be run as
 * printed, instead of starting it); everything else, "-v",
 * "--color=never", "-vx" with its v, is passed on whole.  PROGRAM is the
 * first operand: the first element left that does not begin with '-'.
 * "--" ends the wrapper's options, and goes to nobody.  On Windows it
 * takes its command line as wide characters (wmain), so that any name
 * reaches the child whole, and refuses a batch file, whose arguments
 * cmd.exe would read as commands. */
#include <optscan/getopt.h>
#include <stdio.h>
#include <string.h>

/* What differs between the platforms: the characters of the command line
 * and the scan over them, how an argument is quoted, how the child
 * starts. */
#ifdef _WIN32
#include <process.h> /* _wspawnvp */
#include <stdint.h>  /* intptr_t: what it returns */
#include <stdlib.h>  /* malloc: the quoted arguments; _wsearchenv's buffer size */
#include <wchar.h>   /* wcslen, wcspbrk, wcsrchr, _wcsicmp */
#include <windows.h> /* WideCharToMultiByte */
typedef wchar_t tchar;
#define T(s) L##s
typedef struct optscan_wstate scan_state;
typedef struct optscan_woption long_option;
#define SCAN_INIT OPTSCAN_WSTATE_INIT
#define scan_flags optscan_wsetflags
#define scan optscan_wgetopt_long
#define MAIN wmain
#else
#include <unistd.h> /* execvp */
typedef char tchar;
#define T(s) s
typedef struct optscan_state scan_state;
typedef struct option long_option;
#define SCAN_INIT OPTSCAN_STATE_INIT
#define scan_flags optscan_setflags
#define scan optscan_getopt_long
#define MAIN main
#endif

/* Text to a stream: on Windows as UTF-8. */
static void put(FILE *out, const tchar *s)
{
#ifdef _WIN32
    const int n = WideCharToMultiByte(CP_UTF8, 0, s, (int)wcslen(s), NULL, 0, NULL, NULL);
    char *buf = n > 0 ? malloc((size_t)n) : NULL;
    if (buf != NULL && WideCharToMultiByte(CP_UTF8, 0, s, (int)wcslen(s), buf, n, NULL, NULL) == n)
        fwrite(buf, 1, (size_t)n, out);
    free(buf);
#else
    fputs(s, out);
#endif
}

#ifdef _WIN32
/* The C runtime joins a spawned program's arguments with spaces, as they
 * are, and the child's runtime splits its command line again: an argument
 * with a space, a tab or a double quote in it, or an empty one, is quoted
 * so that it arrives whole.  Backslashes count only in front of a double
 * quote, where each is doubled, the quote escaped. */
static tchar *quoted(tchar *arg)
{
    size_t n = 3, backslashes = 0;
    const tchar *p;
    tchar *q, *out;
    if (*arg != 0 && wcspbrk(arg, L" \t\"") == NULL)
        return arg;
    for (p = arg; *p != 0; p++)
        n += *p == '"' || *p == '\\' ? 2 : 1;
    if ((out = q = malloc(n * sizeof *out)) == NULL)
        return NULL;
    *q++ = '"';
    for (p = arg;; p++) {
        if (*p == '\\') {
            backslashes++;
            continue;
        }
        /* in front of a quote, the closing one too, each backslash doubled */
        for (; backslashes > 0; backslashes--) {
            if (*p == '"' || *p == 0)
                *q++ = '\\';
            *q++ = '\\';
        }
        if (*p == 0)
            break;
        if (*p == '"')
            *q++ = '\\';
        *q++ = *p;
    }
    *q++ = '"';
    *q = 0;
    return out;
}

/* Whether the program that _wspawnvp starts for name is a batch file: its
 * own extension, or without one the first of .com, .exe, .bat and .cmd
 * found beside the wrapper's directory or on PATH, as _wspawnvp looks. */
static int is_batch(const tchar *name)
{
    static const tchar *const exts[] = {L".com", L".exe", L".bat", L".cmd"};
    const tchar *base = name, *dot;
    tchar path[MAX_PATH], found[MAX_PATH];
    size_t i, n = wcslen(name);
    for (i = 0; i < n; i++)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':')
            base = name + i + 1;
    if ((dot = wcsrchr(base, '.')) != NULL)
        return _wcsicmp(dot, L".bat") == 0 || _wcsicmp(dot, L".cmd") == 0;
    if (n + 5 > MAX_PATH)
        return 0;
    for (i = 0; i < sizeof exts / sizeof *exts; i++) {
        wcscpy(path, name);
        wcscat(path, exts[i]);
        found[0] = 0;
        if (base == name)
            _wsearchenv(path, L"PATH", found);
        else if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES)
            found[0] = 1;
        if (found[0] != 0)
            return i >= 2;
    }
    return 0;
}
#else
/* An argument as sh reads it back: as it is when it holds only letters,
 * digits and -_./=:,+@%, else in single quotes, each ' as '\''. */
static void put_quoted(FILE *out, const char *arg)
{
    if (*arg != '\0' && arg[strspn(arg, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_./=:,+@%")] == '\0') {
        fputs(arg, out);
        return;
    }
    fputc('\'', out);
    for (; *arg != '\0'; arg++)
        if (*arg == '\'')
            fputs("'\\''", out);
        else
            fputc(*arg, out);
    fputc('\'', out);
}
#endif

int MAIN(int argc, tchar *argv[])
{
    static const long_option longopts[] = {
        {T("dry-run"), no_argument, NULL, 'n'},
        {NULL, 0, NULL, 0},
    };
    scan_state st = SCAN_INIT;
    tchar **child, *name;
    int c, i, program, dry_run = 0;

    /* Exact names: "--dry" might be an option of the program's. */
    scan_flags(&st, OPTSCAN_PASS_UNKNOWN | OPTSCAN_EXACT_NAMES);
    while ((c = scan(&st, argc, argv, T("n"), longopts, NULL)) != -1)
        if (c == 'n')
            dry_run = 1;
        else
            return 2; /* "--dry-run=1": reported on stderr */
    for (program = st.optind; program < argc && argv[program][0] == '-'; program++)
        ;
    if (program == argc) {
        fputs("usage: ", stderr);
        put(stderr, argv[0]);
        fputs(" [-n|--dry-run] PROGRAM [ARGUMENT]...\n", stderr);
        return 2;
    }
    /* The child's vector in place: the program first, then the rest of
     * argv[optind..] in its order, up to argv's own null. */
    name = argv[program];
    memmove(argv + st.optind + 1, argv + st.optind, sizeof *argv * (size_t)(program - st.optind));
    argv[st.optind] = name;
    child = argv + st.optind;
#ifdef _WIN32
    for (i = 0; child[i] != NULL; i++)
        if ((child[i] = quoted(child[i])) == NULL)
            return 1;
#endif
    if (dry_run) {
        for (i = 0; child[i] != NULL; i++) {
            if (i > 0)
                putchar(' ');
#ifdef _WIN32
            put(stdout, child[i]);
#else
            put_quoted(stdout, child[i]);
#endif
        }
        putchar('\n');
        return 0;
    }
    fflush(stdout);
#ifdef _WIN32
    if (is_batch(name)) {
        put(stderr, argv[0]);
        fputs(": ", stderr);
        put(stderr, name);
        fputs(" is a batch file, which cmd.exe would run reading &, |, <, >, ^ and % in its arguments: not started\n",
              stderr);
        return 126;
    }
    {
        const intptr_t status = _wspawnvp(_P_WAIT, name, (const tchar *const *)child);
        if (status != -1)
            return (int)status;
    }
#else
    execvp(name, child);
#endif
    put(stderr, argv[0]);
    fputs(": cannot start ", stderr);
    put(stderr, name);
    fputc('\n', stderr);
    return 127;
}
