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
// acknowledgement, the body as it came (UTF-8, undecoded: the program
// decodes it) or the one-line error text for an answer.
//
// To the helper: the PEM root certificates it is to trust (one frame), then
// requests: a 4-byte id and the URL. Id 0 with no URL asks only for an
// acknowledgement: the helper shows it is still reading.
//
// Other texts travel as UTF-16 in the machine's byte order (both ends run on
// the same machine): nothing is decoded on the way, so a text arrives
// exactly as it left, a leading U+FEFF included. The URL travels only here,
// never on a command line (the calendar URL is a secret).

#include "bridge/BuildName.h"
#include "bridge/FetchRules.h"
#include "bridge/Utf8.h"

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
// Larger than any frame the helper sends (a body is at most MAX_BODY_BYTES):
// a length past this is a broken stream.
constexpr quint32 MAX_FRAME = quint32(MAX_BODY_BYTES) + 4096;
// The longest greeting and the longest error text accepted, in bytes.
constexpr quint32 MAX_HELLO = 256;
constexpr quint32 MAX_ERROR = 64 * 1024;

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
    QString text;      // an answer's body, decoded, or its error text
    QByteArray hello;  // the greeting's build name
    // An answer whose text found no memory here: its bytes were passed over.
    bool noMemory = false;
};

// Reads the helper's output as it comes, in pieces of any size. A body is
// decoded from UTF-8 piece by piece as it comes, into a string with room
// for the whole of it, so it is never held twice; a text that finds no
// memory is passed over, and the answer says so.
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
            take(data, n);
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
        skipping_ = false;
        pending_.clear();
        current_ = Message{id, kind, {}, {}, false};
        switch (kind) {
        case Kind::Hello:
            broken_ = left_ > MAX_HELLO;
            break;
        case Kind::Ack:
            broken_ = left_ != 0;
            break;
        case Kind::Ok:
            room([this] { current_.text.reserve(qsizetype(left_)); });  // a UTF-16 unit at most per byte
            break;
        case Kind::Failed:
            broken_ = left_ % 2 != 0 || left_ > MAX_ERROR;
            break;
        }
    }

    // Runs `grow`; without memory for it, the rest of the frame is passed over.
    template<typename Grow>
    void room(Grow grow)
    {
        try {
            grow();
        } catch (const std::bad_alloc&) {
            skipping_ = true;
            current_.text = QString();
            pending_ = QByteArray();
        }
    }

    void take(const char* data, qsizetype n)
    {
        if (skipping_)
            return;
        if (current_.kind != Kind::Ok) {
            room([&] { (current_.kind == Kind::Hello ? current_.hello : pending_).append(data, n); });
            return;
        }
        // Decoded up to the last place where a sequence may begin that the
        // next piece could complete: from there on, the bytes wait for it.
        room([&] {
            pending_.append(data, n);
            const qsizetype cut = completeUpTo(pending_);
            current_.text.append(decodeUtf8(QByteArrayView(pending_).first(cut)));
            pending_.remove(0, cut);
        });
    }

    // The length of the front of `bytes` that the bytes after it cannot
    // change the decoding of: all of it, but for a sequence begun in its last
    // three bytes (a sequence is at most four bytes long; a byte that is no
    // continuation byte always begins a new one).
    static qsizetype completeUpTo(const QByteArray& bytes)
    {
        const qsizetype n = bytes.size();
        for (qsizetype i = n - 1; i >= 0 && i >= n - 3; --i) {
            const auto b = uchar(bytes[i]);
            if (b < 0x80)
                return n;
            if (b >= 0xC0)
                return i;
        }
        return n;
    }

    void end(std::vector<Message>& out)
    {
        headFill_ = 0;
        if (!skipping_ && current_.kind == Kind::Ok)
            room([this] { current_.text.append(decodeUtf8(pending_)); });
        else if (!skipping_ && current_.kind == Kind::Failed)
            current_.text = QString(reinterpret_cast<const QChar*>(pending_.constData()), pending_.size() / 2);
        pending_ = QByteArray();
        current_.noMemory = skipping_;
        out.push_back(std::exchange(current_, Message{}));
    }

    char head_[4 + HEAD] = {};
    size_t headFill_ = 0;
    quint32 left_ = 0;    // bytes of the frame still to come after its head
    QByteArray pending_;  // bytes taken but not decoded yet
    bool skipping_ = false;
    bool broken_ = false;
    Message current_;
};

}  // namespace wumble::wire
