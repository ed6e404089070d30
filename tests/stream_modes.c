/* SPDX-License-Identifier: MIT */
/* Everything the library writes, to a stream in a translation mode the
 * program sets: stream_modes STREAM MODE [console | oracle FILE], STREAM
 * "out" or "err", MODE "text", "binary", "u8text", "u16text" or "wtext".
 * To standard error: the diagnostic line of a narrow scan and of a wide
 * one; then to the stream: the help and the fish completion script.  Each
 * names a Cyrillic, a CJK and a beyond-BMP character.  With "console" it
 * says "skipped: " and why when the stream is no console, and leaves the
 * script out.  With "oracle" the library writes nothing: the UTF-8 of FILE
 * goes to the stream as wide characters through the runtime (fputws), as
 * the mode writes them.  On any other system it says "skipped: " at once:
 * the modes are Windows'. */
#include <optscan/getopt.h>

#include <stdio.h>  /* stdout, stderr, printf */
#include <string.h> /* strcmp */
#ifdef _WIN32
#include <fcntl.h> /* _O_TEXT, _O_BINARY, _O_U8TEXT, _O_U16TEXT, _O_WTEXT */
#include <io.h>    /* _setmode, _get_osfhandle */
#include <windows.h>
#endif

static const struct option table[] = {
    {"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB", required_argument, NULL, 'f'}, /* файл */
    {NULL, 0, NULL, 0},
};
static const struct optscan_doc docs[] = {
    {"-f", "\xE5\x90\x8D", NULL, "\xD0\xB6 \xE5\x90\x8D \xF0\x9D\x84\x9E"}, /* 名; ж 名 𝄞 */
    {NULL, NULL, NULL, NULL},
};

static int write_all(FILE *out, int script)
{
    /* --жил名𝄞 */
    static char narrow[] = "--\xD0\xB6\xD0\xB8\xD0\xBB\xE5\x90\x8D\xF0\x9D\x84\x9E";
    static wchar_t wide[] = L"--\u0436\u0438\u043B\u540D\U0001D11E";
    static char prog[] = "prog";
    static wchar_t wprog[] = L"prog";
    char *argv[3];
    wchar_t *wargv[3];
    struct optscan_state st = OPTSCAN_STATE_INIT;
    struct optscan_wstate wst = OPTSCAN_WSTATE_INIT;
    argv[0] = prog;
    argv[1] = narrow;
    argv[2] = NULL;
    wargv[0] = wprog;
    wargv[1] = wide;
    wargv[2] = NULL;
    if (optscan_getopt_long(&st, 2, argv, "f:", table, NULL) != '?')
        return 3;
    {
        static const struct optscan_woption wtable[] = {
            {L"\u0444\u0430\u0439\u043B", required_argument, NULL, 'f'},
            {NULL, 0, NULL, 0},
        };
        if (optscan_wgetopt_long(&wst, 2, wargv, L"f:", wtable, NULL) != '?')
            return 3;
    }
    if (optscan_help(out, "f:", table, docs, 60) != 0)
        return 4;
    if (script && optscan_completion(out, "fish", "prog", "f:", table, docs) != 0)
        return 5;
    return 0;
}

#ifdef _WIN32
/* The UTF-8 of the file at path, as wide characters to out. */
static int oracle(FILE *out, const char *path)
{
    static char bytes[1 << 16];
    static wchar_t wide[1 << 16];
    FILE *in = fopen(path, "rb");
    size_t n;
    int w;
    if (in == NULL)
        return 6;
    n = fread(bytes, 1, sizeof bytes, in);
    fclose(in);
    w = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, (int)n, wide, (int)(sizeof wide / sizeof *wide) - 1);
    if (n == sizeof bytes || (n > 0 && w == 0))
        return 6;
    wide[w] = 0;
    return fputws(wide, out) < 0 || fflush(out) != 0 ? 6 : 0;
}
#endif

int main(int argc, char *argv[])
{
#ifdef _WIN32
    static const struct {
        const char *name;
        int mode;
    } modes[] = {
        {"text", _O_TEXT}, {"binary", _O_BINARY}, {"u8text", _O_U8TEXT}, {"u16text", _O_U16TEXT}, {"wtext", _O_WTEXT},
    };
    FILE *out;
    size_t i;
    if (argc < 3 || (strcmp(argv[1], "out") != 0 && strcmp(argv[1], "err") != 0))
        return 2;
    out = strcmp(argv[1], "out") == 0 ? stdout : stderr;
    for (i = 0; i < sizeof modes / sizeof *modes && strcmp(modes[i].name, argv[2]) != 0; ++i) {
    }
    if (i == sizeof modes / sizeof *modes)
        return 2;
    if (argc == 4 && strcmp(argv[3], "console") == 0) {
        DWORD mode;
        if (!GetConsoleMode((HANDLE)_get_osfhandle(_fileno(out)), &mode)) {
            printf("skipped: the stream is no console here (GetConsoleMode: error %lu)\n", (unsigned long)GetLastError());
            return 0;
        }
    }
    if (_setmode(_fileno(out), modes[i].mode) == -1)
        return 2;
    if (argc == 5 && strcmp(argv[3], "oracle") == 0)
        return oracle(out, argv[4]);
    return write_all(out, argc == 3);
#else
    (void)argc;
    (void)argv;
    (void)write_all;
    printf("skipped: translation modes are Windows'\n");
    return 0;
#endif
}
