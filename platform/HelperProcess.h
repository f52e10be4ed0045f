#pragma once
// A helper program of ours, started for one task and spoken to over a socket, so that a
// library that crashes or hangs on a hostile file takes only the helper down. It is
// started with posix_spawn, never by a fork that goes on without exec: the callers are
// threaded. Whatever the helper does (dies, stalls, closes early), the caller gets an
// exception, never a hang, a zombie or a descriptor left open.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "Exceptions.h"

namespace bowmend {

// The helper ended or was given up before it answered.
class EHelperEnded : public Exception {
public:
    enum class TWay { Signal, ExitStatus, Stalled, GivenUp, Unknown };
    EHelperEnded(TWay way, int code, const std::string& message)
        : Exception(message), Way(way), Code(code) {}
    TWay Way;
    int Code;  // the signal or the exit status
};

class THelperProcess {
public:
    // Starts program with arguments. The helper finds its end of the socket as
    // descriptor 3, /dev/null as its standard streams (its standard error stays the
    // caller's when keepErrors), no other descriptor of the caller, default signal
    // actions and a process group of its own. patience: how long Receive waits without
    // a byte before it gives the helper up. Raises Exception when it cannot start.
    THelperProcess(const std::string& program, const std::vector<std::string>& arguments,
                   std::chrono::milliseconds patience, bool keepErrors = false);
    // Closes the socket, gives the helper a moment to end, then kills it; always reaps.
    ~THelperProcess();
    THelperProcess(const THelperProcess&) = delete;
    THelperProcess& operator=(const THelperProcess&) = delete;

    // Both raise EHelperEnded when the helper is gone or stalls; it is then reaped.
    void Send(const void* data, std::size_t bytes);
    void Receive(void* data, std::size_t bytes);

    // Kills and reaps the helper, and raises how it went: for an answer that made no sense.
    [[noreturn]] void GiveUp(const std::string& why);

    pid_t Id() const { return FPid; }
    // From now on: a helper that takes long to start may answer quickly once it runs.
    void SetPatience(std::chrono::milliseconds patience) { FPatience = patience; }

private:
    void WaitFor(short events);
    [[noreturn]] void Lost();
    void CloseSocket() noexcept;
    int Reap(bool kill) noexcept;

    pid_t FPid = -1;
    int FSocket = -1;
    std::chrono::milliseconds FPatience;
};

}  // namespace bowmend
