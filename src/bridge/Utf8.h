// SPDX-License-Identifier: MIT
#pragma once
// UTF-8 decoding for response bodies. Qt's own decoder replaces each byte of a
// truncated sequence separately; this one follows the Unicode practice of one
// U+FFFD per maximal subpart, which is what web clients do.

#include <QByteArrayView>
#include <QString>

namespace wumble {

// Decodes `bytes` as UTF-8. Every ill-formed sequence becomes U+FFFD, one per
// maximal subpart. A leading byte-order mark is kept as U+FEFF.
QString decodeUtf8(QByteArrayView bytes);

}  // namespace wumble
