// SPDX-License-Identifier: MIT
#pragma once
// What the program and its network helper (wumble-fetch) say to each other
// over the helper's standard input and output. Every message is a frame: its
// length as 4 bytes little-endian, then that many bytes.
//
// To the helper: first the PEM root certificates it is to trust (one frame),
// then requests: a 4-byte id and the URL in UTF-8.
// From the helper: answers, in any order: the request's id, one byte (1 for
// success), and the body or the one-line error text in UTF-8.
//
// The URL travels only here, never on a command line (the calendar URL is a
// secret).

#include "bridge/HostBridge.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <optional>
#include <utility>

namespace wumble::wire {

// Larger than any answer the helper can give (a body is at most 64 MiB before
// decoding, three bytes of UTF-8 per byte at worst after it): a length past
// this is a broken stream.
constexpr quint32 MAX_FRAME = quint32(256) << 20;

inline void putU32(QByteArray& out, quint32 v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

// The 4 bytes at the front of `bytes`, which holds at least 4.
inline quint32 getU32(const QByteArray& bytes)
{
    return quint32(uchar(bytes.at(0))) | quint32(uchar(bytes.at(1))) << 8 | quint32(uchar(bytes.at(2))) << 16
           | quint32(uchar(bytes.at(3))) << 24;
}

inline QByteArray frame(const QByteArray& payload)
{
    QByteArray out;
    out.reserve(4 + payload.size());
    putU32(out, quint32(payload.size()));
    out.append(payload);
    return out;
}

inline QByteArray request(quint32 id, const QString& url)
{
    QByteArray payload;
    putU32(payload, id);
    payload.append(url.toUtf8());
    return frame(payload);
}

inline QByteArray answer(quint32 id, const BridgeAnswer& a)
{
    QByteArray payload;
    putU32(payload, id);
    payload.append(a.ok ? '\1' : '\0');
    payload.append(a.text.toUtf8());
    return frame(payload);
}

enum class Take { Frame, More, Broken };

// Takes the first whole frame off the front of `buffer` into `payload`.
// More: the frame is not all there yet. Broken: its length is impossible.
inline Take takeFrame(QByteArray& buffer, QByteArray& payload)
{
    if (buffer.size() < 4)
        return Take::More;
    const quint32 size = getU32(buffer);
    if (size > MAX_FRAME)
        return Take::Broken;
    if (buffer.size() - 4 < qsizetype(size))
        return Take::More;
    payload = buffer.mid(4, size);
    buffer.remove(0, 4 + qsizetype(size));
    return Take::Frame;
}

inline std::optional<std::pair<quint32, QString>> readRequest(const QByteArray& payload)
{
    if (payload.size() < 4)
        return std::nullopt;
    return std::pair{getU32(payload), QString::fromUtf8(payload.constData() + 4, payload.size() - 4)};
}

inline std::optional<std::pair<quint32, BridgeAnswer>> readAnswer(const QByteArray& payload)
{
    if (payload.size() < 5)
        return std::nullopt;
    return std::pair{getU32(payload),
                     BridgeAnswer{payload[4] == '\1',
                                  QString::fromUtf8(payload.constData() + 5, payload.size() - 5)}};
}

}  // namespace wumble::wire
