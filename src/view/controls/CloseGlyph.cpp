// SPDX-License-Identifier: MIT
#include "view/controls/CloseGlyph.h"

#include "view/controls/Swatches.h"
#include "view/stage/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace wumble {

namespace {

constexpr Color GLYPH = C("rgba(255,255,255,.6)");
const QString TIMES = QStringLiteral("\u00d7");
const QString QUIT = QStringLiteral("quit");

}  // namespace

CloseGlyph::CloseGlyph(QWidget* view)
    : KeyButton(view)
{
    setObjectName(QStringLiteral("close"));
    setFont(monoFont(14, true));
    setToolTip(QUIT);
    setAccessibleName(QUIT);
    setAccessibleDescription(QStringLiteral("closes wumble"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Needs the font set above, because sizeHint measures with font(). The x below is worked back
    // from the width, so the right edge stays at RIGHT however wide the glyph is.
    const QSize s = sizeHint();
    setGeometry(RIGHT - s.width(), TOP, s.width(), s.height());
    connect(this, &QAbstractButton::clicked, this, [this] { window()->close(); });
}

QSize CloseGlyph::sizeHint() const
{
    // The box of the glyph as text: its advance by the font's line height.
    const QFontMetricsF fm(font());
    // Rounded up so that a fractional size is not cut off: an advance of 8.2 gives a width of 9.
    return {int(std::ceil(fm.horizontalAdvance(TIMES))), int(std::ceil(fm.height()))};
}

void CloseGlyph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(keyboardFocus() ? QColor(QLatin1String(KEY_FOCUS_COLOR)) : toQColor(GLYPH));
    // The point given to drawText is the baseline, so the ascent is added to bring the text line's
    // top to y 0.
    p.drawText(QPointF(0, QFontMetricsF(font()).ascent()), TIMES);
}

}  // namespace wumble
