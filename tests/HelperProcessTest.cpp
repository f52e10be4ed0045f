// Helper programs: found where a build or an installation puts them and only where no
// one else could have put them; spoken to over a socket; and whatever they do (end,
// crash, stall), the caller hears why, with no process or descriptor left over.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TestFiles.h"
#include "platform/HelperPath.h"
#include "platform/HelperProcess.h"

namespace bowmend::test {
namespace {

using namespace std::chrono_literals;

THelperProcess Shell(const std::string& script, std::chrono::milliseconds patience = 60s) {
    return THelperProcess("/bin/sh", {"-c", script}, patience);
}

TEST(HelperProcess, TalksOverTheSocketOnDescriptorThree) {
    THelperProcess echo = Shell("exec cat <&3 >&3");
    echo.Send("abc", 3);
    char back[3] = {};
    echo.Receive(back, 3);
    EXPECT_EQ(std::string(back, 3), "abc");
}

TEST(HelperProcess, HowAHelperEndedIsTold) {
    const struct {
        const char* Script;
        EHelperEnded::TWay Way;
        int Code;
        std::chrono::milliseconds Patience = 60s;
    } cases[] = {
        {"exit 7", EHelperEnded::TWay::ExitStatus, 7},
        {"kill -SEGV $$", EHelperEnded::TWay::Signal, SIGSEGV},
        // Closing its end early is no answer either: it is given a moment, then killed.
        {"exec 3>&-; sleep 100", EHelperEnded::TWay::Signal, SIGKILL},
        {"sleep 100", EHelperEnded::TWay::Stalled, 0, 500ms},
    };
    for (const auto& c : cases) {
        THelperProcess helper = Shell(c.Script, c.Patience);
        char byte = 0;
        try {
            helper.Receive(&byte, 1);
            ADD_FAILURE() << c.Script << ": a byte came";
        } catch (const EHelperEnded& ended) {
            EXPECT_EQ(ended.Way, c.Way) << c.Script << ": " << ended.what();
            EXPECT_EQ(ended.Code, c.Code) << c.Script << ": " << ended.what();
        }
        // Gone before Send too: told, never a SIGPIPE.
        EXPECT_THROW(helper.Send("x", 1), EHelperEnded) << c.Script;
    }
}

// Dead: gone, or a zombie its new parent has yet to reap.
bool Dead(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && line.substr(close + 2, 1) == "Z";
}

// A helper's own children, which hold its socket open, go with it.
TEST(HelperProcess, WhatAHelperStartedGoesWithIt) {
    THelperProcess helper = Shell("sleep 100 & echo $! >&3; wait", 60s);
    std::string child;
    for (char byte = 0; byte != '\n';) {
        helper.Receive(&byte, 1);
        child += byte;
    }
    helper.SetPatience(300ms);
    char byte = 0;
    EXPECT_THROW(helper.Receive(&byte, 1), EHelperEnded);
    bool dead = false;
    for (int wait = 0; wait < 200 && !dead; ++wait) {
        dead = Dead(std::stoi(child));
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(dead);
}

TEST(HelperProcess, ManyHelpersLeaveNoProcessNorDescriptor) {
    const auto descriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator{});
    };
    const auto before = descriptors();
    for (int i = 0; i < 50; ++i) {
        THelperProcess helper = Shell(i % 2 ? "exit 0" : "exec cat <&3 >&3");
        try {
            helper.Send("x", 1);
        } catch (const EHelperEnded&) {
            // The one that exits may be gone already.
        }
    }
    EXPECT_EQ(descriptors(), before);
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(HelperPath, OnlyHelpersNoOneElseCouldHavePutThere) {
    TTempDir dir;
    const std::string helper = dir.File("helper");
    std::ofstream(helper) << "#!/bin/sh\n";
    const THelperPlaces places{"helper", "BOWMEND_TEST_HELPER", "bowmend", dir.Path()};
    ::chmod(helper.c_str(), 0755);
    EXPECT_EQ(FindHelper(places), helper);
    ::chmod(helper.c_str(), 0757);
    try {
        FindHelper(places);
        ADD_FAILURE() << "a helper anyone may change was taken";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("helper is missing; it was looked for in"),
                  std::string::npos)
            << e.what();
    }
    ::setenv("BOWMEND_TEST_HELPER", "/the/one/named", 1);
    EXPECT_EQ(FindHelper(places), "/the/one/named");
    ::unsetenv("BOWMEND_TEST_HELPER");
}

}  // namespace
}  // namespace bowmend::test
