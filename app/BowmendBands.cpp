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

QStringList EntryTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* entry : menu->actions()) texts.append(entry->text());
    return texts;
}

}  // namespace

// The entries come with each file, and stay while the pictures change.
void TFormBowmend::FillBandsMenu() {
    const std::vector<std::string> names = FModel->BandNames();
    QStringList texts;
    for (int band = 0; band < FModel->BandCount(); ++band) texts.append(BandText(names, band));
    if (texts != EntryTexts(MenuGreyBand)) {
        FillBandMenu(MenuGreyBand, Grey, texts);
        FillBandMenu(MenuRedBand, 0, texts);
        FillBandMenu(MenuGreenBand, 1, texts);
        FillBandMenu(MenuBlueBand, 2, texts);
    }
    MenuBands->setEnabled(FModel->ShowsSamples());
    // A single band has no colours to mix.
    const bool colour = FModel->BandCount() > 1;
    for (QMenu* menu : {MenuRedBand, MenuGreenBand, MenuBlueBand}) menu->setEnabled(colour);
    MarkShownBands();
}

// One entry per band of the file just loaded.
void TFormBowmend::FillBandMenu(QMenu* menu, int channel, const QStringList& texts) {
    for (QAction* old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    for (auto* old : menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    if (texts.isEmpty()) return;
    auto* group = new QActionGroup(menu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int band = 0; band < texts.size(); ++band) {
        QAction* entry = menu->addAction(texts[band]);
        entry->setCheckable(true);
        group->addAction(entry);
        connect(entry, &QAction::triggered, this,
                [this, channel, band] { FModel->ShowBand(channel, band); });
    }
}

// The shown band checked in the grey menu, or the shown three in the colour menus.
void TFormBowmend::MarkShownBands() {
    const std::vector<int>& shown = FModel->ShownBands();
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

}  // namespace bowmend
