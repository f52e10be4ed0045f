/*
 * Fits a row of weighted texts into one line of a given width, shortening or dropping the lightest
 * first. The parts are kept whole in the label and fitted afresh on each change or resize, so a
 * text cut on a narrow line returns when it widens. The fitting takes its measure as a function
 * and touches no widget.
 */
#include "StatusLine.h"

#include <QResizeEvent>
#include <algorithm>
#include <numeric>

namespace bowmend {

namespace {

const QString Separator = QStringLiteral(" \u00B7 ");
const QString Ellipsis = QStringLiteral("\u2026");

QString Joined(const std::vector<QString>& texts) {
    QString line;
    for (const QString& text : texts) {
        if (text.isEmpty()) continue;
        if (!line.isEmpty()) line += Separator;
        line += text;
    }
    return line;
}

// The longest run of whole words that fits with the ellipsis, without the punctuation
// that ended its last word; empty where not even the first word fits.
QString CutAtWord(const QString& text, int width,
                  const std::function<int(const QString&)>& measure) {
    if (measure(text) <= width) return text;
    // Stopping at zero matters: a next search from -1 would start again at the text's end.
    for (qsizetype space = text.lastIndexOf(' '); space > 0;
         space = text.lastIndexOf(' ', space - 1)) {
        QString head = text.left(space);
        while (!head.isEmpty() && QStringLiteral(" ,;:").contains(head.back())) head.chop(1);
        if (!head.isEmpty() && measure(head + Ellipsis) <= width) return head + Ellipsis;
    }
    return {};
}

}  // namespace

QString FittedStatus(const std::vector<TStatusPart>& parts, int width,
                     const std::function<int(const QString&)>& measure) {
    std::vector<QString> texts;
    for (const TStatusPart& part : parts) texts.push_back(part.Text);
    std::vector<std::size_t> order(parts.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Lightest first, and the later part first among equals: weights 3, 0, 0 give the order 2, 1,
    // 0.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return parts[a].Weight != parts[b].Weight ? parts[a].Weight < parts[b].Weight : a > b;
    });
    for (const std::size_t i : order) {
        if (measure(Joined(texts)) <= width) break;
        const QString own = texts[i];
        texts[i].clear();
        const QString others = Joined(texts);
        // With a width of 100 and the others taking 70 with their separator, 30 is left. A
        // negative room fits nothing, so the part is dropped and the next one is tried.
        const int room = width - (others.isEmpty() ? 0 : measure(others + Separator));
        texts[i] = CutAtWord(own, room, measure);
    }
    return Joined(texts);
}

TStatusLine::TStatusLine(QWidget* parent) : QLabel(parent) {
    // The line takes the width it is given; its text never widens the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
}

void TStatusLine::SetParts(std::vector<TStatusPart> parts) {
    FParts = std::move(parts);
    Fit();
}

QString TStatusLine::WholeText() const {
    std::vector<QString> texts;
    for (const TStatusPart& part : FParts) texts.push_back(part.Text);
    return Joined(texts);
}

void TStatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void TStatusLine::Fit() {
    const QFontMetrics metrics = fontMetrics();
    const QString whole = WholeText();
    const QString shown =
        FittedStatus(FParts, contentsRect().width() - 2 * margin(),
                     [&](const QString& text) { return metrics.horizontalAdvance(text); });
    // The blank stands in only where there is nothing to say; parts that all fail to fit leave the
    // label empty, with the tooltip holding them.
    setText(shown.isEmpty() && whole.isEmpty() ? QStringLiteral(" ") : shown);
    setToolTip(shown == whole ? QString() : whole);
}

}  // namespace bowmend
