/*
 * Starts a program with one end of a socket pair as its descriptor 3 and moves bytes over the
 * other end. Send and Receive loop until the whole block has gone through, calling WaitFor before
 * each piece. When the helper fails, the socket is closed first, then Reap collects the process,
 * and then EHelperEnded tells how it went. FSocket and FPid turn to -1 once given back, so the
 * destructor can run the same cleanup again without effect.
 */
#include "HelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

extern char** environ;

namespace bowmend {

namespace {

// How long a helper whose socket closed may take to end before it is killed.
constexpr std::chrono::milliseconds EndingTime{2000};

[[noreturn]] void CannotStart(const std::string& program, int error) {
    throw Exception("Cannot start " + program + ": " + std::strerror(error));
}

// The helper's end, never descriptor 3 itself: a dup2 onto itself would keep close-on-exec.
int HelpersEnd(int end) {
    // The spawn actions replace descriptors 0 to 3, so an end down there could be overwritten
    // before it is copied. That happens when the caller runs with a standard stream closed and
    // socketpair hands out its number.
    if (end > 3) return end;
    const int moved = ::fcntl(end, F_DUPFD_CLOEXEC, 4);
    const int error = errno;
    ::close(end);
    // close may change errno, and the constructor still reads the error of fcntl from it.
    errno = error;
    return moved;
}

// Owns the actions and attributes of one posix_spawn call and frees them when it goes. The helper
// carries out the actions in the order they are added here.
class TSpawnSettings {
public:
    TSpawnSettings(int socket, bool keepErrors) {
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
        if (!keepErrors) posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&Actions, socket, 3);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
        // This also closes the socket's original number, so it must follow the dup2 to 3. Where
        // the call is not available, descriptors stay out of the helper only if they are
        // close-on-exec.
        posix_spawn_file_actions_addclosefrom_np(&Actions, 4);
#endif
        posix_spawnattr_init(&Attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        // Blocked and ignored signals stay so across exec, so the helper would otherwise inherit
        // whatever the calling thread had set.
        posix_spawnattr_setsigmask(&Attributes, &none);
        posix_spawnattr_setsigdefault(&Attributes, &all);
        // Out of the terminal's group: a Ctrl-C ends the caller, which ends its helpers.
        posix_spawnattr_setpgroup(&Attributes, 0);
        // An attribute set above takes effect only if its flag is named here.
        posix_spawnattr_setflags(
            &Attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~TSpawnSettings() {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attributes);
    }
    TSpawnSettings(const TSpawnSettings&) = delete;
    TSpawnSettings& operator=(const TSpawnSettings&) = delete;

    posix_spawn_file_actions_t Actions;
    posix_spawnattr_t Attributes;
};

// The helper leads a process group of its own: whatever it started goes with it.
void KillGroup(pid_t leader) noexcept {
    ::kill(-leader, SIGKILL);
    ::kill(leader, SIGKILL);
}

std::string SignalText(int signal) {
    const char* name = ::strsignal(signal);
    return "signal " + std::to_string(signal) + (name ? std::string(", ") + name : "");
}

}  // namespace

THelperProcess::THelperProcess(const std::string& program,
                               const std::vector<std::string>& arguments,
                               std::chrono::milliseconds patience, bool keepErrors)
    : FPatience(patience) {
    int ends[2];
    // Close-on-exec from the start, so that a program started by another thread at the same moment
    // does not inherit either end.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        CannotStart(program, errno);
    const int theirs = HelpersEnd(ends[1]);
    if (theirs < 0) {
        const int error = errno;
        ::close(ends[0]);
        CannotStart(program, error);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int result = 0;
    {
        TSpawnSettings settings(theirs, keepErrors);
        result = ::posix_spawn(&FPid, program.c_str(), &settings.Actions, &settings.Attributes,
                               argv.data(), environ);
    }
    ::close(theirs);
    // With the caller's copy of the helper's end closed, the helper's death shows as the end of
    // the stream. posix_spawn returns its error instead of setting errno, and since a throwing
    // constructor runs no destructor, the other end is closed by hand.
    if (result != 0) {
        ::close(ends[0]);
        FPid = -1;
        CannotStart(program, result);
    }
    FSocket = ends[0];
}

THelperProcess::~THelperProcess() {
    CloseSocket();
    Reap(false);
}

void THelperProcess::CloseSocket() noexcept {
    if (FSocket >= 0) ::close(FSocket);
    FSocket = -1;
}

// Returns the wait status, or -1 when there is no helper or its end is unknown. It looks at once
// and then after pauses that double from 100 microseconds, 200, 400 and so on to 12800, then stay
// at 20000, so a quick end is noticed quickly. Without kill, the helper has EndingTime to leave by
// itself.
int THelperProcess::Reap(bool kill) noexcept {
    if (FPid < 0) return -1;
    if (kill) KillGroup(FPid);
    const auto deadline = std::chrono::steady_clock::now() + EndingTime;
    auto pause = std::chrono::microseconds(100);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(FPid, &status, WNOHANG);
        if (done == FPid) break;
        if (done < 0 && errno == EINTR) continue;
        // Reaped by someone else (SIGCHLD ignored): how it ended is not known.
        if (done < 0) status = -1;
        if (done < 0) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            KillGroup(FPid);
            // After the kill the end is certain to come, so this wait may block; only a signal
            // makes it start again.
            while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    // The system may give the number to another process once this one is reaped, so it must not be
    // signalled again.
    FPid = -1;
    return status;
}

void THelperProcess::Lost() {
    CloseSocket();
    const int status = Reap(false);
    // A status of -1 is no wait status, so it is kept away from the macros that take one apart.
    if (status >= 0 && WIFSIGNALED(status))
        throw EHelperEnded(EHelperEnded::TWay::Signal, WTERMSIG(status),
                           "ended by " + SignalText(WTERMSIG(status)));
    if (status >= 0 && WIFEXITED(status))
        throw EHelperEnded(EHelperEnded::TWay::ExitStatus, WEXITSTATUS(status),
                           "ended with exit status " + std::to_string(WEXITSTATUS(status)));
    throw EHelperEnded(EHelperEnded::TWay::Unknown, 0, "ended");
}

void THelperProcess::GiveUp(const std::string& why) {
    CloseSocket();
    Reap(true);
    throw EHelperEnded(EHelperEnded::TWay::GivenUp, 0, why);
}

// The patience counts for one wait, not for the whole transfer: each piece that arrives starts it
// anew, as does an interrupting signal.
void THelperProcess::WaitFor(short events) {
    if (FSocket < 0) throw EHelperEnded(EHelperEnded::TWay::Unknown, 0, "ended before");
    pollfd watched{FSocket, events, 0};
    const int wait = static_cast<int>(std::min<long long>(FPatience.count(), INT_MAX));
    for (;;) {
        const int ready = ::poll(&watched, 1, wait);
        // poll also reports a hang-up or an error here, though not asked for them; the send or
        // recv that follows then finds it.
        if (ready > 0) return;
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) Lost();
        CloseSocket();
        Reap(true);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(FPatience).count();
        throw EHelperEnded(EHelperEnded::TWay::Stalled, 0,
                           "made no progress for " + std::to_string(seconds) + " s");
    }
}

void THelperProcess::Send(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const char*>(data);
    while (bytes > 0) {
        WaitFor(POLLOUT);
        // Without MSG_NOSIGNAL, writing to a helper that has gone would raise SIGPIPE and by
        // default end the caller.
        const auto n = ::send(FSocket, p, bytes, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) Lost();
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
}

void THelperProcess::Receive(void* data, std::size_t bytes) {
    auto* p = static_cast<char*>(data);
    while (bytes > 0) {
        WaitFor(POLLIN);
        const auto n = ::recv(FSocket, p, bytes, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // 0 means that the helper closed its end before the whole block came.
        if (n <= 0) Lost();
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
}

}  // namespace bowmend
