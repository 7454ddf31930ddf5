// SPDX-License-Identifier: MIT
#include "view/PetCore.h"

#include "view/cat/CatActions.h"
#include "view/cat/CatPainter.h"
#include "view/cat/Carry.h"
#include "view/cat/Motion.h"
#include "view/cat/Petting.h"
#include "view/settings/LiveSettings.h"
#include "view/settings/SettingsStore.h"
#include "view/speech/Calendar.h"
#include "view/speech/Chatter.h"
#include "view/speech/DayFact.h"
#include "view/stage/Stage.h"

#include <QPointer>

#include <algorithm>
#include <memory>
#include <utility>

namespace wumble {

namespace {
constexpr qint64 TICK_MS = 700;
constexpr qint64 CALENDAR_REFRESH_MS = 30 * 60000;
constexpr qint64 CARRY_SAMPLE_MS = 40;

// The core as the carry and pointer logic sees it.
class CoreActions final : public CatActions {
public:
    CoreActions(PetCore& core, Random& rng) : core_(core), rng_(rng) {}
    void showBubble(const QString& text, qint64 ms) override { core_.showBubble(text, ms); }
    QString randPhrase() override { return core_.randPhrase(); }
    void kickAnim() override { core_.kickAnim(); }
    void draw() override { core_.draw(); }
    double random() override { return rng_.next(); }

private:
    PetCore& core_;
    Random& rng_;
};
}  // namespace

PetCore::PetCore(Clock& clock, Random& rng, Scheduler& sched, SettingsStore& store, HostBridge* bridge,
                 ViewHooks hooks, QObject* parent)
    : QObject(parent)
    , clock_(clock)
    , rng_(rng)
    , sched_(sched)
    , store_(store)
    , bridge_(bridge)
    , hooks_(std::move(hooks))
{
    // Whenever the keyring's answer comes, before or after start().
    store_.onLateValue(this, [this](const QString& key, const std::optional<QString>& value) {
        lateValue(key, value);
    });
}

void PetCore::lateValue(const QString& key, const std::optional<QString>& value)
{
    // Before start-up the store keeps the value for the start-up read; the
    // store reports nothing once a save or reset has set the key since.
    if (!started_ || key != KEY_ICS_URL)
        return;
    // The same URL as the one start-up took (a plain-text copy, say) is
    // loading already.
    const QString url = value.value_or(QString());
    if (url == s_.ICS_URL)
        return;
    s_.ICS_URL = url;
    loadEvents();
}

void PetCore::start(bool withSampler)
{
    if (started_)
        return;
    started_ = true;
    starting_ = true;

    // The stage and the cat's constants are built in; the looks start at
    // the first of each.
    s_ = ViewState{};

    // The settings, then the speech fields. The calendar URL is not waited
    // for: the keyring's answer, however soon it comes, arrives as a late
    // value (lateValue above sets it and loads the calendar), so the first
    // picture never waits on the keyring.
    loadSettings(store_, s_);
    s_.dayFact.reset();
    s_.nextEvents.clear();
    s_.smartKind = 0;

    // The day fact and the calendar start loading; the calendar is read
    // again every 30 minutes.
    loadFact();
    loadEvents();
    sched_.repeating(CALENDAR_REFRESH_MS, [this] { loadEvents(); });

    // Gaze, petting, carry and fall begin at their start values (those of
    // ViewState). The tick, then the first picture, then the first chatter.
    sched_.repeating(TICK_MS, [this] { onTick(); });
    draw();
    s_.bubbleTid = 0;
    sched_.singleShot(FIRST_CHATTER_MS, [this] { speak(); });

    // The pointer handlers, the tool columns, the editor and the keys are
    // the window's. Last, the carry sampler, when asked for by now.
    starting_ = false;
    if (withSampler)
        samplerAsked_ = true;
    startSampler();
}

void PetCore::armSampler()
{
    samplerAsked_ = true;
    startSampler();
}

void PetCore::startSampler()
{
    // Once, and not before the start-up is through: a request made earlier
    // is kept, and the start-up honours it as its last step.
    if (sampler_ || !samplerAsked_ || !started_ || starting_)
        return;
    // It rests while nothing can change (see setSamplerRests), and
    // windowMoved() wakes it on the same grid. A move the window manager
    // makes without a move event keeps it awake (windowMayMove).
    sampler_ = sched_.repeating(CARRY_SAMPLE_MS, [this] {
        const bool mayMove = hooks_.windowMayMove && hooks_.windowMayMove();
        carrySample();
        if (samplerRests_ && !s_.carried && !mayMove) {
            sched_.rest(sampler_);
            samplerResting_ = true;
        }
    });
}

void PetCore::draw()
{
    drawAt(clock_.steadyMs());
}

void PetCore::drawAt(qint64 now)
{
    // The whole picture every time; the picture repaints only where the
    // paint differs from the last redraw's, and finds what changed there
    // pixel by pixel, which holds whatever the painters do.
    BACKGROUNDS[std::size_t(std::clamp(s_.bg, 0, 2))](picture_, s_.tick, s_.weather);
    paintCat(picture_, s_, now);
    changed_ = picture_.finish();
    ++drawCount_;
    if (hooks_.surfaceChanged)
        hooks_.surfaceChanged();
}

void PetCore::onTick()
{
    tickStep(s_, rng_);
    draw();
}

void PetCore::kickAnim()
{
    if (s_.rafOn)
        return;
    s_.rafOn = true;
    sched_.requestFrame([this] { anim(); });
}

void PetCore::anim()
{
    // One reading of the clock for the whole step: the frame drawn and the
    // decision to go on agree, so the last frame always shows the state the
    // loop stops in.
    const qint64 now = clock_.steadyMs();
    heartsStep(s_);
    if (s_.falling)
        fallStep(s_, now);
    drawAt(now);
    if (s_.carried || s_.falling || !s_.hearts.empty() || now < std::max(s_.petUntil, s_.landUntil))
        sched_.requestFrame([this] { anim(); });
    else
        s_.rafOn = false;
}

void PetCore::fetchText(const QString& url, FetchCallback done)
{
    wumble::fetchText(bridge_, this, url, std::move(done));
}

void PetCore::showBubble(const QString& text, qint64 ms, bool abovePanel)
{
    if (abovePanel && hooks_.showBubbleAbovePanel)
        hooks_.showBubbleAbovePanel(text);
    else if (hooks_.showBubbleText)
        hooks_.showBubbleText(text);
    // Only the latest bubble's timer may hide it.
    if (s_.bubbleTid)
        sched_.cancel(s_.bubbleTid);
    s_.bubbleTid = sched_.singleShot(ms, [this] {
        s_.bubbleTid = 0;
        if (hooks_.hideBubble)
            hooks_.hideBubble();
    });
}

QString PetCore::randPhrase()
{
    return wumble::randPhrase(s_.PHRASES, rng_);
}

// One chatter step; also the callback of its own timer chain.
void PetCore::speak()
{
    const ChatterLine line = chatterLine(s_, clock_, rng_);
    showBubble(line.text, line.ms);
    sched_.singleShot(chatterGap(rng_), [this] { speak(); });
}

void PetCore::swatch(LookField field, int index)
{
    chooseLook(s_, field, index);
    draw();
}

void PetCore::stepScene()
{
    wumble::stepScene(s_);
    draw();
}

void PetCore::saveEdits(const EditorFields& fields, const std::function<void()>& hidePanel)
{
    // The fields become the live settings, and all four are stored. A
    // calendar field the user left alone keeps the live URL; it is not
    // written while the store could not read what it holds (the keyring has
    // not answered yet), so a save of another field never erases it.
    EditorFields f = fields;
    if (!f.icsUrlEdited)
        f.icsUrl = s_.ICS_URL;
    applyEdits(s_, f);
    const bool writeUrl = f.icsUrlEdited || store_.knows(KEY_ICS_URL);
    const auto answer = std::make_shared<AfterRedraw>();
    storeInTurn(
        [this, phrases = s_.PHRASES, name = s_.CAT_NAME,
         url = writeUrl ? std::optional<QString>(s_.ICS_URL) : std::nullopt,
         smartOn = s_.SMART_ON](SettingsStore::Stored done) {
            saveSettings(store_, phrases, name, url, smartOn, std::move(done));
        },
        [this, answer, url = s_.ICS_URL](bool stored) {
            // The cat says one of its new lines where the panel was; or,
            // when something was not stored, or the calendar address will
            // not be read, says so.
            answer->then([this, stored, url] {
                const QString line = !stored ? NOT_STORED_LINE.toString()
                                     : !calendarUrlReadable(url) ? HTTPS_ONLY_LINE.toString()
                                                                 : randPhrase();
                showBubble(line, SAVE_BUBBLE_MS);
            });
        });
    // The calendar reloads on its own time (an empty URL empties it now);
    // the panel goes, and the nameplate shows the new name.
    loadEvents();
    if (hidePanel)
        hidePanel();
    draw();
    answer->redrawn();
}

void PetCore::resetEdits(const std::function<void()>& showDefaults, std::function<void()> answered)
{
    const auto answer = std::make_shared<AfterRedraw>();
    storeInTurn([this](SettingsStore::Stored done) { resetSettings(store_, std::move(done)); },
                [this, answer, answered = std::move(answered)](bool stored) {
                    answer->then([this, stored, answered] {
                        if (answered)
                            answered();
                        // The panel stays open: a reset that could not be
                        // stored is said above it.
                        if (!stored)
                            showBubble(NOT_STORED_LINE.toString(), SAVE_BUBBLE_MS, true);
                    });
                });
    resetLive(s_);
    if (showDefaults)
        showDefaults();
    draw();
    answer->redrawn();
}

void PetCore::AfterRedraw::then(std::function<void()> step)
{
    if (redrawn_)
        step();
    else
        step_ = std::move(step);
}

void PetCore::AfterRedraw::redrawn()
{
    redrawn_ = true;
    if (step_)
        std::exchange(step_, {})();
}

void PetCore::storeInTurn(std::function<void(SettingsStore::Stored)> writes, std::function<void(bool)> answered)
{
    storeTurns_.push_back({std::move(writes), std::move(answered)});
    if (storeTurns_.size() == 1)
        nextStoreTurn();
}

void PetCore::nextStoreTurn()
{
    // Moved out first: a store that answers at once ends this turn, and
    // starts the next, before the call below returns.
    const auto writes = std::exchange(storeTurns_.front().writes, {});
    writes([self = QPointer<PetCore>(this)](bool stored) {
        if (!self)
            return;
        const auto answered = std::move(self->storeTurns_.front().answered);
        self->storeTurns_.pop_front();
        answered(stored);
        if (self && !self->storeTurns_.empty())
            self->nextStoreTurn();
    });
}

void PetCore::carrySample()
{
    std::optional<QPointF> pos;
    if (hooks_.windowPosition)
        pos = hooks_.windowPosition();
    CoreActions act(*this, rng_);
    wumble::carrySample(s_, pos, clock_.steadyMs(), act);
}

void PetCore::windowMoved()
{
    if (!samplerResting_)
        return;
    samplerResting_ = false;
    sched_.wake(sampler_);
}

void PetCore::onPress(QPointF pos)
{
    wumble::onPress(s_, pos);
}

void PetCore::onRelease()
{
    CoreActions act(*this, rng_);
    wumble::onRelease(s_, clock_.steadyMs(), act);
}

void PetCore::onMove(QPointF pos, QPointF delta)
{
    CoreActions act(*this, rng_);
    wumble::onMove(s_, pos, delta, clock_.steadyMs(), act);
}

void PetCore::onLeave()
{
    CoreActions act(*this, rng_);
    wumble::onLeave(s_, act);
}

void PetCore::loadFact()
{
    // The date is read once: a fetch that completes after midnight still
    // files its fact under the day it was asked for.
    const LocalTime today = clock_.local(clock_.nowMs());
    const QString key = factKey(today.month, today.day);
    const std::optional<QString> cached = store_.read(key);
    if (cached && !cached->isEmpty()) {
        s_.dayFact = cached;
        return;
    }
    s_.dayFact.reset();
    fetchText(factUrl(today.month, today.day), [this, key](const FetchResult& body) {
        if (!body)
            return;
        std::optional<QString> fact = factFromFeed(*body, rng_);
        if (!fact)
            return;
        s_.dayFact = fact;
        store_.write(key, *fact);  // a failed write still keeps the fact for this run
    });
}

void PetCore::loadEvents()
{
    if (s_.ICS_URL.isEmpty()) {
        s_.nextEvents.clear();
        return;
    }
    // The window is measured from now, before the fetch.
    const qint64 now = clock_.nowMs();
    const QString url = s_.ICS_URL;
    fetchText(url, [this, url, now](const FetchResult& body) {
        // The user saved another calendar or reset it meanwhile: this answer
        // belongs to a calendar that is no longer shown.
        if (s_.ICS_URL != url)
            return;
        s_.nextEvents = body ? upcomingEvents(parseICS(*body), now) : QList<CalEvent>{};
    });
}

}  // namespace wumble
