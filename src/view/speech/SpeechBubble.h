// SPDX-License-Identifier: MIT
#pragma once
// The speech bubble overlay: shows one text above the cat until hidden. It
// takes no pointer input, so presses and moves over it reach the view below.

#include "view/speech/BubbleLayout.h"

#include <QWidget>

namespace wumble {

class SpeechBubble : public QWidget {
    Q_OBJECT
public:
    explicit SpeechBubble(QWidget* parent);

    // Replaces the text and shows the bubble.
    void showText(const QString& text);

    QString text() const { return text_; }
    // What a screen reader reads in the bubble: the shown text while it
    // shows, nothing while it is hidden.
    QString spokenText() const { return isHidden() ? QString() : layout_.text; }
    // Hiding or showing changes what the bubble says.
    void setVisible(bool visible) override;
    const BubbleLines& lines() const { return layout_; }

    // Where the bubble, when shown, hides what is under it completely, in
    // the parent's coordinates: its body, less the rounded corners.
    QRegion coveredArea() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // Tells a screen reader, if one listens, that the bubble said something
    // new in place of `before`.
    void announce(const QString& before);

    QString text_;
    QFont font_;
    BubbleLines layout_;
};

}  // namespace wumble
