// SPDX-License-Identifier: MIT
// Fuzzes the reader of the network helper's answers (wire::Reader): no
// crash, no memory error, no undefined behaviour, the same messages however
// the stream is cut into pieces (a body is decoded piece by piece), and the
// same as a direct reading of the frame layout over the whole stream, each
// body decoded at once. The first byte of an input chooses the
// size of the pieces; the rest is the stream.
#include "bridge/FetchWire.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace wumble;

namespace {

struct Reading {
    std::vector<wire::Message> messages;
    bool intact = true;
    bool midFrame = false;
};

Reading readInPieces(const char* data, qsizetype size, qsizetype piece)
{
    Reading r;
    wire::Reader reader;
    for (qsizetype at = 0; at < size && r.intact; at += piece)
        r.intact = reader.feed(data + at, std::min(piece, size - at), r.messages);
    r.midFrame = reader.midFrame();
    return r;
}

// The frames as the layout states them, read from the whole stream.
Reading reference(const char* data, qsizetype size)
{
    Reading r;
    qsizetype at = 0;
    while (size - at >= 9) {
        const quint32 length = wire::getU32(data + at);
        const quint8 kind = quint8(data[at + 8]);
        const qint64 rest = qint64(length) - 5;
        if (length < 5 || length > wire::MAX_FRAME || kind > 3 || (kind == 0 && rest > qint64(wire::MAX_HELLO))
            || (kind == 1 && rest != 0) || (kind == 3 && (rest % 2 != 0 || rest > qint64(wire::MAX_ERROR)))) {
            r.intact = false;
            return r;
        }
        if (size - at - 9 < rest) {
            r.midFrame = true;
            return r;
        }
        wire::Message m;
        m.id = wire::getU32(data + at + 4);
        m.kind = wire::Kind(kind);
        if (kind == 0)
            m.hello = QByteArray(data + at + 9, qsizetype(rest));
        if (kind == 2)
            m.text = decodeUtf8(QByteArrayView(data + at + 9, qsizetype(rest)));
        if (kind == 3)
            m.text = QString(reinterpret_cast<const QChar*>(data + at + 9), qsizetype(rest / 2));
        r.messages.push_back(m);
        at += 9 + rest;
    }
    r.midFrame = at < size;
    return r;
}

bool same(const Reading& a, const Reading& b)
{
    if (a.intact != b.intact || a.messages.size() != b.messages.size())
        return false;
    if (a.intact && a.midFrame != b.midFrame)
        return false;
    for (size_t i = 0; i < a.messages.size(); ++i) {
        const wire::Message &x = a.messages[i], &y = b.messages[i];
        if (x.id != y.id || x.kind != y.kind || x.text != y.text || x.hello != y.hello || x.noMemory != y.noMemory)
            return false;
    }
    return true;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = qsizetype(bytes[0] % 16) + 1;
    const char* data = reinterpret_cast<const char*>(bytes + 1);
    const qsizetype n = qsizetype(size - 1);

    const Reading whole = readInPieces(data, n, std::max<qsizetype>(n, 1));
    if (!same(whole, readInPieces(data, n, piece)))
        fail("the pieces change what is read");
    if (!same(whole, reference(data, n)))
        fail("differs from the reference reading");

    // A request survives the trip to the helper unchanged, a leading U+FEFF
    // included.
    const QString url = QString(reinterpret_cast<const QChar*>(data), n / 2);
    QByteArray framed = wire::request(7, url), payload;
    if (wire::takeFrame(framed, payload) != wire::Take::Frame || !framed.isEmpty())
        fail("a request is not one frame");
    const auto request = wire::readRequest(payload);
    if (!request || request->first != 7 || request->second != url)
        fail("a request changed on the way");
    return 0;
}
