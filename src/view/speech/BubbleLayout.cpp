// SPDX-License-Identifier: MIT
#include "view/speech/BubbleLayout.h"

#include "view/stage/Ink.h"
#include "view/stage/QtColor.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wumble {

namespace {

bool collapsible(QChar c)
{
    switch (c.unicode()) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\f':
    case '\v':
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
        return true;
    default:
        return false;
    }
}

// A line as it shows: the space it was broken at does not count.
QString withoutEdgeSpaces(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    while (s.startsWith(QLatin1Char(' ')))
        s.remove(0, 1);
    return s;
}

// Breaks the text into lines of at most `width` pixels, between words only;
// a word wider than that gets a line of its own and overflows it.
QStringList breakLines(const QString& text, const QFont& font, double width, double* widest)
{
    QTextLayout layout(text, font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(opt);
    layout.setCacheEnabled(true);
    QStringList lines;
    *widest = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << withoutEdgeSpaces(text.mid(line.textStart(), line.textLength()));
        *widest = std::max(*widest, line.naturalTextWidth());
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

}  // namespace

QString bubbleDisplayText(const QString& text)
{
    // Read from the end, since a long text shows its end: the walk stops at
    // the first word that no longer fits, so what it costs follows from
    // what is kept (and the blanks and the one word it scans to get there).
    std::vector<QStringView> words;  // the last first
    qsizetype length = 0;            // of the words joined by single spaces
    qsizetype i = text.size();
    for (;;) {
        while (i > 0 && collapsible(text[i - 1]))
            --i;
        if (i == 0)
            break;
        const qsizetype end = i;
        while (i > 0 && !collapsible(text[i - 1]))
            --i;
        qsizetype kept = std::min(end - i, BUBBLE_WORD_SHOWN);
        // The unseen rest of a long word is dropped; a character of two
        // code units at the cut stays whole.
        if (kept < end - i && text[i + kept - 1].isHighSurrogate() && text[i + kept].isLowSurrogate())
            ++kept;
        const qsizetype joined = length + (words.empty() ? 0 : 1) + kept;
        if (joined > BUBBLE_TEXT_LAID_OUT)
            break;
        words.push_back(QStringView(text).mid(i, kept));
        length = joined;
    }
    QString out;
    out.reserve(length);
    for (auto w = words.rbegin(); w != words.rend(); ++w) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += *w;
    }
    return out;
}

QRect BubbleLines::bounds() const
{
    QRect r = body;
    r.setRight(std::max({r.right(), BUBBLE_TAIL_RIGHT - 1, inkRight - 1}));
    r.setBottom(BUBBLE_TAIL_BOTTOM - 1);
    return r;
}

BubbleLines layoutBubble(const QString& text, const QFont& font)
{
    BubbleLines b;
    // A text taller than the window shows its last lines only, the rest is
    // cut off above the window: of a long text only the end is kept, some
    // twenty lines and more, of which the window can show nine.
    b.text = bubbleDisplayText(text);

    const QFontMetrics fm(font);
    b.lineHeight = fm.lineSpacing();
    b.ascent = fm.ascent();

    // The bubble is as wide as the text on one line, up to the limit.
    double oneLine = 0;
    b.lines = breakLines(b.text, font, 1e9, &oneLine);
    double widest = oneLine;
    int textW = int(std::ceil(oneLine));
    if (textW > BUBBLE_MAX_TEXT_W) {
        textW = BUBBLE_MAX_TEXT_W;
        b.lines = breakLines(b.text, font, BUBBLE_MAX_TEXT_W, &widest);
    }
    const int textH = b.lineHeight * int(b.lines.size());

    const int inset = BUBBLE_BORDER;
    const int outerW = 2 * (BUBBLE_BORDER + BUBBLE_PAD_X) + textW;
    const int outerH = 2 * (BUBBLE_BORDER + BUBBLE_PAD_Y) + textH;
    b.body = QRect(BUBBLE_LEFT, BUBBLE_BOTTOM - outerH, outerW, outerH);
    b.textBox = QRect(BUBBLE_LEFT + inset + BUBBLE_PAD_X, b.body.top() + inset + BUBBLE_PAD_Y, textW, textH);
    b.inkRight = b.textBox.left() + int(std::ceil(widest));

    // The glyphs' boxes as shaped (accents and fallback faces included),
    // grown by a margin for the antialiased edge.
    const QFontMetricsF ink(font);
    for (int i = 0; i < int(b.lines.size()); ++i) {
        const QPointF baseline(b.textBox.left(), b.textBox.top() + i * b.lineHeight + b.ascent);
        b.lineInk.append(ink.boundingRect(b.lines.at(i)).translated(baseline).toAlignedRect().adjusted(
            -INK_MARGIN, -INK_MARGIN, INK_MARGIN, INK_MARGIN));
    }
    return b;
}

void paintBubble(QPainter& p, const BubbleLines& b, const QFont& font, const QRect& area)
{
    p.save();
    p.setPen(Qt::NoPen);

    // Border: the outer shape rounded, the paper inside it square.
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath outer;
    outer.addRoundedRect(QRectF(b.body), BUBBLE_RADIUS, BUBBLE_RADIUS);
    p.fillPath(outer, toQColor(INK));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(b.body.adjusted(BUBBLE_BORDER, BUBBLE_BORDER, -BUBBLE_BORDER, -BUBBLE_BORDER), toQColor(PAPER));

    // Text, left-aligned, one line under the other.
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(font);
    p.setPen(toQColor(INK));
    // Shaping the text is most of the bubble's cost; a repaint of the scene
    // under the bubble often misses every line.
    for (int i = 0; i < int(b.lines.size()); ++i) {
        if (area.isEmpty() || i >= int(b.lineInk.size()) || b.lineInk.at(i).intersects(area))
            p.drawText(QPointF(b.textBox.left(), b.textBox.top() + i * b.lineHeight + b.ascent), b.lines.at(i));
    }

    // The tail, over body and border: the dark rim, then the paper that opens
    // into the body.
    p.setPen(Qt::NoPen);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(toQColor(INK));
    p.drawPolygon(QPolygonF({QPointF(148, 103), QPointF(170, 103), QPointF(159, 118)}));
    p.setBrush(toQColor(PAPER));
    p.drawPolygon(QPolygonF({QPointF(152, 102), QPointF(166, 102), QPointF(159, 112)}));
    p.restore();
}

}  // namespace wumble
