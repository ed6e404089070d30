/* SPDX-License-Identifier: MIT */
/* What Debian's bare-metal newlib lacks that its C++ library reaches: the
 * exception classes pull in the random device, which names getentropy;
 * never called, it fails as a system without a source of entropy does. */
#include <errno.h>
#include <stddef.h>

int getentropy(void *buffer, size_t length);

int getentropy(void *buffer, size_t length)
{
    (void)buffer;
    (void)length;
    errno = ENOSYS;
    return -1;
}

/* GoogleTest's paths: a bare-metal system has no directories. */
char *getcwd(char *buffer, size_t size);
int mkdir(const char *path, unsigned mode);

char *getcwd(char *buffer, size_t size)
{
    (void)buffer;
    (void)size;
    errno = ENOSYS;
    return NULL;
}

int mkdir(const char *path, unsigned mode)
{
    (void)path;
    (void)mode;
    errno = ENOSYS;
    return -1;
}
