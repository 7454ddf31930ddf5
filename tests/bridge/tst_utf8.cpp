// SPDX-License-Identifier: MIT
// Body decoding: one U+FFFD per maximal subpart of an ill-formed sequence,
// the same whether a body comes at once or in pieces, as it comes from the
// network helper's pipe.
#include "bridge/FetchWire.h"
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

    // The wire reader decodes a body piece by piece as the pipe hands it on,
    // holding back the bytes at a piece's end that the next piece may
    // complete. Wherever the pipe cuts the body, the text is that of the
    // whole body decoded at once: the frame is fed split in two at every
    // offset, and in pieces of every size up to a sequence's length.
    void piecewiseDecodingMatchesWhole_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("sequences of 2, 3 and 4 bytes between letters")
            << QByteArray("a\xc3\xa9" "b\xe2\x82\xac" "c\xf0\x9f\x98\x80" "d\xf4\x8f\xbf\xbf" "e\xef\xbb\xbf"
                          "\xf0\x9f\x90\xb1\xf0\x9f\x90\xb1\xe2\x82\xac\xc3\xa9" "f");
        QTest::newRow("ill-formed and truncated sequences")
            << QByteArray("a\xf0\x9f\x98" "b\xe2\x82" "c\xc3" "d\x80\xbf" "e\xc0\xaf\xe0\x80\x80\xed\xa0\x80"
                          "\xf4\x90\x80\x80\xf5\xff\xf1\x80\x80\xe1\x80\xc2" "g\xf0\x9f\x98\x80\x80" "h");
        QTest::newRow("ends in a truncated sequence") << QByteArray("\xf0\x9f\x98\x80" "x\xf0\x9f\x98");
    }
    void piecewiseDecodingMatchesWhole()
    {
        QFETCH(QByteArray, body);
        const QString whole = decodeUtf8(body);
        const QByteArray frame = wire::head(7, wire::Kind::Ok, body.size()) + body;
        // The text read from `frame` fed in the pieces that `cuts` ends.
        const auto read = [&frame](const QList<qsizetype>& cuts) -> QString {
            wire::Reader reader;
            std::vector<wire::Message> out;
            qsizetype from = 0;
            for (const qsizetype to : cuts) {
                if (!reader.feed(frame.constData() + from, to - from, out))
                    return QStringLiteral("(broken)");
                from = to;
            }
            if (out.size() != 1 || out.front().id != 7 || out.front().kind != wire::Kind::Ok)
                return QStringLiteral("(no single answer)");
            return out.front().text;
        };
        for (qsizetype cut = 0; cut <= frame.size(); ++cut) {
            const QString text = read({cut, frame.size()});
            QVERIFY2(text == whole, qPrintable(QStringLiteral("split at body byte %1: %2 instead of %3")
                                                   .arg(cut - frame.size() + body.size())
                                                   .arg(QString::fromLatin1(text.toUtf8().toHex(' ')),
                                                        QString::fromLatin1(whole.toUtf8().toHex(' ')))));
        }
        for (qsizetype piece = 1; piece <= 4; ++piece) {
            QList<qsizetype> cuts;
            for (qsizetype at = piece; at < frame.size(); at += piece)
                cuts << at;
            cuts << frame.size();
            QVERIFY2(read(cuts) == whole, qPrintable(QStringLiteral("pieces of %1 bytes").arg(piece)));
        }
    }
};

QTEST_MAIN(TstUtf8)
#include "tst_utf8.moc"
