#pragma once
// A forked child that works until a signal ends it, for the tests of what a signal
// leaves behind.

#include <unistd.h>

#include <csignal>
#include <functional>

namespace bowmend::test {

// Runs body in a child with the default action for every signal, handing it the write
// end of a pipe to say it is under way; the read end comes back in ready. body never
// returns while the parent waits.
inline pid_t StartSignalledChild(int& ready, const std::function<void(int said)>& body) {
    int pipe[2];
    if (::pipe(pipe) != 0) return -1;
    const pid_t child = ::fork();
    if (child != 0) {
        ::close(pipe[1]);
        ready = pipe[0];
        return child;
    }
    ::close(pipe[0]);
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) std::signal(signal, SIG_DFL);
    body(pipe[1]);
    _exit(3);
}

}  // namespace bowmend::test
