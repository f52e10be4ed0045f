// The self-persisting up-down and check box, and a Qt window's placement, on Qt's
// offscreen platform.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "QtTestApplication.h"
#include "SettingsFixture.h"
#include "settings/RegistryFormInfo.h"
#include "settings/WidgetPlacement.h"
#include "settings/qvrCheckBox.h"
#include "settings/qvrUpDown.h"

namespace bowmend::test {
namespace {

// Widgets need an application object. As a global initialiser this runs before main, so the
// environment is registered before the tests start; GoogleTest takes ownership of it and deletes
// it.
const auto* const QtApplication = ::testing::AddGlobalTestEnvironment(new TQtTestApplication<>);

// The same key under two names: this is the heading inside the stored text, and KeyFile is the
// path of the file that holds it.
constexpr const char* Section = "HKEY_CURRENT_USER\\Software\\Ardenvale\\Tool";
constexpr const char* KeyFile = "Ardenvale/Tool.reg";

class QvrControls : public TSettingsFixture {
protected:
    QvrControls() {
        // The path comes before InitRegistryVariables, and its last part, Tool, is also the last
        // part of the key the controls use.
        SetRegistryProgramPath("somewhere/Tool");
        InitRegistryVariables();
    }
    // The program path outlives a single test, so it is emptied again for whatever runs next.
    ~QvrControls() override { SetRegistryProgramPath(""); }

    // Puts a key with just these lines in place before a control loads. An empty string gives the
    // key without values.
    void Store(const std::string& lines) {
        WriteText(ConfigFile(KeyFile), KeyText(Section, lines));
    }
    std::string Stored() const { return ReadText(ConfigFile(KeyFile)); }

    // As the main window designs its phasing control: position 3 of 0 to 39.
    struct TPhasing {
        // Must stay the first member, since the two below are built with its address. It owns them
        // as children, so destroying a TPhasing destroys the up-down too, which is when a loaded
        // one stores its position.
        QWidget Window;
        QLineEdit* Edit = new QLineEdit(&Window);
        TqvrUpDown* UpDown = new TqvrUpDown(&Window);
        // The range is set before the position, so 3 is held to it: with -32768 to 0 the control
        // starts at 0. Loaded is left to the test, because without it the store is not used.
        explicit TPhasing(int min = 0, int max = 39) {
            UpDown->setObjectName("UpDownPhasing");
            UpDown->SetMin(min);
            UpDown->SetMax(max);
            UpDown->SetPosition(3);
            UpDown->SetAssociate(Edit);
            UpDown->SetNamedAs("Phasing");
        }
    };
};

TEST_F(QvrControls, StoredPhasingGoesThroughTheControlsOwnRange) {
    // The low 16 bits count, read as a signed number, and the range is applied afterwards. So
    // 00010003 gives 3, ffff gives -1, or 0 where the minimum is 0, and 00000064, which is 100,
    // stops at 39. A string value is not a number here and leaves the designed 3.
    const struct {
        const char* Stored;
        int Min, Max;
        int Position;
    } cases[] = {
        {"", 0, 39, 3},
        {"\"Phasing\"=dword:0000000c\n", 0, 39, 12},
        {"\"Phasing\"=\"12\"\n", 0, 39, 3},
        {"\"Phasing\"=dword:00010003\n", 0, 39, 3},
        {"\"Phasing\"=dword:0000ffff\n", -100, 100, -1},
        {"\"Phasing\"=dword:ffffffff\n", -100, 100, -1},
        {"\"Phasing\"=dword:00008000\n", -32768, 0, -32768},
        {"\"Phasing\"=dword:0000ffff\n", 0, 39, 0},
        {"\"Phasing\"=dword:00000064\n", 0, 39, 39},
    };
    for (const auto& c : cases) {
        Store(c.Stored);
        TPhasing phasing(c.Min, c.Max);
        // Created after the constructor has set its position, so only changes made by Loaded are
        // counted.
        QSignalSpy changes(phasing.UpDown, &TqvrUpDown::PositionChanged);
        phasing.UpDown->Loaded();
        EXPECT_EQ(phasing.UpDown->Position(), c.Position) << c.Stored;
        EXPECT_EQ(phasing.Edit->text(), QString::number(c.Position)) << c.Stored;
        // A load that ends at the position already held emits nothing.
        EXPECT_EQ(changes.count(), c.Position == 3 ? 0 : 1) << c.Stored;
    }
}

TEST_F(QvrControls, TheUpDownStoresItsPositionOnlyWhenDestroyed) {
    auto phasing = std::make_unique<TPhasing>();
    phasing->UpDown->Loaded();
    phasing->UpDown->SetPosition(17);
    // Neither loading nor moving writes the file.
    EXPECT_FALSE(Exists(KeyFile));
    phasing.reset();
    // 17 is 11 in hexadecimal.
    EXPECT_EQ(Stored(), KeyText(Section, "\"Phasing\"=dword:00000011\n"));
}

TEST_F(QvrControls, TheEditBoxShowsAndAcceptsThePosition) {
    TPhasing phasing;
    QLineEdit& edit = *phasing.Edit;
    TqvrUpDown& upDown = *phasing.UpDown;
    // The keys arrive one by one and the position follows each of them: "50" passes through 5
    // before 50 is held to 39.
    const auto type = [&](const QString& text) {
        edit.clear();
        QTest::keyClicks(&edit, text);
    };
    type("17");
    EXPECT_EQ(upDown.Position(), 17);
    type("50");
    EXPECT_EQ(upDown.Position(), 39);
    type("abc");
    EXPECT_EQ(upDown.Position(), 39);
    // Stands for the user finishing the edit. Only then does the text that is no number give way
    // to the position still held.
    emit edit.editingFinished();
    EXPECT_EQ(edit.text(), "39");
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(upDown.Position(), 38);
    EXPECT_EQ(edit.text(), "38");
    const auto arrows = upDown.findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The order of the children is not relied on; the arrow type tells which button is which.
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    // One click takes 38 to 39, and the other two must stay at the maximum instead of wrapping
    // round.
    for (int i = 0; i < 3; ++i) up->click();
    EXPECT_EQ(upDown.Position(), 39);
    EXPECT_EQ(edit.text(), "39");
}

TEST_F(QvrControls, AStoredTickRunsNoHandlerAndTheTickIsStoredAtExit) {
    // A stored number other than 0 is a tick, and what is written back is just 0 or 1, so 5 comes
    // back as 1.
    const struct {
        const char* Stored;
        bool Checked;
        const char* Written;
    } cases[] = {
        {"", false, "dword:00000000"},
        {"\"CorrectGeometry\"=dword:00000001\n", true, "dword:00000001"},
        {"\"CorrectGeometry\"=dword:00000005\n", true, "dword:00000001"},
        {"\"CorrectGeometry\"=dword:00000000\n", false, "dword:00000000"},
    };
    for (const auto& c : cases) {
        Store(c.Stored);
        auto box = std::make_unique<TqvrCheckBox>("Geometry");
        box->SetNamedAs("CorrectGeometry");
        int handled = 0;
        // Connected before Loaded, so that a signal raised by restoring the tick would be counted.
        QObject::connect(box.get(), &QCheckBox::clicked, [&] { ++handled; });
        QObject::connect(box.get(), &QCheckBox::toggled, [&] { ++handled; });
        QObject::connect(box.get(), &QCheckBox::stateChanged, [&] { ++handled; });
        box->Loaded();
        EXPECT_EQ(box->isChecked(), c.Checked) << c.Stored;
        EXPECT_EQ(handled, 0) << c.Stored;
        box->click();
        // One click raises clicked, toggled and stateChanged once each, which also proves that the
        // handlers were connected.
        EXPECT_EQ(handled, 3) << c.Stored;
        // The second click puts the tick back, so the value written at destruction is the one that
        // was loaded.
        box->click();
        box.reset();
        EXPECT_EQ(Stored(),
                  KeyText(Section, "\"CorrectGeometry\"=" + std::string(c.Written) + "\n"))
            << c.Stored;
    }
}

TEST_F(QvrControls, AnEmptyNamedAsTakesTheObjectName) {
    {
        TqvrCheckBox named;
        named.setObjectName("CheckBoxCorrectGeometry");
        named.Loaded();
        EXPECT_EQ(named.NamedAs(), "CheckBoxCorrectGeometry");
        TqvrUpDown unnamed;
        unnamed.Loaded();
        // With no object name either, the name stays empty and the position goes to the key's
        // default value, written as @.
        EXPECT_EQ(unnamed.NamedAs(), "");
        unnamed.SetPosition(7);
    }
    // Each control writes as it is destroyed, and the later write has to keep the value of the
    // earlier one.
    EXPECT_EQ(Stored(),
              KeyText(Section, "@=dword:00000007\n\"CheckBoxCorrectGeometry\"=dword:00000000\n"));
}

TEST_F(QvrControls, TwoControlsOfOneNameShareTheValueAndTheLastDestroyedWins) {
    // Both load 5 and then move to 7 and 9, so the stored number tells whose write came last.
    for (bool firstDiesLast : {true, false}) {
        Store("\"Phasing\"=dword:00000005\n");
        auto first = std::make_unique<TPhasing>();
        auto second = std::make_unique<TPhasing>();
        first->UpDown->Loaded();
        second->UpDown->Loaded();
        EXPECT_EQ(first->UpDown->Position(), 5);
        EXPECT_EQ(second->UpDown->Position(), 5);
        first->UpDown->SetPosition(7);
        second->UpDown->SetPosition(9);
        (firstDiesLast ? second : first).reset();
        (firstDiesLast ? first : second).reset();
        EXPECT_EQ(Stored(), KeyText(Section, firstDiesLast ? "\"Phasing\"=dword:00000007\n"
                                                           : "\"Phasing\"=dword:00000009\n"));
    }
}

TEST_F(QvrControls, WithoutLoadedTheStoreIsNeverTouched) {
    {
        TPhasing phasing;
        TqvrCheckBox box;
        box.SetNamedAs("CorrectGeometry");
        phasing.UpDown->SetPosition(20);
        box.setChecked(true);
    }
    // Not even the folder is created.
    EXPECT_FALSE(Exists("Ardenvale"));
    Store("\"Phasing\"=dword:0000000c\n");
    const std::string before = Stored();
    {
        TPhasing phasing;
        EXPECT_EQ(phasing.UpDown->Position(), 3);
    }
    EXPECT_EQ(Stored(), before);
}

TEST_F(QvrControls, ASecondLoadedReadsNothingMore) {
    Store("\"Phasing\"=dword:0000000c\n");
    TPhasing phasing;
    phasing.UpDown->Loaded();
    // 20 differs from the stored 12, so a second read would show.
    phasing.UpDown->SetPosition(20);
    phasing.UpDown->Loaded();
    EXPECT_EQ(phasing.UpDown->Position(), 20);
}

TEST_F(QvrControls, AQtWindowComesBackWhereItWasWithinItsOwnMinimumSize) {
    // The numbers are -30, 40, 100 and 50. The size is below the window's minimum, and the left
    // edge is off the screen but the window can still be reached.
    Store(
        "\"FormLeft\"=dword:ffffffe2\n\"FormTop\"=dword:00000028\n"
        "\"FormClientWidth\"=dword:00000064\n\"FormClientHeight\"=dword:00000032\n");
    QWidget window;
    window.setMinimumSize(400, 300);
    window.setGeometry(192, 114, 705, 334);
    TWidgetPlacement placement(window);
    {
        // Lives in its own block because the placement is stored when it is destroyed. The window
        // and the adapter are declared outside, so they are still there at that point.
        TRegistryFormInfo info(placement);
        info.Restore();
        EXPECT_EQ(window.pos(), QPoint(-30, 40));
        // 100 x 50 is raised to the minimum size.
        EXPECT_EQ(window.size(), QSize(400, 300));
        window.resize(640, 480);
    }
    // The default 0 would show a value that had not been written.
    TRegistryInteger clientWidth("FormClientWidth", 0), clientHeight("FormClientHeight", 0);
    EXPECT_EQ(clientWidth.Value(), 640);
    EXPECT_EQ(clientHeight.Value(), 480);
}

TEST_F(QvrControls, AQtWindowStoredOutOfReachComesBackOnThePrimaryScreen) {
    // A 1024 x 768 primary screen and a 1280 x 1024 one to its right.
    const auto screens = [] {
        // Fixed screens make the expected places independent of the desktop the test runs on.
        return std::vector<TScreenArea>{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}};
    };
    // 1500, 400 lies on the second screen and is kept. -3000, 50000 is on neither, so the window
    // is moved to the nearest place wholly on the primary one, with its top at 768 - 334 = 434. A
    // size of 32767 is cut down to the primary screen.
    const struct {
        const char* Name;
        const char* Stored;
        QRect Expected;
    } cases[] = {
        {"on the second screen", "\"FormLeft\"=dword:000005dc\n\"FormTop\"=dword:00000190\n",
         QRect(1500, 400, 705, 334)},
        {"off every screen", "\"FormLeft\"=dword:fffff448\n\"FormTop\"=dword:0000c350\n",
         QRect(0, 768 - 334, 705, 334)},
        {"larger than every screen",
         "\"FormLeft\"=dword:00000064\n\"FormTop\"=dword:00000064\n"
         "\"FormClientWidth\"=dword:00007fff\n\"FormClientHeight\"=dword:00007fff\n",
         QRect(0, 0, 1024, 768)},
    };
    for (const auto& c : cases) {
        Store(c.Stored);
        QWidget window;
        window.setGeometry(192, 114, 705, 334);
        TWidgetPlacement placement(window, screens);
        // The temporary ends with this statement, so it stores the placement again before the
        // geometry is checked; the next case writes its own values first.
        TRegistryFormInfo(placement).Restore();
        EXPECT_EQ(window.geometry(), c.Expected) << c.Name;
    }
}

TEST_F(QvrControls, WithoutScreensOfItsOwnThePlacementUsesTheDesktops) {
    Store(
        "\"FormLeft\"=dword:fffff448\n\"FormTop\"=dword:0000c350\n"
        "\"FormClientWidth\"=dword:00007fff\n\"FormClientHeight\"=dword:00007fff\n");
    QWidget window;
    window.setGeometry(192, 114, 705, 334);
    TWidgetPlacement placement(window);
    TRegistryFormInfo(placement).Restore();
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    // Far off and too large at once, the window fills the available area, which leaves out space
    // the desktop keeps for itself, such as a task bar.
    EXPECT_EQ(window.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
}

}  // namespace
}  // namespace bowmend::test
