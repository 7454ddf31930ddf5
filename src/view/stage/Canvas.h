// SPDX-License-Identifier: MIT
#pragma once
// What the painters paint on: rectangle fills and text on the 320 by 240
// surface, under a global alpha that multiplies every fill. Every fill and
// text run is one PaintOp, which holds all its pixels follow from and the
// surface pixels it can touch. A Surface paints each at once; a Picture
// keeps them and repaints only where they differ from its last redraw's.

#include "view/stage/Color.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <optional>

namespace wumble {

// One fill or text run, as painted.
struct PaintOp {
    struct Text {
        QString text;
        QFont font;
        bool operator==(const Text&) const = default;
    };

    // A fill: the rectangle. Text: the point on the baseline (w and h are 0).
    double x = 0, y = 0, w = 0, h = 0;
    Color color;
    // A fill's colour alpha times the global alpha; text: the global alpha.
    double alpha = 1.0;
    std::optional<Text> text;
    // The surface pixels it may change; nothing outside them is touched.
    QRect bounds;

    // Painted alike: the same pixels in the same colours.
    bool operator==(const PaintOp& o) const
    {
        return x == o.x && y == o.y && w == o.w && h == o.h && color == o.color && alpha == o.alpha
            && bounds == o.bounds && text == o.text;
    }
};

class Canvas {
public:
    static constexpr int W = 320;
    static constexpr int H = 240;

    virtual ~Canvas() = default;

    void setGlobalAlpha(double a) { globalAlpha_ = a; }
    double globalAlpha() const { return globalAlpha_; }

    // Fill the rectangle (x, y, w, h), in surface pixels.
    void fillRect(double x, double y, double w, double h, Color c);

    // Text in the current font: advance width, and drawing from a point on
    // the baseline.
    void setFont(const QFont& f) { font_ = f; }
    const QFont& font() const { return font_; }
    double measureText(const QString& text) const;
    void drawText(double x, double baselineY, const QString& text, Color c);

protected:
    // One fill or text run, in the order painted.
    virtual void paint(PaintOp op) = 0;

private:
    // The extent of a text in the current font, from its point on the
    // baseline: its advance and the box its glyphs' pixels stay inside.
    struct Extent {
        double advance = 0;
        QRectF ink;
    };
    const Extent& extent(const QString& text) const;

    double globalAlpha_ = 1.0;
    QFont font_;
    // The last text measured: the nameplate asks for the same one at every
    // redraw, and shaping it again costs more than the whole fill.
    mutable QFont measuredFont_;
    mutable QString measuredText_;
    mutable std::optional<Extent> measured_;
};

}  // namespace wumble
