// SPDX-License-Identifier: MIT
#pragma once
// The two tool columns: `uiL` with the design swatches, the fur swatches and
// the editor button; `uiR` with the scene and weather swatches. They show
// while the pointer is in the window (the owner calls setHovered), and while
// one of their buttons holds the keyboard focus.

#include "view/controls/KeyButton.h"
#include "view/controls/Looks.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QWidget>

namespace wumble {

// A swatch or the editor button: a 2-pixel light border around a face image
// that fills the interior pixel for pixel (scaled by nearest neighbour when
// the window is scaled). Transparent face pixels show what lies behind.
// While it holds the keyboard focus its border takes the focus colour.
class FaceButton : public KeyButton {
    Q_OBJECT
public:
    FaceButton(QSize outer, QImage face, const QString& tooltip, QWidget* parent);
    QSize sizeHint() const override { return outer_; }
    const QImage& face() const { return face_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QSize outer_;
    QImage face_;
};

// One column: a translucent dark box with rounded corners and its items
// stacked inside.
class ToolColumn : public QWidget {
    Q_OBJECT
public:
    ToolColumn(const QString& id, QWidget* parent);
    void addButton(FaceButton* b);
    void addSpacer();
    // Its buttons, top to bottom.
    QList<KeyButton*> buttons() const;
    // Places the column with its top edge at `top` and its left (or right)
    // edge at `x`, and its items inside it.
    void place(int top, int x, bool anchorRight);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QList<QWidget*> items_;  // null for a spacer
};

class ToolColumns : public QObject {
    Q_OBJECT
public:
    // Builds both columns as children of `view`, hidden. The view takes the
    // focus back from a button that hides with them.
    explicit ToolColumns(QWidget* view);

    ToolColumn* left() const { return left_; }
    ToolColumn* right() const { return right_; }
    FaceButton* swatch(LookField field, int index) const;
    FaceButton* editorButton() const { return editor_; }
    // Every button, `uiL`'s top to bottom and then `uiR`'s.
    QList<KeyButton*> buttons() const;

    // Whether the pointer is in the window.
    void setHovered(bool hovered);

signals:
    void swatchClicked(wumble::LookField field, int index);
    void editorClicked();

private:
    void addSwatches(ToolColumn* column, LookField field);
    // Shows the columns while the pointer is in the window or the keyboard
    // holds the focus in them, and hides them otherwise.
    void refresh();
    bool eventFilter(QObject* watched, QEvent* e) override;

    QWidget* view_;
    ToolColumn* left_ = nullptr;
    ToolColumn* right_ = nullptr;
    bool hovered_ = false;
    FaceButton* editor_ = nullptr;
    struct Entry {
        LookField field;
        int index;
        FaceButton* button;
    };
    QList<Entry> swatches_;
};

}  // namespace wumble
