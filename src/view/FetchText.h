// SPDX-License-Identifier: MIT
#pragma once
// fetchText: the view's way to read a web resource as text: it asks the host's
// fetch_text command. Without a host every fetch fails.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace wumble {

class HostBridge;

// The body text, or nothing on failure.
using FetchResult = std::optional<QString>;
using FetchCallback = std::function<void(const FetchResult&)>;

// `done` runs later on `context`'s thread, never before fetchText returns.
void fetchText(HostBridge* bridge, QObject* context, const QString& url, FetchCallback done);

}  // namespace wumble
