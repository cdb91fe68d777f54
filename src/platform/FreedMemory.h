#pragma once

// Hands the heap's free pages back to the system. Loading years of data reads and parses large texts on
// several threads; once they are read, what they took is free but still counted against the process, scattered
// through each thread's heap. Where the C library offers it (glibc) this gives those pages back; elsewhere it
// does nothing. It takes a few milliseconds and locks each heap in turn: run it off the UI thread, once a burst
// of loading is over.
void returnFreedMemory();
