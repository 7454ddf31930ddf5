// SPDX-License-Identifier: MIT
#pragma once
// Geometry and painting of the speech bubble, apart from its widget, so that
// the layout can be checked and drawn without a window.
//
// The bubble's left and bottom outer edges are fixed; it grows upward with
// more lines. The tail under it is fixed too. Coordinates are window pixels.

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

namespace wumble {

inline constexpr int BUBBLE_LEFT = 125;       // outer left edge
inline constexpr int BUBBLE_BOTTOM = 106;     // outer bottom edge (one past the last row)
inline constexpr int BUBBLE_BORDER = 3;
inline constexpr int BUBBLE_RADIUS = 2;       // outer corners only
inline constexpr int BUBBLE_PAD_X = 8;
inline constexpr int BUBBLE_PAD_Y = 6;
inline constexpr int BUBBLE_MAX_TEXT_W = 135;
inline constexpr int BUBBLE_TAIL_BOTTOM = 118;  // lowest point of the tail
inline constexpr int BUBBLE_TAIL_RIGHT = 170;   // rightmost point of the tail

// A word runs past the bubble's right border and out of the window long
// before this many UTF-16 code units: the rest of it never shows.
inline constexpr qsizetype BUBBLE_WORD_SHOWN = 400;

// Of a text longer than this many code units, only its end is laid out.
inline constexpr qsizetype BUBBLE_TEXT_LAID_OUT = 20 * BUBBLE_WORD_SHOWN;

// The text as the bubble shows it: plain text, every run of spaces, tabs and
// line breaks as one space, none at either end, and each word cut after
// BUBBLE_WORD_SHOWN code units; of a longer text, only its last words that
// fit in BUBBLE_TEXT_LAID_OUT code units. A huge word or text costs no more
// to lay out than what of it can show.
QString bubbleDisplayText(const QString& text);

struct BubbleLines {
    QString text;      // the shown text
    QStringList lines;  // the text as broken into lines
    QRect body;        // outer edge of the border
    QRect textBox;     // the text area inside the padding
    int lineHeight = 0;
    int ascent = 0;    // baseline of a line below its top
    int inkRight = 0;  // right end of the widest line, which a long word may push past the body
    QList<QRect> lineInk;  // where each line's glyphs may paint, with a margin
    // Everything the bubble paints: body, tail and any overflowing word.
    QRect bounds() const;
};

// Lays the text out in the font: one line as wide as the text, or lines of at
// most BUBBLE_MAX_TEXT_W broken between words. Of a long text, only the end
// that can show is laid out (see bubbleDisplayText).
BubbleLines layoutBubble(const QString& text, const QFont& font);

// Paints body, border, text and tail, with the painter in window coordinates.
// Only `area` (window coordinates) needs painting, as when the painter is
// clipped to it: lines of text that paint nothing there are left out. An
// empty area paints everything.
void paintBubble(QPainter& p, const BubbleLines& b, const QFont& font, const QRect& area = QRect());

}  // namespace wumble
