// The Detect button: the class and the phase from the scan pattern the pixels show.

#include <QPainter>
#include <QPushButton>

#include "BowmendApplication.h"
#include "BowmendForm.h"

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

void TFormBowmend::ButtonDetectClick() { FModel->Detect(); }

}  // namespace bowmend
