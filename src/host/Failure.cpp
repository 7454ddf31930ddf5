// SPDX-License-Identifier: MIT
#include "host/Failure.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <unistd.h>

namespace wumble {

namespace {

QtMessageHandler previousHandler = nullptr;

// The last warning or critical message Qt gave, kept for the description of
// an exit that Qt or Xlib make on their own. A fixed buffer: it is read from
// an exit handler.
std::mutex lastMessageMutex;
std::array<char, 512> lastMessage{};

std::atomic<bool> running{false};

void writeAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(STDERR_FILENO, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= std::size_t(n);
    }
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg)
        endRunWithFailure(text.simplified().toStdString());  // on one line
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        const QByteArray utf8 = text.toUtf8();
        std::lock_guard lock(lastMessageMutex);
        const std::size_t n = std::min(std::size_t(utf8.size()), lastMessage.size() - 1);
        std::memcpy(lastMessage.data(), utf8.constData(), n);
        lastMessage[n] = '\0';
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

void onExit()
{
    if (!running.load())
        return;
    std::string description = "the program was ended unexpectedly";
    // Another thread may hold the lock while this one exits; then go without.
    if (lastMessageMutex.try_lock()) {
        if (lastMessage[0] != '\0')
            description = lastMessage.data();
        lastMessageMutex.unlock();
    }
    endRunWithFailure(description);
}

}  // namespace

void endWithFailure(std::string_view message)
{
    std::string line(message);
    line += '\n';
    writeAll(line.data(), line.size());
    ::_exit(FAILURE_STATUS);
}

void endRunWithFailure(std::string_view description)
{
    std::string message = "error while running wumble: ";
    message += description;
    endWithFailure(message);
}

void routeFatalQtMessages()
{
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = qInstallMessageHandler(&onQtMessage); });
}

RunGuard::RunGuard()
{
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(&onExit); });
    running.store(true);
}

RunGuard::~RunGuard()
{
    running.store(false);
}

}  // namespace wumble
