// SPDX-License-Identifier: MIT
#pragma once
// A host bridge that records the commands it is given and answers them only
// when the test says, in any order.

#include "bridge/HostBridge.h"

#include <QPointer>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace wumble::test {

class FakeBridge final : public HostBridge {
public:
    struct Call {
        QString name;
        QVariantMap args;
        QPointer<QObject> context;
        BridgeCallback done;
        bool answered = false;
    };

    void invoke(const QString& name, const QVariantMap& args, QObject* context, BridgeCallback done) override
    {
        calls.push_back({name, args, context, std::move(done)});
    }

    // The URLs of the fetch_text calls, in order.
    QStringList urls() const
    {
        QStringList out;
        for (const Call& c : calls)
            out << c.args.value(QStringLiteral("url")).toString();
        return out;
    }

    void succeed(int i, const QString& body) { answer(i, {true, body}); }
    void fail(int i, const QString& error = QStringLiteral("offline")) { answer(i, {false, error}); }

    std::vector<Call> calls;

private:
    void answer(int i, const BridgeAnswer& a)
    {
        Call& c = calls.at(size_t(i));
        if (c.answered)
            throw std::logic_error("call answered twice");
        c.answered = true;
        if (c.context)
            c.done(a);
    }
};

}  // namespace wumble::test
