// The Detect button: the class and the phase from the scan pattern the pixels show.

#include <QComboBox>
#include <QPainter>
#include <QPushButton>

#include "BowmendApplication.h"
#include "BowmendForm.h"
#include "engine/Jobs.h"
#include "settings/qvrUpDown.h"

namespace bowmend {

namespace {

// A magnifier, drawn so that the button needs no image file or icon theme.
QIcon MagnifierIcon(const QColor& colour) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QRectF(5, 5, 16, 16));
    painter.drawLine(QPointF(19, 19), QPointF(27, 27));
    return QIcon(pixmap);
}

QString DetectionNote(const TScanPattern& found) {
    const QString confidence = QString::number(found.Confidence, 'f', 2);
    if (!found.Class)
        return QStringLiteral("no scan pattern found (confidence %1)").arg(confidence);
    return QStringLiteral("detected %1 phase %2 (confidence %3)")
        .arg(QString::fromLatin1(ResolutionName(*found.Class).data(),
                                 qsizetype(ResolutionName(*found.Class).size())))
        .arg(found.Phase)
        .arg(confidence);
}

}  // namespace

void TFormBowmend::CreateDetectButton() {
    ButtonDetect = new QPushButton(PanelClient);
    ButtonDetect->setObjectName(QStringLiteral("ButtonDetect"));
    ButtonDetect->setAccessibleName(QStringLiteral("Detect"));
    ButtonDetect->setIcon(MagnifierIcon(palette().color(QPalette::ButtonText)));
    ButtonDetect->setIconSize(QSize(15, 15));
    ButtonDetect->setToolTip(
        QStringLiteral("Detect: find the resolution class and the phase in the pixels (Ctrl+D)"));
    ButtonDetect->setFocusPolicy(Qt::TabFocus);
    const QRect& r = PhaseButtonPlace;
    Place(ButtonDetect, r.left(), r.top(), r.width(), r.height(), false, true);
    connect(ButtonDetect, &QPushButton::clicked, this,
            [this] { Guarded([this] { ButtonDetectClick(); }); });
}

void TFormBowmend::ButtonDetectClick() {
    if (FSourceImage->Empty()) return;
    const TScanPattern found =
        ShowsSamples() ? DetectScanPattern(FSourceSamples) : DetectScanPattern(*FSourceImage);
    if (found.Class) {
        ComboBoxResolution->setCurrentIndex(IndexOf(found.Class));
        UpDownPhasing->SetPosition(found.Phase);
    }
    FDetection = DetectionNote(found);
    UpdateStatus();
}

}  // namespace bowmend
