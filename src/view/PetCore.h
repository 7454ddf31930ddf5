// SPDX-License-Identifier: MIT
#pragma once
// The pet view without its widgets: the view state, the surface, the clocks
// and timers, the redraw and the display-frame loop, and the start-up order.
// PetView wraps it in a window; tests drive it with fake time directly.

#include "view/FetchText.h"
#include "view/editor/Editor.h"
#include "view/controls/Looks.h"
#include "view/stage/Clock.h"
#include "view/stage/Picture.h"
#include "view/settings/SettingsStore.h"
#include "view/stage/ViewState.h"

#include <QImage>
#include <QObject>
#include <QPointF>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace wumble {

class HostBridge;

// What the core needs from the window around it.
struct ViewHooks {
    std::function<void()> surfaceChanged;                     // repaint the window
    std::function<void(const QString&)> showBubbleText;       // show the bubble with a text
    // Show the bubble with a text above the editor panel, for a line the user
    // must see while the panel is open; the next showBubbleText puts it back.
    std::function<void(const QString&)> showBubbleAbovePanel;
    std::function<void()> hideBubble;
    // The window's position in logical pixels, continuous across screens
    // of different scale; nothing when the platform cannot tell.
    std::function<std::optional<QPointF>()> windowPosition;
    // Whether the window may be moving though no move event says so (the
    // window manager moves it and tells nobody until the end): the carry
    // sampler does not rest meanwhile.
    std::function<bool()> windowMayMove;
};

class PetCore : public QObject {
    Q_OBJECT
public:
    PetCore(Clock& clock, Random& rng, Scheduler& sched, SettingsStore& store, HostBridge* bridge,
            ViewHooks hooks = {}, QObject* parent = nullptr);

    // The start-up order: settings, loads, timers, first redraw. With
    // `armSampler` false the carry sampler is left for armSampler(): the
    // window runs the start-up before it is first shown, so its first frame
    // is the real picture, and arms the sampler once the window manager has
    // placed it (a placement seen by the sampler would lift the cat).
    void start(bool armSampler = true);
    bool started() const { return started_; }
    // Asks for the carry sampler: it starts now, or, asked before the
    // start-up is through, as the start-up's last step.
    void armSampler();

    // The full redraw: scene, then the cat layer, at the steady time now.
    void draw();
    // One display-frame step, and starting the loop when idle.
    void anim();
    void kickAnim();
    // One 700 ms tick (public for tests and for the tick timer).
    void onTick();

    ViewState& state() { return s_; }
    const ViewState& state() const { return s_; }
    const Surface& surface() const { return picture_.surface(); }
    // Tests paint a backdrop of their own on it before the first redraw.
    Picture& picture() { return picture_; }
    // The window's callbacks; tests replace one after construction.
    ViewHooks& hooks() { return hooks_; }

    void fetchText(const QString& url, FetchCallback done);

    // Speech: the bubble, voice lines and the chatter chain.
    // `abovePanel`: over an open editor panel (the bubble lies under it).
    void showBubble(const QString& text, qint64 ms, bool abovePanel = false);
    QString randPhrase();
    void speak();

    // Carry: one 40 ms sample of the window's screen position.
    void carrySample();
    // The window has moved (its position may differ from the last sample's):
    // a resting carry sampler takes its next sample on its grid.
    void windowMoved();
    // Whether the carry sampler rests while the cat is not held. A sample
    // with the cat not held and the window where the last sample found it
    // changes nothing, and the position changes only with a move, so resting
    // until windowMoved() gives the same samples. Off, it samples on every
    // grid point (for comparing the two).
    void setSamplerRests(bool rests) { samplerRests_ = rests; }
    bool samplerResting() const { return samplerResting_; }

    // Pointer input, in surface (window) coordinates; `delta` is the
    // movement since the previous move.
    void onPress(QPointF pos);
    void onRelease();
    void onMove(QPointF pos, QPointF delta);
    void onLeave();

    // Loads over the network: today's fact, the calendar.
    void loadFact();
    void loadEvents();

    // Controls: a swatch sets its look, key b steps the scene; both redraw.
    void swatch(LookField field, int index);
    void stepScene();

    // The editor's save and reset, step by step. The callbacks are the
    // panel's own steps: hiding it (save), showing the defaults in its
    // fields (reset). The live settings change at once; what the cat says
    // about the save follows the store's answer (a keyring takes a while).
    // What the store could not keep still holds for this run, and the cat
    // says so. A save or reset made while the store has not answered an
    // earlier one reaches the store after that answer, never between.
    // `answered` (reset): called once the store has answered, for what
    // shows the keyring's state in the still open panel.
    void saveEdits(const EditorFields& fields, const std::function<void()>& hidePanel);
    void resetEdits(const std::function<void()>& showDefaults, std::function<void()> answered = {});

    // Redraws since start-up; 64 bits, so it never wraps in any run (at a
    // thousand redraws a second that would take some 292 million years).
    qint64 drawCount() const { return drawCount_; }
    // The parts of the surface the latest redraw changed, in surface pixels.
    const std::vector<QRect>& changedRects() const { return changed_; }

private:
    // A stored calendar URL that the store could read only after start-up.
    void lateValue(const QString& key, const std::optional<QString>& value);
    // The full redraw as of steady time `now`.
    void drawAt(qint64 now);
    // Starts the carry sampler once it has been asked for and the start-up
    // is through.
    void startSampler();

    // One save or reset in the store: its writes, given the callback for
    // their answer, and what follows that answer.
    struct StoreTurn {
        std::function<void(SettingsStore::Stored)> writes;
        std::function<void(bool stored)> answered;
    };
    // Runs `writes` once every earlier turn has been answered.
    void storeInTurn(std::function<void(SettingsStore::Stored)> writes, std::function<void(bool)> answered);
    void nextStoreTurn();

    // What follows a store's answer waits for the redraw of the save or
    // reset that asked (a store in memory answers before it).
    class AfterRedraw {
    public:
        void then(std::function<void()> step);
        void redrawn();

    private:
        bool redrawn_ = false;
        std::function<void()> step_;
    };

    Clock& clock_;
    Random& rng_;
    Scheduler& sched_;
    SettingsStore& store_;
    HostBridge* bridge_;
    ViewHooks hooks_;
    ViewState s_;
    Picture picture_;
    std::vector<QRect> changed_;
    bool started_ = false;
    bool starting_ = false;
    qint64 drawCount_ = 0;
    Scheduler::Id sampler_ = 0;
    bool samplerAsked_ = false;
    bool samplerRests_ = true;
    bool samplerResting_ = false;
    std::deque<StoreTurn> storeTurns_;  // the first is in the store
};

}  // namespace wumble
