// SPDX-License-Identifier: MIT
#pragma once
// What the carry and pointer logic calls out to: the speech bubble, the
// voice lines, the display-frame loop, the redraw and the random source.
// PetCore provides the real ones; tests record the calls.

#include <QString>
#include <QtGlobal>

namespace wumble {

class CatActions {
public:
    virtual ~CatActions() = default;
    virtual void showBubble(const QString& text, qint64 ms) = 0;
    virtual QString randPhrase() = 0;
    virtual void kickAnim() = 0;
    virtual void draw() = 0;
    // A uniform number in [0, 1).
    virtual double random() = 0;
};

}  // namespace wumble
