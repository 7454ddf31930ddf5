// SPDX-License-Identifier: MIT
#pragma once
// The application and main-window configuration, built once at start and
// read-only afterwards.

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace wumble {

struct WindowConfig {
    QString label;  // "main"
    QString title;
    // What a screen reader says of the window.
    QString accessibleName;
    QString accessibleDescription;
    QSizeF clientSize;  // logical pixels
    bool resizable = false;
    bool decorations = false;
    bool shadow = false;
    bool alwaysOnTop = true;
    bool skipTaskbar = false;
    bool visible = true;
    bool focus = true;
    bool acceptFileDrops = false;
};

struct AppConfig {
    QString productName;
    QString version;
    QString identifier;
    std::vector<WindowConfig> windows;
    QImage icon;                  // 32 by 32 RGBA
    QStringList commandHandlers;  // names the host bridge answers
};

// Builds the configuration. Throws std::runtime_error if it cannot.
AppConfig buildAppConfig();

// Runs `build` (buildAppConfig unless a test says otherwise) on a thread with
// an 8 MiB stack and waits for it. On failure writes the start-up message to
// stderr and exits with status 101.
AppConfig buildAppConfigOnThread(const std::function<AppConfig()>& build = buildAppConfig);

}  // namespace wumble
