// Work shared among threads that may not all start: a process or task limit, or an address
// space too small for one more stack, refuses a thread, and the work goes on with the threads
// that did start (the calling thread at least), as it would with that many jobs.
#pragma once

#include <functional>

// Runs `work` on the calling thread and on up to `count` - 1 threads more, as many as can be
// started, and waits for them all; each call of `work` takes its share until none is left. Gives
// the number of threads that ran it (1 at least); when some could not be started, says so on
// standard error, once in the process.
unsigned RunOnThreads(unsigned count, const std::function<void()>& work);

// Says once in the process, on standard error, that only `started` of the `wanted` threads could
// be started.
void NoteThreadsRefused(unsigned started, unsigned wanted);
