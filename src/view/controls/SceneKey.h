// SPDX-License-Identifier: MIT
#pragma once
// Key b steps the scene. It reaches the view when no widget takes it: a
// focused swatch or button lets it through, a text field types it. The check
// `typing` keeps it from the editor's fields that hold the focus (a checkbox
// lets keys through but still counts as typing there).

#include <QObject>

#include <functional>

class QWidget;

namespace wumble {

class SceneKey : public QObject {
    Q_OBJECT
public:
    SceneKey(QWidget* view, std::function<bool()> typing, std::function<void()> step);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* view_;
    std::function<bool()> typing_;
    std::function<void()> step_;
};

}  // namespace wumble
