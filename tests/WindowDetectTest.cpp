// The Detect button: the class and the phase from the pixels, and how sure that is.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "WindowFixture.h"
#include "engine/job/ImageFiles.h"
#include "settings/qvrUpDown.h"
#include "tools/Swath.h"

namespace bowmend::test {
namespace {

class WindowDetect : public TWindowFixture {
protected:
    // Makes a synthetic swath of 240 rows with a known class and phase, saves it as BMP in the
    // test's folder and returns its path, so a test knows what detection should find.
    std::string WriteSwath(const std::string& name, const char* resolution, int phase) {
        tools::TSwathOptions options;
        tools::SetResolution(options.Model, resolution);
        options.Rows = 240;
        options.Phase = phase;
        options.Supersample = 1;
        TExtBitmap image;
        tools::MakeSwath(options, image);
        const std::string path = Files.File(name);
        WriteResultImage(image, path, TImageKind::Bmp);
        return path;
    }
    static void Choose(TFormBowmend& form, const char* resolution, int phase) {
        form.ComboBoxResolution->setCurrentText(resolution);
        form.UpDownPhasing->SetPosition(phase);
    }
};

TEST_F(WindowDetect, SetsClassAndPhaseOnlyWhenPressedAndSaysHowSure) {
    const auto form = Open();
    // The name gives no hint of the class. The wrong pair 1km and 3 is then chosen by hand, so
    // 500m and 13 can come only from pressing the button.
    form->OpenImageFile(WriteSwath("scanned.bmp", "500m", 13));
    Choose(*form, "1km", 3);
    EXPECT_EQ(form->ComboBoxResolution->currentText(), "1km");
    form->ButtonDetect->click();
    EXPECT_EQ(form->ComboBoxResolution->currentText(), "500m");
    EXPECT_EQ(form->UpDownPhasing->Position(), 13);
    // The text stops after "0." so that any confidence below one matches, without fixing its
    // digits.
    EXPECT_TRUE(form->LabelStatus->text().contains("detected 500m phase 13 (confidence 0."))
        << form->LabelStatus->text().toStdString();

    // A picture without scans leaves the choice as it was, and says so.
    TExtBitmap flat;
    // One even grey has no scan edges to find.
    flat.SetBrushColor(0x808080);
    flat.SetSize(600, 200);
    const std::string flatPath = Files.File("flat.bmp");
    WriteResultImage(flat, flatPath, TImageKind::Bmp);
    form->OpenImageFile(flatPath);
    EXPECT_FALSE(form->LabelStatus->text().contains("detected"));
    Choose(*form, "2km", 4);
    // This time detection starts from the action instead of the button. The choice of 2km and 4
    // must survive, which shows that a failed detection writes to neither control.
    form->ActionDetect->trigger();
    EXPECT_EQ(form->ComboBoxResolution->currentText(), "2km");
    EXPECT_EQ(form->UpDownPhasing->Position(), 4);
    EXPECT_TRUE(form->LabelStatus->text().contains("no scan pattern found (confidence 0."))
        << form->LabelStatus->text().toStdString();
}

}  // namespace
}  // namespace bowmend::test
