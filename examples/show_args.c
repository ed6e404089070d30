/* SPDX-License-Identifier: MIT */
/* The program the wrapper's test starts: writes each argument it gets,
 * element 0 left out, in brackets on a line of its own; on Windows it
 * takes them as wide characters (wmain) and writes them in UTF-8, so that
 * any name shows as it came. */
#include <stdio.h>

#ifdef _WIN32
#include <wchar.h>
#include <windows.h> /* WideCharToMultiByte */

int wmain(int argc, wchar_t *argv[])
{
    int i;
    for (i = 1; i < argc; i++) {
        char buf[4096];
        const int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], (int)wcslen(argv[i]), buf, (int)sizeof buf, NULL, NULL);
        printf("[%.*s]\n", n, buf);
    }
    return 3; /* the wrapper hands the child's status on */
}
#else
int main(int argc, char *argv[])
{
    int i;
    for (i = 1; i < argc; i++)
        printf("[%s]\n", argv[i]);
    return 3; /* the wrapper hands the child's status on */
}
#endif
