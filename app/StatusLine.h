#pragma once
// The status line: parts of unequal weight in one line, shortened where the window is
// too narrow for all of them, the least important first and never inside a word; the
// whole line is its tooltip then.

#include <QLabel>
#include <QString>
#include <functional>
#include <vector>

namespace bowmend {

struct TStatusPart {
    QString Text;
    int Weight = 0;  // the lighter goes first; of equal ones, the later
};

// The parts joined, shortened to fit width as measured: a part is cut after a whole
// word and ends in an ellipsis, or goes altogether.
QString FittedStatus(const std::vector<TStatusPart>& parts, int width,
                     const std::function<int(const QString&)>& measure);

class TStatusLine : public QLabel {
public:
    explicit TStatusLine(QWidget* parent);

    void SetParts(std::vector<TStatusPart> parts);
    // Every part, whole, whatever the line shows.
    QString WholeText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();

    std::vector<TStatusPart> FParts;
};

}  // namespace bowmend
