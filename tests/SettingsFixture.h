#pragma once
// Each settings test gets its own empty configuration folder and a program file name
// of its choosing; the real executable and the user's settings are never involved.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "TestFiles.h"
#include "platform/Registry.h"

namespace bowmend::test {

class TSettingsFixture : public ::testing::Test {
protected:
    TSettingsFixture() { ::setenv("XDG_CONFIG_HOME", FConfig.Path().c_str(), 1); }
    ~TSettingsFixture() override { SetRegistryStoreFolder(HKeyLocalMachine, ""); }

    std::string ConfigFile(const std::string& relative) const { return FConfig.File(relative); }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(ConfigFile(relative));
    }
    static std::string ReadText(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteText(const std::string& file, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Runs body in a child process under an ordinary user, since file permissions do not
    // bind root: the child's exit status, or 77 when no user could be taken.
    static int AsOrdinaryUser(const std::function<int()>& body) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(77);
            _exit(body());
        }
        int status = -1;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    static std::string KeyText(const std::string& section, const std::string& lines) {
        return "REGEDIT4\n\n[" + section + "]\n" + lines + "\n";
    }

    TTempDir FConfig;
};

}  // namespace bowmend::test
