// SPDX-License-Identifier: MIT
#pragma once
// A CatActions that records every call, for checking what the carry and
// pointer logic asked of the view.

#include "support/FakeTime.h"
#include "view/cat/CatActions.h"

#include <QStringList>

namespace wumble::test {

class RecordingActions final : public CatActions {
public:
    void showBubble(const QString& text, qint64 ms) override
    {
        bubbles << QStringLiteral("%1/%2").arg(text).arg(ms);
    }
    QString randPhrase() override
    {
        ++phrases;
        return QStringLiteral("voice line");
    }
    void kickAnim() override { ++kicks; }
    void draw() override { ++draws; }
    double random() override { return rng.next(); }

    QStringList bubbles;  // "text/ms", in call order
    int phrases = 0;
    int kicks = 0;
    int draws = 0;
    ScriptedRandom rng;
};

}  // namespace wumble::test
