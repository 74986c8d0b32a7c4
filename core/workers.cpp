/*
 * Runs one piece of work on several threads at once and carries on with fewer when the system
 * refuses some.
 */
#include "core/workers.h"

#include <atomic>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/platform.h"

unsigned RunOnThreads(unsigned count, const std::function<void()>& work) {
    unsigned started = 1;
    {
        std::vector<std::jthread> workers;  // joined at the end of this block
        try {
            for (; started < count; ++started) workers.emplace_back(work);
        } catch (const std::system_error&) {
            // With `count` 4 and the third creation refused, `started` is 3, the calling thread
            // included.
            NoteThreadsRefused(started, count);
        }
        work();
    }
    return started;
}

void NoteThreadsRefused(unsigned started, unsigned wanted) {
    static std::atomic<bool> noted = false;
    // The atomic exchange lets a single caller see false, even when several arrive together.
    if (noted.exchange(true)) return;
    platform::StderrWrite("vort: " + std::to_string(wanted) + " tarefas pedidas, " + std::to_string(started) +
                          " puderam ser iniciadas; o trabalho segue com elas\n");
}
