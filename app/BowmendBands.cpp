// View > Bands: which bands of science samples the views show, one as grey or three as
// red, green and blue.

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <algorithm>

#include "BowmendApplication.h"
#include "BowmendForm.h"

namespace bowmend {

namespace {

constexpr int Grey = -1;  // the channel of the grey entries; 0, 1, 2 are red, green, blue

QString BandText(const std::vector<std::string>& names, int band) {
    QString text = band < 9 ? QStringLiteral("Band &%1").arg(band + 1)
                            : QStringLiteral("Band %1").arg(band + 1);
    const std::string& name = names.at(std::size_t(band));
    if (!name.empty())
        text += QStringLiteral(": ") + QString::fromStdString(name).replace('&', "&&");
    return text;
}

// Bands 1, 2, 3 for colour, or as many of them as the image has, repeating the last.
std::vector<int> FirstColourBands(int bands) {
    return {0, std::min(1, bands - 1), std::min(2, bands - 1)};
}

}  // namespace

void TFormBowmend::FillBandsMenu() {
    FillBandMenu(MenuGreyBand, Grey);
    FillBandMenu(MenuRedBand, 0);
    FillBandMenu(MenuGreenBand, 1);
    FillBandMenu(MenuBlueBand, 2);
    MenuBands->setEnabled(ShowsSamples());
    // A single band has no colours to mix.
    const bool colour = ShowsSamples() && FSourceSamples.Bands() > 1;
    for (QMenu* menu : {MenuRedBand, MenuGreenBand, MenuBlueBand}) menu->setEnabled(colour);
    MarkShownBands();
}

// One entry per band of the file just loaded.
void TFormBowmend::FillBandMenu(QMenu* menu, int channel) {
    for (QAction* old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    for (auto* old : menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    if (!ShowsSamples()) return;
    const std::vector<std::string> names = BandNames(FSourceSamples);
    auto* group = new QActionGroup(menu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int band = 0; band < FSourceSamples.Bands(); ++band) {
        QAction* entry = menu->addAction(BandText(names, band));
        entry->setCheckable(true);
        group->addAction(entry);
        connect(entry, &QAction::triggered, this,
                [this, channel, band] { Guarded([&] { ShowBand(channel, band); }); });
    }
}

// The shown band checked in the grey menu, or the shown three in the colour menus.
void TFormBowmend::MarkShownBands() {
    const std::vector<int>& shown = FDisplay.Bands();
    const QMenu* menus[] = {MenuGreyBand, MenuRedBand, MenuGreenBand, MenuBlueBand};
    for (int channel = Grey; channel < 3; ++channel) {
        int checked = -1;
        if (channel == Grey && shown.size() == 1) checked = shown[0];
        if (channel != Grey && shown.size() == 3) checked = shown[std::size_t(channel)];
        const QList<QAction*> entries = menus[channel + 1]->actions();
        for (int band = 0; band < entries.size(); ++band)
            entries[band]->setChecked(band == checked);
    }
}

void TFormBowmend::ShowBand(int channel, int band) {
    if (channel == Grey) return ShowBands({band});
    std::vector<int> bands = FDisplay.Bands();
    if (bands.size() != 3) bands = FirstColourBands(FSourceSamples.Bands());
    bands[std::size_t(channel)] = band;
    ShowBands(std::move(bands));
}

// Both views change together, the result through the source's stretch, each drawn
// over its old picture; bands that cannot be shown leave both as they were.
void TFormBowmend::ShowBands(std::vector<int> bands) {
    if (!ShowsSamples()) return;
    TBusyCursor cursor;
    TSampleDisplay display = FDisplay;
    display.SetBands(FSourceSamples, std::move(bands));
    display.Draw(FSourceSamples, *FSourceImage);
    FDisplay = std::move(display);
    FSourceImage->Modified();
    if (!FResultSamples.Empty()) {
        FDisplay.Draw(FResultSamples, *FDestImage);
        FDestImage->Modified();
    }
    MarkShownBands();
    PicturesChanged();
}

}  // namespace bowmend
