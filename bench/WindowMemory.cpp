// The window's memory with a 9320 x 8120 result loaded: a 250 m granule (5416 x 8120)
// opened, corrected with the geometry correction, and shown fitted to a 1900 x 1000
// window and at 100 %, beside the size of the two images themselves.
// Usage: bowmend_window_memory GRANULE (bench/run-benchmarks.sh makes one).

#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/BowmendApplication.h"
#include "app/BowmendForm.h"
#include "controls/qvrImage.h"
#include "settings/qvrCheckBox.h"

namespace {

double MiB(double bytes) { return bytes / (1 << 20); }

// The resident and the peak resident size of this process, in bytes.
std::pair<double, double> Resident() {
    std::ifstream status("/proc/self/status");
    double now = 0, peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) now = std::stod(line.substr(6)) * 1024;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) * 1024;
    }
    return {now, peak};
}

void Report(const char* stage) {
    const auto [now, peak] = Resident();
    std::printf("%-28s resident %7.1f MiB, peak %7.1f MiB\n", stage, MiB(now), MiB(peak));
}

double ImageBytes(const bowmend::TqvrImage* view) {
    const bowmend::TExtBitmap& image = *view->Graphic();
    return double(image.Stride()) * image.Height();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: bowmend_window_memory GRANULE\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    bowmend::TBowmendApplication application(argc, argv);
    bowmend::TFormBowmend form;
    form.TimerLoad->stop();
    form.show();
    form.resize(1900, 1000);
    QCoreApplication::processEvents();
    Report("window shown");
    form.OpenImageFile(argv[1]);
    QCoreApplication::processEvents();
    Report("granule loaded");
    form.ComboBoxResolution->setCurrentIndex(0);
    form.CheckBoxCorrectGeometry->setChecked(true);
    form.RemoveBowTie(true);
    Report("corrected");
    form.SetFitToWindow(true);
    form.grab();
    Report("shown fitted");
    form.SetZoom(1);
    form.grab();
    Report("shown at 100 %");

    const double source = ImageBytes(form.ImageSource);
    const double result = ImageBytes(form.ImageDest);
    const double reduced =
        double(form.ImageSource->Pyramid().Bytes() + form.ImageDest->Pyramid().Bytes());
    const bowmend::TExtBitmap& image = *form.ImageDest->Graphic();
    std::printf("result %d x %d\n", image.Width(), image.Height());
    std::printf("images: source %.1f MiB + result %.1f MiB = %.1f MiB; reduced copies %.1f MiB\n",
                MiB(source), MiB(result), MiB(source + result), MiB(reduced));
    std::printf("peak resident %.2f times the images\n", Resident().second / (source + result));
    return 0;
}
