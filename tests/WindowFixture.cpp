/*
 * Opens the real main window for tests and drives it without a user. Open replaces its pointer,
 * message and dialog hooks with lambdas that log each question in Asked and return the fixture's
 * preset answers. They capture the fixture and read its members when called, so a test can change
 * an answer after Open, but the window must not use them once the fixture is gone. The remaining
 * helpers write patterned images and convert sizes and points.
 */
#include "WindowFixture.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "QtTestApplication.h"
#include "app/BowmendApplication.h"
#include "raster/jpeg/JPEG_IO.h"
#include "settings/RegistryVariables.h"

namespace bowmend::test {

namespace {

// The window's own application class, so that its standard error handler is the one
// under test.
const auto* const Application =
    ::testing::AddGlobalTestEnvironment(new TQtTestApplication<TBowmendApplication>);

}  // namespace

TWindowFixture::TWindowFixture() {
    SetRegistryProgramPath("somewhere/bowmend");
    InitRegistryVariables();
    SetExceptionSink([this](const QString&, const QString& text) { Errors.append(text); });
}

TWindowFixture::~TWindowFixture() {
    // The sink installed by the constructor captures this, so it is replaced before Errors is
    // destroyed.
    SetExceptionSink({});
    SetRegistryProgramPath("");
}

std::unique_ptr<TFormBowmend> TWindowFixture::Open() {
    auto form = std::make_unique<TFormBowmend>();
    // Both timers stop before processEvents runs below, which could otherwise deliver a tick.
    form->TimerLoad->stop();
    form->TimerSyncScroll->stop();
    form->CursorPos = [this] { return Cursor; };
    form->ShowMessage = [this](const QString& text) { Messages.append(text); };
    form->Dialogs.OpenFileName = [this](const QString& folder) {
        Asked.append("open in " + folder);
        return OpenAnswer;
    };
    form->Dialogs.SaveFileName = [this](const QString& suggested, bool samples) {
        Asked.append((samples ? "save samples as " : "save as ") + suggested);
        return SaveAnswer;
    };
    form->Dialogs.DatasetName = [this](const QString& file, const QStringList& datasets,
                                       int current) {
        Asked.append("dataset of " + file + ": " + datasets.join(", "));
        DatasetOffered = current;
        // The answer names the dataset; the dialog gives back the whole line it showed.
        for (const QString& line : datasets)
            if (!DatasetAnswer.isEmpty() && line.endsWith(DatasetAnswer)) return line;
        // Reached when the answer is empty or ends no offered line; the first matching line wins.
        return DatasetAnswer;
    };
    form->Dialogs.JpegQuality = [this](int suggested) {
        Asked.append("quality " + QString::number(suggested));
        return QualityAnswer;
    };
    form->Dialogs.About = [this](const QString& title, const QString& text) {
        Messages.append(title + ": " + text);
    };
    form->show();
    QCoreApplication::processEvents();
    return form;
}

// Bytes step by 7 along a row and 13 between rows, modulo 251: row 1, byte 2, seed 1 gives 14 + 13
// + 29 = 56.
void TWindowFixture::FillPattern(TExtBitmap& image, unsigned seed) {
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* row = image.ScanLine(y);
        for (std::size_t i = 0; i < image.Stride(); ++i)
            row[i] = static_cast<std::uint8_t>((i * 7 + std::size_t(y) * 13 + seed * 29) % 251);
    }
}

std::string TWindowFixture::WriteBmp(const std::string& name, int width, int height,
                                     TPixelFormat format, unsigned seed) {
    TExtBitmap image;
    image.SetPixelFormat(format);
    image.SetSize(width, height);
    FillPattern(image, seed);
    const std::string path = Files.File(name);
    image.SaveToFile(path);
    return path;
}

std::string TWindowFixture::WriteJpeg(const std::string& name, int width, int height) {
    TExtBitmap image;
    image.SetSize(width, height);
    FillPattern(image, 1);
    const std::string path = Files.File(name);
    WriteBitmapAsJpeg(image, path, 90, "", false);
    return path;
}

void TWindowFixture::ResizeClient(TFormBowmend& form, int width, int height) {
    // Adds what surrounds the panel: an 800 wide window with a 790 wide panel, asked for 400,
    // becomes 410. The form must already be laid out.
    form.resize(width + form.width() - form.PanelClient->width(),
                height + form.height() - form.PanelClient->height());
    QCoreApplication::processEvents();
}

QPoint TWindowFixture::Over(const QWidget* widget, QPoint local) {
    // Assign the result to Cursor to place the pointer there.
    return widget->mapToGlobal(local);
}

}  // namespace bowmend::test
