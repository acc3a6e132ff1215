#pragma once

// A large store makes a fresh process spend much of its start-up in page faults of the growing
// heap. glibc's malloc asks the kernel for transparent huge pages when its tunable
// "glibc.malloc.hugetlb" is set, and glibc reads tunables only when a process starts: so the
// program, first thing in main, starts itself once more with the tunable added to the
// environment. Nothing happens when the tunable is already set or the restart was already made;
// when the restart fails, the process goes on with the ordinary heap.
void RestartWithHugePageHeap(char** argv);

// Large blocks (up to 32 MB: the text of a big store, an event log, a firmware image) come from
// the heap rather than from mappings of their own, so that once such a block is freed, what is
// made next reuses its pages instead of faulting in new ones: after a store's text is parsed, its
// objects are made in the text's memory. glibc raises its threshold this far by itself, but only
// after the first large block is freed; the program starts with it.
void KeepLargeBlocksInHeap();

// Every thread allocates from the one heap. glibc gives each thread that allocates a heap of its
// own, which takes 64 MiB of address space at once: under a limit on the address space
// (ulimit -v) a few of them leave no room for the next thread's stack, and a window whose
// painting waits for that thread never appears. The program's threads allocate little.
void ShareOneHeap();
