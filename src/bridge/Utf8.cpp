// SPDX-License-Identifier: MIT
#include "bridge/Utf8.h"

namespace wumble {

namespace {

constexpr char16_t REPLACEMENT = 0xFFFD;

}  // namespace

QString decodeUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);

    qsizetype i = 0;
    while (i < n) {
        const unsigned char b0 = p[i];
        if (b0 < 0x80) {
            qsizetype j = i + 1;
            while (j < n && p[j] < 0x80)
                ++j;
            out.append(QLatin1StringView(bytes.data() + i, j - i));
            i = j;
            continue;
        }

        // Sequence length and the range of the second byte, from Table 3-7 of
        // the Unicode standard (well-formed UTF-8 byte sequences).
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            cp = b0 & 0x0F;
            if (b0 == 0xE0)
                lo = 0xA0;
            else if (b0 == 0xED)
                hi = 0x9F;  // no surrogates
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07;
            if (b0 == 0xF0)
                lo = 0x90;
            else if (b0 == 0xF4)
                hi = 0x8F;  // nothing above U+10FFFF
        } else {
            // C0, C1, F5..FF and a stray continuation byte are never part of
            // a well-formed sequence: each is a subpart of its own.
            out.append(QChar(REPLACEMENT));
            ++i;
            continue;
        }

        // Take continuation bytes while they fit; the bytes taken before the
        // first misfit are the maximal subpart, replaced as one.
        qsizetype j = i + 1;
        bool complete = true;
        for (int k = 1; k < len; ++k, ++j) {
            const unsigned char lower = k == 1 ? lo : 0x80;
            const unsigned char upper = k == 1 ? hi : 0xBF;
            if (j >= n || p[j] < lower || p[j] > upper) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (p[j] & 0x3F);
        }
        if (!complete) {
            out.append(QChar(REPLACEMENT));
            i = j;
            continue;
        }
        if (cp >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i = j;
    }
    return out;
}

}  // namespace wumble
