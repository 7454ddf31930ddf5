#pragma once
// The window's widget: owns the core, the timers and the overlays, forwards
// input, and shows the surface scaled over the whole client area.

#include "view/PetCore.h"
#include "view/stage/QtScheduler.h"

#include <QWidget>

#include <memory>

namespace wumble {

class HostBridge;
class SettingsStore;
class SpeechBubble;

class PetView : public QWidget {
    Q_OBJECT
public:
    // Services are borrowed: the caller keeps them alive longer than the view.
    PetView(Clock& clock, Random& rng, SettingsStore& store, HostBridge* bridge, QWidget* parent = nullptr);
    ~PetView() override;

    PetCore& core() { return *core_; }
    SpeechBubble* bubble() const { return bubble_; }

    // Runs the view's start-up now, if it has not run (normally it runs at
    // the window's first expose, once the window manager has placed it).
    void startNow();

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QtScheduler sched_;
    std::unique_ptr<PetCore> core_;
    SpeechBubble* bubble_ = nullptr;
    bool filterInstalled_ = false;
};

}  // namespace wumble
