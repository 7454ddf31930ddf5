// SPDX-License-Identifier: MIT
#pragma once
// The window's widget: owns the core, the timers and the overlays, forwards
// input, and shows the surface scaled over the whole client area.

#include "view/PetCore.h"
#include "view/controls/WindowPlace.h"
#include "view/stage/QtScheduler.h"

#include <QWidget>

#include <memory>

namespace wumble {

class HostBridge;
class SettingsStore;
class SpeechBubble;
class DragStrip;
class CloseGlyph;
class ToolColumns;
class EditorPanel;
class HoverWatch;
class PointerInput;

class PetView : public QWidget {
    Q_OBJECT
public:
    // When the overlays (bubble, drag strip, columns, close glyph) are made:
    // with the view, or at the first prepare() or startNow(), which lets a
    // program show its window first and make them while the window manager
    // maps it.
    enum class Overlays { WithView, AtPrepare };

    // Services are borrowed: the caller keeps them alive longer than the view.
    PetView(Clock& clock, Random& rng, SettingsStore& store, HostBridge* bridge, QWidget* parent = nullptr,
            Overlays overlays = Overlays::WithView);
    ~PetView() override;

    PetCore& core() { return *core_; }
    // The overlays (made at the first prepare() or startNow() with
    // Overlays::AtPrepare, null until then).
    SpeechBubble* bubble() const { return bubble_; }
    DragStrip* dragStrip() const { return drag_; }
    CloseGlyph* closeGlyph() const { return close_; }
    ToolColumns* tools() const { return tools_; }
    // The editor panel, made on first use: most runs never open it, and the
    // first picture does not wait for it.
    EditorPanel* panel();

    // Builds the overlays and runs the view's start-up, all but the carry
    // sampler. Called right after the window is first shown, it does this
    // work while the window manager maps the window, before the first expose
    // is handled, so that the first frame is the real picture. The sampler
    // follows at the first expose, once the window manager has placed the
    // window.
    void prepare();
    // Runs whatever of the view's start-up has not run yet, the carry
    // sampler included (normally the first expose does this).
    void startNow();

signals:
    // The window's first picture has been painted.
    void firstFramePainted();

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Makes the overlays, once.
    void installControls();
    // Gives a window of fixed size that size in the logical pixels of its
    // (new) screen.
    void keepLogicalSize();
    // Whether a move the window manager makes is still going on (the
    // primary button is held); at its end, whether the pointer is inside.
    bool systemMoveGoesOn();

    QtScheduler sched_;
    std::unique_ptr<PetCore> core_;
    SpeechBubble* bubble_ = nullptr;
    DragStrip* drag_ = nullptr;
    ToolColumns* tools_ = nullptr;
    EditorPanel* panel_ = nullptr;
    SettingsStore* store_ = nullptr;
    CloseGlyph* close_ = nullptr;
    HoverWatch* hover_ = nullptr;
    PointerInput* pointer_ = nullptr;
    bool filterInstalled_ = false;
    bool painted_ = false;
    WindowTrack track_;
    bool systemMove_ = false;
    std::optional<QPoint> reported_;  // the last position told to Qt during a system move
};

}  // namespace wumble
