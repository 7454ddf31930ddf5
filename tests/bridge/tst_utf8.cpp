// SPDX-License-Identifier: MIT
// Body decoding: one U+FFFD per maximal subpart of an ill-formed sequence.
#include "bridge/Utf8.h"

#include <QtTest>

using namespace wumble;

class TstUtf8 : public QObject {
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString R(QChar(0xFFFD));
        QTest::newRow("ascii") << QByteArray("plain text") << QStringLiteral("plain text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("two to four bytes") << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80")
                                           << QStringLiteral("\u00e9\u20ac\U0001F600");
        QTest::newRow("BOM kept") << QByteArray("\xef\xbb\xbfx") << QStringLiteral("\uFEFFx");
        QTest::newRow("latin-1 E9 between letters") << QByteArray("a\xe9z") << "a" + R + "z";
        QTest::newRow("truncated 4-byte sequence is one subpart") << QByteArray("\xf0\x9f\x98" "A") << R + "A";
        QTest::newRow("truncated 3-byte sequence at the end") << QByteArray("A\xe2\x82") << "A" + R;
        // The example of the Unicode standard (U+FFFD substitution of maximal subparts).
        QTest::newRow("unicode example") << QByteArray("\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64")
                                         << "a" + R + R + R + "b" + R + "c" + R + R + "d";
        QTest::newRow("overlong E0 80 80") << QByteArray("\xe0\x80\x80") << R + R + R;
        QTest::newRow("overlong C0 AF") << QByteArray("\xc0\xaf") << R + R;
        QTest::newRow("surrogate ED A0 80") << QByteArray("\xed\xa0\x80") << R + R + R;
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << R + R + R + R;
        QTest::newRow("largest code point") << QByteArray("\xf4\x8f\xbf\xbf") << QStringLiteral("\U0010FFFF");
        QTest::newRow("F5 and FF") << QByteArray("\xf5\xff") << R + R;
        QTest::newRow("lead then ascii") << QByteArray("\xe1\x80" "A") << R + "A";
        QTest::newRow("nul kept") << QByteArray("a\0b", 3) << QString(QStringLiteral("a") + QChar(0) + "b");
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeUtf8(bytes), text);
    }
};

QTEST_MAIN(TstUtf8)
#include "tst_utf8.moc"
