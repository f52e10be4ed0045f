/*
 * Ties the tick to a TRegistryBoolean that Loaded creates, which reads it then and writes it when
 * the destructor resets it.
 */
#include "qvrCheckBox.h"

#include <QSignalBlocker>

namespace bowmend {

TqvrCheckBox::~TqvrCheckBox() {
    if (!FSetting) return;
    // Copied first, because the reset below writes whatever FSetting holds.
    FSetting->SetValue(isChecked());
    FSetting.reset();
}

void TqvrCheckBox::Loaded() {
    if (FSetting) return;
    if (FNamedAs.isEmpty()) FNamedAs = objectName();
    FSetting = std::make_unique<TRegistryBoolean>(FNamedAs.toStdString(), isChecked());
    const QSignalBlocker quiet(this);
    setChecked(FSetting->Value());
}

}  // namespace bowmend
