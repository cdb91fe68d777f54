#pragma once

// Puts a thin file layer in front of SQLite's default one, once per process. It gathers the appends a commit
// makes to a write-ahead log (two small writes per page: a frame header and the page) and hands them to the
// system as one write when SQLite flushes the log, instead of a thousand system calls for a large value.
//
// Nothing SQLite relies on changes: the log holds the same bytes in the same order, every flush, truncation,
// size query and read of the log first writes out what is gathered, and so does every barrier or lock on a
// database's shared index, which is where a commit becomes visible to other connections. Only the moment the
// bytes reach the system moves, and never past a flush: a commit still reports success only once its frames
// are written and flushed. Database and journal files pass straight through.
void installLogWriteBuffer();
