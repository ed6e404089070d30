/* SPDX-License-Identifier: MIT */
/* What the startup objects of Microsoft's runtime give every image and
 * Wine's startup library does not: the directory of the image's
 * thread-local data, which the loader copies for each thread, and the
 * index the compiler's thread_local code finds that copy by.  The linker
 * points the image's header at _tls_used. */
unsigned long _tls_index = 0;

#pragma section(".tls", read, write)
#pragma section(".tls$ZZZ", read, write)
#pragma section(".CRT$XLA", long, read)
#pragma section(".CRT$XLZ", long, read)
__declspec(allocate(".tls")) char _tls_start = 0;
__declspec(allocate(".tls$ZZZ")) char _tls_end = 0;
/* No callbacks: the list between these two is empty. */
__declspec(allocate(".CRT$XLA")) void (*const _tls_callbacks_begin)(void) = 0;
__declspec(allocate(".CRT$XLZ")) void (*const _tls_callbacks_end)(void) = 0;

struct tls_directory {
    void *start, *end; /* the data the loader copies */
    unsigned long *index;
    const void *callbacks;
    unsigned long zero_fill, characteristics;
};
const struct tls_directory _tls_used = {&_tls_start, &_tls_end, &_tls_index, &_tls_callbacks_begin + 1, 0, 0};
