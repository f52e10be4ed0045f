#pragma once
// An up-down control: two small arrow buttons that step a position within a range,
// shown in and typed into an associated edit box. It keeps its position between runs
// under the registry value NamedAs once its owner has called Loaded.

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "RegistryVariables.h"

class QToolButton;

namespace bowmend {

class TqvrUpDown : public QWidget {
    Q_OBJECT

public:
    explicit TqvrUpDown(QWidget* parent = nullptr);
    // Stores the position when Loaded ran.
    ~TqvrUpDown() override;

    const QString& NamedAs() const { return FNamedAs; }
    void SetNamedAs(const QString& namedAs) { FNamedAs = namedAs; }
    // The owning window calls this once its designed properties are set and before its
    // own creation handler; it reads the stored position and applies it. A second call
    // does nothing.
    void Loaded();

    int Min() const { return FMin; }
    int Max() const { return FMax; }
    void SetMin(int min);
    void SetMax(int max);
    int Position() const { return FPosition; }
    // Takes the nearest position within the range.
    void SetPosition(int position);
    // Steps towards Max (negative steps towards Min), stopping at the ends.
    void StepBy(int steps);

    QLineEdit* Associate() const { return FAssociate; }
    void SetAssociate(QLineEdit* edit);

signals:
    void PositionChanged(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Clamped(int position) const;
    void Adopt(int position);
    void ShowPosition();
    void AssociateEdited(const QString& text);

    QString FNamedAs;
    std::unique_ptr<TRegistryInteger> FSetting;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    QPointer<QLineEdit> FAssociate;
    QToolButton* FUp;
    QToolButton* FDown;
};

}  // namespace bowmend
