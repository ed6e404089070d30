/* SPDX-License-Identifier: MIT */
/* A wide program as its users write one: wmain on Windows (MinGW-w64 with
 * -municode, MSVC), main and the locale's conversion elsewhere.  It scans
 * its command line through the wide interface and prints what it found in
 * UTF-8, one line per result, then the operands; the scanner's diagnostics
 * go to standard error as the library writes them.  With the one argument
 * "console" it writes one diagnostic, where standard error is a console,
 * and otherwise says "skipped: " and why. */
#include <optscan/getopt.h>

#include <stdio.h>  /* putchar, printf */
#include <stdlib.h> /* malloc, mbstowcs, MB_CUR_MAX: the vector outside Windows */
#include <wchar.h>  /* wcscmp, wcslen */
#ifdef _WIN32
#include <io.h> /* _get_osfhandle */
#include <windows.h>
#else
#include <locale.h> /* setlocale */
#endif

/* One character as UTF-8 on standard output. */
static void put_char(unsigned long cp)
{
    if (cp < 0x80) {
        putchar((int)cp);
    } else if (cp < 0x800) {
        putchar((int)(0xC0 | cp >> 6));
        putchar((int)(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        putchar((int)(0xE0 | cp >> 12));
        putchar((int)(0x80 | (cp >> 6 & 0x3F)));
        putchar((int)(0x80 | (cp & 0x3F)));
    } else {
        putchar((int)(0xF0 | cp >> 18));
        putchar((int)(0x80 | (cp >> 12 & 0x3F)));
        putchar((int)(0x80 | (cp >> 6 & 0x3F)));
        putchar((int)(0x80 | (cp & 0x3F)));
    }
}

/* A wide string, its surrogate pairs as the characters they stand for. */
static void put_text(const wchar_t *s)
{
    for (; *s != 0; ++s) {
        unsigned long u = (unsigned long)*s;
        if (u >= 0xD800 && u < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + ((unsigned long)s[1] - 0xDC00);
            ++s;
        }
        put_char(u);
    }
}

/* "-letter" and the argument for a result, "?" and the letter of an
 * error (none for a long name), "operand" and the text for each operand. */
static int scan(int argc, wchar_t **argv)
{
    static const struct optscan_woption names[] = {
        {L"gr\u00f6\u00dfe", required_argument, NULL, 'g'},   /* größe */
        {L"\u540d\u524d", required_argument, NULL, 'n'},      /* 名前 */
        {L"\u0446\u0432\u0435\u0442", optional_argument, NULL, 'c'}, /* цвет */
        {NULL, 0, NULL, 0},
    };
    /* ö, x, the musical symbol G clef (beyond the BMP) and ж with an argument */
    static const wchar_t letters[] = L"\u00f6x\U0001D11E\u0436:";
    struct optscan_wstate st = OPTSCAN_WSTATE_INIT;
    int c, i;
    while ((c = optscan_wgetopt_long(&st, argc, argv, letters, names, NULL)) != -1) {
        if (c == '?') {
            putchar('?');
            if (st.optopt != 0) {
                putchar(' ');
                put_char((unsigned long)st.optopt);
            }
        } else {
            putchar('-');
            put_char((unsigned long)c);
            if (st.optarg != NULL) {
                putchar(' ');
                put_text(st.optarg);
            }
        }
        putchar('\n');
    }
    for (i = st.optind; i < argc; ++i) {
        printf("operand ");
        put_text(argv[i]);
        putchar('\n');
    }
    return 0;
}

#ifdef _WIN32
/* The diagnostic for -й where standard error is a console: the
 * console shows it as the library wrote it, in UTF-16, whatever the
 * console's code page (the test reads the terminal behind it). */
static int console_check(wchar_t *prog)
{
    static wchar_t letter[] = L"-\u0439";
    wchar_t *argv[3];
    struct optscan_wstate st = OPTSCAN_WSTATE_INIT;
    DWORD mode;
    argv[0] = prog;
    argv[1] = letter;
    argv[2] = NULL;
    if (!GetConsoleMode((HANDLE)_get_osfhandle(_fileno(stderr)), &mode)) {
        printf("skipped: standard error is no console here (GetConsoleMode: error %lu)\n",
               (unsigned long)GetLastError());
        return 0;
    }
    printf("console: writing\n");
    fflush(stdout);
    if (optscan_wgetopt(&st, 2, argv, L"a") != '?' || st.optopt != 0x439) {
        printf("console: the scan gave no error for the letter\n");
        return 1;
    }
    return 0;
}

int wmain(int argc, wchar_t *argv[])
{
    if (argc == 2 && wcscmp(argv[1], L"console") == 0)
        return console_check(argv[0]);
    return scan(argc, argv);
}
#else
/* The elements in the locale's encoding, as wide strings. */
int main(int argc, char *argv[])
{
    wchar_t **wargv = (wchar_t **)malloc(((size_t)argc + 1) * sizeof *wargv);
    int i;
    if (setlocale(LC_ALL, "") == NULL || MB_CUR_MAX == 1) {
        printf("skipped: the C library has no multibyte locale here\n");
        return 0;
    }
    if (wargv == NULL)
        return 2;
    for (i = 0; i < argc; ++i) {
        const size_t n = mbstowcs(NULL, argv[i], 0);
        if (n == (size_t)-1 || (wargv[i] = (wchar_t *)malloc((n + 1) * sizeof **wargv)) == NULL) {
            printf("element %d is not text in this locale\n", i);
            return 2;
        }
        mbstowcs(wargv[i], argv[i], n + 1);
    }
    wargv[argc] = NULL;
    return scan(argc, wargv);
}
#endif
