// SPDX-License-Identifier: MIT
#pragma once
// The 320 by 240 drawing surface of the pet view. Rectangle fills blend
// source-over onto a premultiplied raster, clipped to the surface; fills at
// fractional positions cover their edge pixels in proportion to the area they
// cover. A global alpha multiplies every fill.
//
// A surface can also write its fills and texts down instead of painting
// them, and paint such a list again inside a part of itself only.

#include "view/stage/Color.h"
#include "view/stage/PaintList.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

namespace wumble {

class Surface {
public:
    static constexpr int W = 320;
    static constexpr int H = 240;

    Surface();

    const QImage& image() const { return img_; }
    QImage& image() { return img_; }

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

    // While a list is given, fills and texts are added to it instead of
    // painted (nullptr: painted again).
    void recordInto(PaintList* list) { list_ = list; }
    // Paints the operations of `list` again, changing only pixels inside
    // `clip`: there, the result is what painting them all would give.
    void replay(const PaintList& list, const QRect& clip);

    // What `paint` paints on this surface, written down as a group instead.
    template <typename Paint>
    PaintGroup recordGroup(Paint&& paint)
    {
        auto group = std::make_shared<RecordedGroup>();
        PaintList* const outer = list_;
        list_ = &group->list;
        paint(*this);
        list_ = outer;
        for (const PaintOp& op : group->list.ops)
            group->box |= op.box;
        return group;
    }
    // Paints a group's operations, or writes the group down as one.
    void paintGroup(const PaintGroup& group);

    // Unpremultiplied colour of one pixel, for tests and checks.
    QColor pixelColor(int x, int y) const { return img_.pixelColor(x, y); }

    // The same pixels as image(), seen as an opaque image: once every pixel
    // is opaque (after a scene), Qt blits it to an opaque window without
    // converting or blending it.
    QImage opaqueImage() const;

private:
    void replayOps(const PaintList& list, const QRect& area);
    void fill(double x, double y, double w, double h, Color c, double alpha, const QRect& clip);
    void fillWhole(int x0, int y0, int x1, int y1, Color c, double alpha);
    void fillCoverage(double x, double y, double w, double h, Color c, double alpha, const QRect& clip);
    void paintText(double x, double baselineY, const QString& text, const QFont& font, Color c,
                   double alpha, const QRect& clip);
    QRect textBox(double x, double baselineY, const QString& text) const;

    QImage img_;
    double globalAlpha_ = 1.0;
    QFont font_;
    PaintList* list_ = nullptr;
    // The last width measured: the nameplate asks for the same one at
    // every redraw, and shaping it again costs more than the whole fill.
    mutable QFont measuredFont_;
    mutable QString measuredText_;
    mutable double measuredWidth_ = -1;
    mutable QRectF measuredInk_;
};

}  // namespace wumble
