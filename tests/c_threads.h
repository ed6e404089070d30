/* SPDX-License-Identifier: MIT */
/* Threads for the C tests: POSIX threads, or Windows' own where the C
 * runtime has none (MSVC's, and clang-cl's against it).  A thread runs
 * fn(arg) and is joined. */
#ifndef OPTSCAN_TESTS_C_THREADS_H
#define OPTSCAN_TESTS_C_THREADS_H

#ifdef _MSC_VER
#include <windows.h> /* CreateThread, WaitForSingleObject */

struct test_thread {
    HANDLE handle;
    void *(*fn)(void *);
    void *arg;
};

static DWORD WINAPI test_thread_main(LPVOID p)
{
    struct test_thread *t = (struct test_thread *)p;
    t->fn(t->arg);
    return 0;
}

/* 0 once the thread runs; t must outlive it. */
static int test_thread_start(struct test_thread *t, void *(*fn)(void *), void *arg)
{
    t->fn = fn;
    t->arg = arg;
    t->handle = CreateThread(NULL, 0, test_thread_main, t, 0, NULL);
    return t->handle != NULL ? 0 : -1;
}

static void test_thread_join(struct test_thread *t)
{
    WaitForSingleObject(t->handle, INFINITE);
    CloseHandle(t->handle);
}
#else
#include <pthread.h> /* MinGW-w64's posix toolchain has them too */

struct test_thread {
    pthread_t handle;
};

static int test_thread_start(struct test_thread *t, void *(*fn)(void *), void *arg)
{
    return pthread_create(&t->handle, NULL, fn, arg);
}

static void test_thread_join(struct test_thread *t) { pthread_join(t->handle, NULL); }
#endif /* _MSC_VER */

#endif /* OPTSCAN_TESTS_C_THREADS_H */
