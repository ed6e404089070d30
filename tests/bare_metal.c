/* SPDX-License-Identifier: MIT */
/* What a bare-metal C library lacks that the C++ library's exception
 * classes reach through its random device: never called by the tests, it
 * fails as a system without a source of entropy does. */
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
