#include "qvrUpDown.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <exception>

namespace bowmend {

namespace {

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return button;
}

}  // namespace

TqvrUpDown::TqvrUpDown(QWidget* parent)
    : QWidget(parent), FUp(MakeArrow(this, Qt::UpArrow)), FDown(MakeArrow(this, Qt::DownArrow)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FUp);
    layout->addWidget(FDown);
    connect(FUp, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(FDown, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

TqvrUpDown::~TqvrUpDown() {
    if (!FSetting) return;
    FSetting->SetValue(FPosition);
    FSetting.reset();
}

void TqvrUpDown::Loaded() {
    if (FSetting) return;
    if (FNamedAs.isEmpty()) FNamedAs = objectName();
    FSetting = std::make_unique<TRegistryInteger>(FNamedAs.toStdString(), FPosition);
    // The position is a 16-bit number: only the low half of the stored value counts.
    try {
        SetPosition(static_cast<std::int16_t>(FSetting->Value() & 0xFFFF));
    } catch (const std::exception&) {
    }
}

void TqvrUpDown::SetMin(int min) {
    FMin = min;
    SetPosition(FPosition);
}

void TqvrUpDown::SetMax(int max) {
    FMax = max;
    SetPosition(FPosition);
}

int TqvrUpDown::Clamped(int position) const {
    return std::clamp(position, std::min(FMin, FMax), std::max(FMin, FMax));
}

void TqvrUpDown::SetPosition(int position) {
    Adopt(Clamped(position));
    ShowPosition();
}

void TqvrUpDown::StepBy(int steps) { SetPosition(FPosition + (FMax >= FMin ? steps : -steps)); }

void TqvrUpDown::Adopt(int position) {
    if (position == FPosition) return;
    FPosition = position;
    emit PositionChanged(FPosition);
}

void TqvrUpDown::ShowPosition() {
    if (FAssociate) FAssociate->setText(QString::number(FPosition));
}

void TqvrUpDown::SetAssociate(QLineEdit* edit) {
    if (FAssociate) {
        FAssociate->removeEventFilter(this);
        FAssociate->disconnect(this);
    }
    FAssociate = edit;
    if (!edit) return;
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, &TqvrUpDown::AssociateEdited);
    // What was typed and not taken (no number) gives way to the position.
    connect(edit, &QLineEdit::editingFinished, this, &TqvrUpDown::ShowPosition);
    ShowPosition();
}

// A number typed into the edit box becomes the position at once, so whoever reads
// Position gets what the user sees.
void TqvrUpDown::AssociateEdited(const QString& text) {
    bool ok = false;
    const int typed = text.trimmed().toInt(&ok);
    if (ok) Adopt(Clamped(typed));
}

bool TqvrUpDown::eventFilter(QObject* watched, QEvent* event) {
    // The type first: while the edit box is being destroyed it is no QLineEdit any more.
    if (event->type() == QEvent::KeyPress && watched == FAssociate) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            StepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace bowmend
