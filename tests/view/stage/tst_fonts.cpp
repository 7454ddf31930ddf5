// SPDX-License-Identifier: MIT
// The built-in fonts, and the font set-up read ahead on a thread. A process
// of its own: only the first monoFont() of a process looks at the reading.
#include "view/stage/Fonts.h"

#include <QFontInfo>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>

using namespace wumble;

namespace {

// The reading stands still until the test lets it go (or ten seconds pass,
// so that a first font that waits for it fails instead of hanging).
std::promise<void> letReadingGo;
std::atomic<bool> readingEnded{false};

}  // namespace

class TstFonts : public QObject {
    Q_OBJECT
private slots:
    void firstFontDoesNotWaitForAReadingNotDone()
    {
        std::shared_future<void> go = letReadingGo.get_future().share();
        preloadFontConfig([go] {
            go.wait_for(std::chrono::seconds(10));
            readingEnded = true;
        });

        const QFont bold = monoFont(14, true);
        QVERIFY2(!readingEnded, "the first font waited for the reading");
        // And it is the built-in face, as always.
        QCOMPARE(QFontInfo(bold).family(), QStringLiteral("DejaVu Sans Mono"));
        QVERIFY(QFontInfo(bold).bold());

        letReadingGo.set_value();
        QTRY_VERIFY(readingEnded.load());
    }

    // Fonts are made once per size and weight: asked again, in any order,
    // each is still the one asked for.
    void eachSizeAndWeightItsOwnFont()
    {
        for (int round = 0; round < 2; ++round) {
            for (const bool bold : {true, false}) {
                for (const int size : {10, 11, 14}) {
                    const QFont f = monoFont(size, bold);
                    QCOMPARE(f.pixelSize(), size);
                    QCOMPARE(QFontInfo(f).bold(), bold);
                    QCOMPARE(QFontInfo(f).family(), QStringLiteral("DejaVu Sans Mono"));
                }
            }
        }
    }
};

QTEST_MAIN(TstFonts)
#include "tst_fonts.moc"
