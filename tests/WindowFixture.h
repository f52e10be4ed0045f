#pragma once
// A main window on the offscreen platform with its own settings folder, a pointer that
// the test puts where it likes, and the messages and errors collected instead of shown.

#include <gtest/gtest.h>

#include <QPoint>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

#include "SettingsFixture.h"
#include "TestFiles.h"
#include "app/BowmendForm.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

// The window's private state, for tests only.
struct TFormBowmendProbe {
    static const std::string& SourceFileName(const TFormBowmend& f) { return f.FSourceFileName; }
    static bool SaveAsBitmap(const TFormBowmend& f) { return f.FSaveAsBitmap; }
    static TExtBitmap& Source(const TFormBowmend& f) { return *f.FSourceImage; }
    static TExtBitmap& Dest(const TFormBowmend& f) { return *f.FDestImage; }
    static const TSampleImage& SourceSamples(const TFormBowmend& f) { return f.FSourceSamples; }
    static const TSampleImage& ResultSamples(const TFormBowmend& f) { return f.FResultSamples; }
    static int ScrollLeft(const TFormBowmend& f) { return f.FScrollLeft; }
    static int ScrollTop(const TFormBowmend& f) { return f.FScrollTop; }
    static bool HasResult(const TFormBowmend& f) { return f.FHasResult; }
};

namespace test {

constexpr const char* WindowKeyFile = "Ardenvale/bowmend.reg";
constexpr const char* WindowSection = "HKEY_CURRENT_USER\\Software\\Ardenvale\\bowmend";

class TWindowFixture : public TSettingsFixture {
protected:
    using Probe = TFormBowmendProbe;

    TWindowFixture();
    ~TWindowFixture() override;

    // A shown window whose timers only tick when the test says so.
    std::unique_ptr<TFormBowmend> Open();

    // Image files in the test's folder, with a pattern that differs from pixel to pixel.
    std::string WriteBmp(const std::string& name, int width, int height,
                         TPixelFormat format = TPixelFormat::pf24bit, unsigned seed = 1);
    std::string WriteJpeg(const std::string& name, int width, int height);
    static void FillPattern(TExtBitmap& image, unsigned seed);

    // A point in screen coordinates inside a widget.
    static QPoint Over(const QWidget* widget, QPoint local);
    // Gives the window's client area, below the menu bar and above the status line, that
    // size.
    static void ResizeClient(TFormBowmend& form, int width, int height);

    QPoint Cursor{-10000, -10000};
    QStringList Messages;
    QStringList Errors;
    TTempDir Files;

    // What the window's dialogs answer, and what they were asked with.
    QString OpenAnswer;
    TSaveAnswer SaveAnswer;
    QString DatasetAnswer;    // the name of the dataset to pick
    int DatasetOffered = -1;  // the one the dataset dialog offered first
    std::optional<int> QualityAnswer = JpegQuality;
    QStringList Asked;
};

}  // namespace test
}  // namespace bowmend
