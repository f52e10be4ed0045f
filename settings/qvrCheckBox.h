#pragma once
// A check box that keeps its tick between runs under the registry value NamedAs once
// its owner has called Loaded.

#include <QCheckBox>
#include <QString>
#include <memory>

#include "RegistryVariables.h"

namespace bowmend {

class TqvrCheckBox : public QCheckBox {
    Q_OBJECT

public:
    using QCheckBox::QCheckBox;
    // Stores the tick when Loaded ran.
    ~TqvrCheckBox() override;

    const QString& NamedAs() const { return FNamedAs; }
    void SetNamedAs(const QString& namedAs) { FNamedAs = namedAs; }
    // The owning window calls this once its designed properties are set and before its
    // own creation handler; it reads the stored tick and applies it without a signal,
    // so no click or toggle handler runs. A second call does nothing.
    void Loaded();

private:
    QString FNamedAs;
    std::unique_ptr<TRegistryBoolean> FSetting;
};

}  // namespace bowmend
