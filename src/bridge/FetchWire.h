// SPDX-License-Identifier: MIT
#pragma once
// What the program and its network helper (wumble-fetch) say to each other
// over the helper's standard input and output. Every message is a frame: its
// length as 4 bytes little-endian, then that many bytes.
//
// From the helper, first of all: a greeting that names the build it comes
// from (BUILD_NAME); the program sends nothing to a helper that does not
// give its own build's name. Then, for each request, an acknowledgement as
// soon as it is read, and later its answer; answers come in any order.
// Every frame from the helper is: the request's id (4 bytes), its kind (one
// byte), and the rest: the build's name for the greeting, nothing for an
// acknowledgement, the body or the one-line error text for an answer.
//
// To the helper: the PEM root certificates it is to trust (one frame), then
// requests: a 4-byte id and the URL. Id 0 with no URL asks only for an
// acknowledgement: the helper shows it is still reading.
//
// Texts travel as UTF-16 in the machine's byte order (both ends run on the
// same machine): nothing is decoded on the way, so a text arrives exactly as
// it left, a leading U+FEFF included. The URL travels only here, never on a
// command line (the calendar URL is a secret).

#include "bridge/BuildName.h"
#include "bridge/FetchRules.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace wumble::wire {

// The build's name: the program's version and a digest of the sources of
// both ends of the pipe, made at build time.
constexpr char BUILD_NAME[] = WUMBLE_BUILD_NAME;

enum class Kind : quint8 { Hello = 0, Ack = 1, Ok = 2, Failed = 3 };

// The id (4 bytes) and the kind (1 byte) that open every frame's payload
// from the helper.
constexpr quint32 HEAD = 5;
// Larger than any frame the helper sends (a decoded body is at most one
// UTF-16 unit per byte of a body of at most MAX_BODY_BYTES): a length past
// this is a broken stream.
constexpr quint32 MAX_FRAME = quint32(2 * MAX_BODY_BYTES) + 4096;
// The longest greeting accepted.
constexpr quint32 MAX_HELLO = 256;

inline void putU32(QByteArray& out, quint32 v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

// The 4 bytes at `bytes`.
inline quint32 getU32(const char* bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

inline QByteArray frame(const QByteArray& payload)
{
    QByteArray out;
    out.reserve(4 + payload.size());
    putU32(out, quint32(payload.size()));
    out.append(payload);
    return out;
}

inline QByteArrayView utf16Bytes(const QString& text)
{
    return {reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))};
}

// A request for `url`; id 0 with an empty URL asks for an acknowledgement only.
inline QByteArray request(quint32 id, const QString& url)
{
    QByteArray payload;
    putU32(payload, id);
    payload.append(utf16Bytes(url));
    return frame(payload);
}

// The length, id and kind of a frame from the helper whose rest is `rest`
// bytes long; the rest follows it on the pipe.
inline QByteArray head(quint32 id, Kind kind, qsizetype rest)
{
    QByteArray out;
    out.reserve(4 + HEAD);
    putU32(out, quint32(HEAD + rest));
    putU32(out, id);
    out.append(char(kind));
    return out;
}

inline QByteArray hello()
{
    return head(0, Kind::Hello, qsizetype(sizeof BUILD_NAME - 1)) + QByteArray(BUILD_NAME);
}

enum class Take { Frame, More, Broken };

// Takes the first whole frame off the front of `buffer` into `payload`.
// More: the frame is not all there yet. Broken: its length is impossible.
inline Take takeFrame(QByteArray& buffer, QByteArray& payload)
{
    if (buffer.size() < 4)
        return Take::More;
    const quint32 size = getU32(buffer.constData());
    if (size > MAX_FRAME)
        return Take::Broken;
    if (buffer.size() - 4 < qsizetype(size))
        return Take::More;
    payload = buffer.mid(4, size);
    buffer.remove(0, 4 + qsizetype(size));
    return Take::Frame;
}

// A request's id and URL; nothing when the payload is no request.
inline std::optional<std::pair<quint32, QString>> readRequest(const QByteArray& payload)
{
    if (payload.size() < 4 || payload.size() % 2 != 0)
        return std::nullopt;
    return std::pair{getU32(payload.constData()),
                     QString(reinterpret_cast<const QChar*>(payload.constData() + 4), (payload.size() - 4) / 2)};
}

// One frame from the helper, read.
struct Message {
    quint32 id = 0;
    Kind kind = Kind::Hello;
    QString text;      // an answer's body or error text
    QByteArray hello;  // the greeting's build name
    // An answer whose text found no memory here: its bytes were passed over.
    bool noMemory = false;
};

// Reads the helper's output as it comes, in pieces of any size. An answer's
// text is read straight into the string that carries it on, so a body is
// held once, not once more as raw bytes; a text that finds no memory is
// passed over, and the answer says so.
class Reader {
public:
    // Reads `size` bytes at `data`; every frame they complete goes to `out`.
    // False once the stream is broken (an impossible length or kind), and
    // for every call after that.
    bool feed(const char* data, qsizetype size, std::vector<Message>& out)
    {
        while (!broken_ && size > 0) {
            if (headFill_ < sizeof head_) {
                const qsizetype n = std::min<qsizetype>(size, qsizetype(sizeof head_ - headFill_));
                std::copy_n(data, n, head_ + headFill_);
                headFill_ += size_t(n);
                data += n;
                size -= n;
                if (headFill_ == sizeof head_) {
                    begin();
                    if (!broken_ && left_ == 0)
                        end(out);
                }
                continue;
            }
            const qsizetype n = std::min<qsizetype>(size, qsizetype(left_));
            if (!skipping_) {
                char* into = current_.kind == Kind::Hello ? current_.hello.data()
                                                           : reinterpret_cast<char*>(current_.text.data());
                std::copy_n(data, n, into + filled_);
            }
            filled_ += n;
            left_ -= quint32(n);
            data += n;
            size -= n;
            if (left_ == 0)
                end(out);
        }
        return !broken_;
    }

    // Whether part of a frame has come and the rest has not.
    bool midFrame() const { return headFill_ > 0; }

    // Where the rest of an answer's text may be read to directly, and how
    // many bytes of it are still to come; no room while no text is read.
    // Saves copying a large body once more on its way in.
    std::pair<char*, qsizetype> textRoom()
    {
        if (broken_ || headFill_ < sizeof head_ || skipping_ || left_ == 0
            || (current_.kind != Kind::Ok && current_.kind != Kind::Failed))
            return {nullptr, 0};
        return {reinterpret_cast<char*>(current_.text.data()) + filled_, qsizetype(left_)};
    }
    // Counts `n` bytes (at most the room's) as read into textRoom().
    void tookText(qsizetype n, std::vector<Message>& out)
    {
        filled_ += n;
        left_ -= quint32(n);
        if (left_ == 0)
            end(out);
    }

private:
    void begin()
    {
        const quint32 length = getU32(head_);
        const quint32 id = getU32(head_ + 4);
        const auto kind = Kind(quint8(head_[8]));
        if (length < HEAD || length > MAX_FRAME || quint8(kind) > quint8(Kind::Failed)) {
            broken_ = true;
            return;
        }
        left_ = length - HEAD;
        filled_ = 0;
        skipping_ = false;
        current_ = Message{id, kind, {}, {}, false};
        switch (kind) {
        case Kind::Hello:
            if (left_ > MAX_HELLO) {
                broken_ = true;
                return;
            }
            current_.hello.resize(left_);
            break;
        case Kind::Ack:
            broken_ = left_ != 0;
            break;
        case Kind::Ok:
        case Kind::Failed:
            if (left_ % 2 != 0) {
                broken_ = true;
                return;
            }
            try {
                current_.text = QString(qsizetype(left_ / 2), Qt::Uninitialized);
            } catch (const std::bad_alloc&) {
                skipping_ = true;
            }
            break;
        }
    }

    void end(std::vector<Message>& out)
    {
        headFill_ = 0;
        current_.noMemory = skipping_;
        out.push_back(std::exchange(current_, Message{}));
    }

    char head_[4 + HEAD] = {};
    size_t headFill_ = 0;
    quint32 left_ = 0;     // bytes of the frame still to come after its head
    qsizetype filled_ = 0;  // bytes of the rest already in
    bool skipping_ = false;
    bool broken_ = false;
    Message current_;
};

}  // namespace wumble::wire
