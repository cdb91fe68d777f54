#pragma once

// Sets the heap up for a long-lived process that loads on several threads and then mostly waits (glibc; elsewhere
// it does nothing). Every thread allocates from one shared heap, so what one loader frees another can reuse and
// no heap of a thread stays half empty after its burst of loading; and a block of 128 KiB or more (a text read
// whole, an image) is always mapped on its own and handed back to the system when freed, instead of the C
// library raising that bound after the first such block and leaving the rest as holes in the heap.
// Call it once, first in main: a thread takes its heap when it first allocates.
void setUpHeap();

// Hands the heap's free pages back to the system. Loading years of data reads and parses large texts on
// several threads; once they are read, what they took is free but still counted against the process, scattered
// through each thread's heap. Where the C library offers it (glibc) this gives those pages back; elsewhere it
// does nothing. It takes a few milliseconds and locks each heap in turn: run it off the UI thread, once a burst
// of loading is over.
void returnFreedMemory();
