#pragma once

// Sets the heap up for a long-lived process that loads and builds in bursts and then mostly waits (glibc;
// elsewhere it does nothing): a block of 128 KiB or more (a text read whole, an image) is always mapped on its
// own and handed back to the system when freed. Left to itself, the C library raises that bound after the first
// such block is freed, and the large blocks of every later burst become holes in the heap that no trim can
// return. Call it once, first in main.
void setUpHeap();

// Hands the heap's free pages back to the system. Loading years of data reads and parses large texts on
// several threads; once they are read, what they took is free but still counted against the process, scattered
// through each thread's heap. Where the C library offers it (glibc) this gives those pages back; elsewhere it
// does nothing. It takes a few milliseconds and locks each heap in turn: run it off the UI thread, once a burst
// of loading is over.
void returnFreedMemory();
