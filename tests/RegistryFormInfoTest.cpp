// The window placement memory against a stand-in window that records what it is told.

#include <gtest/gtest.h>

#include <vector>

#include "SettingsFixture.h"
#include "settings/RegistryFormInfo.h"

namespace bowmend::test {
namespace {

constexpr const char* Section = "HKEY_CURRENT_USER\\Software\\Ardenvale\\Tool";
constexpr const char* KeyFile = "Ardenvale/Tool.reg";

// The designed placement: 192, 114, client 705 x 334, a frame of 4 + 4 by 30 + 4.
class TFakeWindow : public IRememberedWindow {
public:
    TWindowState WindowState() const override { return State; }
    // Each setter changes the field and then notes the call, so a test can check the order of the
    // calls as well as their values.
    void SetWindowState(TWindowState state) override { State = state, Said("state", int(state)); }
    int Left() const override { return X; }
    void SetLeft(int left) override { X = left, Said("left", left); }
    int Top() const override { return Y; }
    void SetTop(int top) override { Y = top, Said("top", top); }
    // The outer size follows from the client size and the frame, as on a real window: 705 gives
    // 713 and a height of 334 gives 368.
    int Width() const override { return W + 8; }
    int Height() const override { return H + 34; }
    int ClientWidth() const override { return W; }
    void SetClientWidth(int width) override { W = width, Said("clientwidth", width); }
    int ClientHeight() const override { return H; }
    void SetClientHeight(int height) override { H = height, Said("clientheight", height); }
    std::vector<TScreenArea> Screens() const override { return Areas; }

    void Said(const char* what, int value) {
        Calls.push_back(what + std::string("=") + std::to_string(value));
    }

    TWindowState State = TWindowState::wsNormal;
    int X = 192, Y = 114, W = 705, H = 334;
    std::vector<std::string> Calls;
    // A 1280 x 1024 primary screen with a task bar, and a 1920 x 1080 one to its left.
    std::vector<TScreenArea> Areas{{0, 0, 1280, 984}, {-1920, 0, 1920, 1080}};
};

class RegistryFormInfo : public TSettingsFixture {
protected:
    RegistryFormInfo() {
        SetRegistryProgramPath("somewhere/Tool");
        InitRegistryVariables();
    }
    ~RegistryFormInfo() override { SetRegistryProgramPath(""); }

    using TCalls = std::vector<std::string>;
    // Runs one start of the program on the given stored lines and returns what the window was
    // told. Empty lines write no file, which makes it a first run. The info is declared after the
    // window and so destroyed before it, which matters because its destructor still reads the
    // window in order to store it.
    TCalls Restored(const std::string& storedLines) {
        if (!storedLines.empty()) WriteText(ConfigFile(KeyFile), KeyText(Section, storedLines));
        TFakeWindow window;
        bowmend::TRegistryFormInfo info(window);
        // Creating the info must not move the window; that is left to Restore.
        EXPECT_TRUE(window.Calls.empty());
        info.Restore();
        return window.Calls;
    }
};

TEST_F(RegistryFormInfo, FirstRunPutsTheWindowWhereItWasDesignedAndStoresAllSeven) {
    EXPECT_EQ(Restored(""),
              (TCalls{"state=0", "left=192", "top=114", "clientwidth=705", "clientheight=334"}));
    // The values were written when the info inside Restored was destroyed. They are the designed
    // placement in hex: c0 is 192, 2c1 is 705, and the outer width 2c9 is 713.
    EXPECT_EQ(ReadText(ConfigFile(KeyFile)),
              KeyText(Section,
                      "\"FormState\"=dword:00000000\n\"FormLeft\"=dword:000000c0\n\"FormTop\"="
                      "dword:00000072\n"
                      "\"FormWidth\"=dword:000002c9\n\"FormHeight\"=dword:00000170\n"
                      "\"FormClientWidth\"=dword:000002c1\n\"FormClientHeight\"=dword:0000014e\n"));
}

// Far off: at -3000 a window 1008 wide ends at -1992, left of both screens, so it moves to the
// primary one, with left 0 and top 984 - 834 = 150. Left screen: from -2000 the window reaches to
// -1287 and so overlaps that screen, and the place is kept. Too large: the client size is cut to
// 1280 - 8 = 1272 by 984 - 34 = 950.
TEST_F(RegistryFormInfo, RestoreAppliesStateThenPlaceThenClientSizeWhereTheWindowIsReachable) {
    const struct {
        const char* Name;
        // The outer size stored in the first case, 1 by 1, has no effect on the result; the client
        // size decides. Values that are missing fall back to the designed ones, and a state that
        // is unknown or no number becomes 0.
        const char* Stored;
        TCalls Expected;
    } cases[] = {
        {"maximised far off every screen",
         "\"FormState\"=dword:00000002\n\"FormLeft\"=dword:fffff448\n\"FormTop\"=dword:0000c350\n"
         "\"FormWidth\"=dword:00000001\n\"FormHeight\"=dword:00000001\n"
         "\"FormClientWidth\"=dword:000003e8\n\"FormClientHeight\"=dword:00000320\n",
         {"state=2", "left=0", "top=150", "clientwidth=1000", "clientheight=800"}},
        {"on the screen left of the primary",
         "\"FormLeft\"=dword:fffff830\n\"FormTop\"=dword:00000064\n",
         {"state=0", "left=-2000", "top=100", "clientwidth=705", "clientheight=334"}},
        {"larger than every screen",
         "\"FormLeft\"=dword:00000000\n\"FormTop\"=dword:00000000\n"
         "\"FormClientWidth\"=dword:00007fff\n\"FormClientHeight\"=dword:00007fff\n",
         {"state=0", "left=0", "top=0", "clientwidth=1272", "clientheight=950"}},
        {"minimised, tiny",
         "\"FormState\"=dword:00000001\n\"FormClientWidth\"=dword:00000000\n\"FormClientHeight\"="
         "dword:ffffffff\n",
         {"state=1", "left=192", "top=114", "clientwidth=0", "clientheight=-1"}},
        {"some values only",
         "\"FormLeft\"=dword:00000010\n\"FormClientHeight\"=dword:00000200\n",
         {"state=0", "left=16", "top=114", "clientwidth=705", "clientheight=512"}},
        {"unknown state 7",
         "\"FormState\"=dword:00000007\n",
         {"state=0", "left=192", "top=114", "clientwidth=705", "clientheight=334"}},
        {"unknown state -1",
         "\"FormState\"=dword:ffffffff\n",
         {"state=0", "left=192", "top=114", "clientwidth=705", "clientheight=334"}},
        {"string state",
         "\"FormState\"=\"2\"\n",
         {"state=0", "left=192", "top=114", "clientwidth=705", "clientheight=334"}},
    };
    // Each case overwrites the whole key file, so what the destructor stored for one case does not
    // reach the next.
    for (const auto& c : cases) EXPECT_EQ(Restored(c.Stored), c.Expected) << c.Name;
}

TEST_F(RegistryFormInfo, DestructionStoresTheWindowAsItIsThen) {
    WriteText(ConfigFile(KeyFile),
              KeyText(Section, "\"FormWidth\"=dword:00001000\n\"Phasing\"=dword:00000005\n"));
    TFakeWindow window;
    {
        bowmend::TRegistryFormInfo info(window);
        info.Restore();
        // Set directly, as if the user had moved the window, so these changes do not pass through
        // the setters.
        window.State = TWindowState::wsMaximized;
        window.X = -4, window.Y = -4, window.W = 1920, window.H = 1000;
        // Neither Restore nor a change of the window writes to the file; it must stay as it was
        // until the info is destroyed.
        EXPECT_EQ(ReadText(ConfigFile(KeyFile)),
                  KeyText(Section, "\"FormWidth\"=dword:00001000\n\"Phasing\"=dword:00000005\n"));
    }
    // A value already there keeps its place in the file and new ones follow after it. The outer
    // size is stored with the frame, 1920 + 8 = 1928 (788) and 1000 + 34 = 1034 (40a), and a
    // negative place as its two's complement, -4 as fffffffc. Phasing, which is not the window's,
    // is untouched.
    EXPECT_EQ(ReadText(ConfigFile(KeyFile)),
              KeyText(Section,
                      "\"FormWidth\"=dword:00000788\n\"Phasing\"=dword:00000005\n"
                      "\"FormState\"=dword:00000002\n\"FormLeft\"=dword:fffffffc\n\"FormTop\"="
                      "dword:fffffffc\n"
                      "\"FormHeight\"=dword:0000040a\n"
                      "\"FormClientWidth\"=dword:00000780\n\"FormClientHeight\"=dword:000003e8\n"));
}

}  // namespace
}  // namespace bowmend::test
