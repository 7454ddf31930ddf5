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
#include "view/stage/Changes.h"
#include "view/stage/Stage.h"

#include <algorithm>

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
    , shown_(surface_.image().copy())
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

    // 1-2. Stage and cat constants are compile-time; the looks start at 0.
    s_ = ViewState{};

    // 3. Settings, then the speech fields. The calendar URL is not waited
    // for: the keyring's answer, however soon it comes, arrives as a late
    // value (lateValue below sets it and loads the calendar), so the first
    // picture never waits on the keyring.
    loadSettingsSoon(store_, s_);
    s_.dayFact.reset();
    s_.nextEvents.clear();
    s_.smartKind = 0;

    // 4. The day-fact load starts.
    loadFact();
    // 5. The calendar load starts, then its 30-minute refresh.
    loadEvents();
    sched_.repeating(CALENDAR_REFRESH_MS, [this] { loadEvents(); });

    // 6. Gaze, petting, carry and fall state are at their start values.

    // 7. The 700 ms tick.
    sched_.repeating(TICK_MS, [this] { onTick(); });

    // 8. The first redraw.
    draw();

    // 9. Speech: the first chatter.
    s_.bubbleTid = 0;
    sched_.singleShot(FIRST_CHATTER_MS, [this] { speak(); });

    // 10. Pointer handlers are the window's (PetView forwards its events).

    // 11. The 40 ms carry sampler.
    starting_ = false;
    if (withSampler)
        armSampler();

    // 12-13. Tool columns, editor and keys are the window's.
}

void PetCore::armSampler()
{
    // Not twice, and not from inside the start-up (an expose while the
    // keyring is read), which arms it in its own place.
    if (sampler_ || starting_)
        return;
    // It rests while nothing can change (see setSamplerRests), and
    // windowMoved() wakes it on the same grid.
    sampler_ = sched_.repeating(CARRY_SAMPLE_MS, [this] {
        carrySample();
        if (samplerRests_ && !s_.carried) {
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
    // The whole picture every time; then what changed is found pixel by
    // pixel against the last one, which holds whatever the painters do.
    const SceneArgs args{std::clamp(s_.bg, 0, 2), s_.tick, s_.weather};
    if (!(args == sceneArgs_)) {
        BACKGROUNDS[std::size_t(args.bg)](scene_, args.tick, args.weather);
        sceneArgs_ = args;
    }
    surface_.copyPixels(scene_);
    paintCat(surface_, s_, now);
    changed_ = takeChanges(surface_.image(), shown_);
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

bool PetCore::saveEdits(const EditorFields& fields, const std::function<void()>& hidePanel)
{
    // 1-5: the fields become the live settings, and all four are stored. A
    // calendar field the user left alone keeps the live URL; it is not
    // written while the store could not read what it holds (the keyring has
    // not answered yet), so a save of another field never erases it.
    EditorFields f = fields;
    if (!f.icsUrlEdited)
        f.icsUrl = s_.ICS_URL;
    applyEdits(s_, f);
    const bool writeUrl = f.icsUrlEdited || store_.knows(KEY_ICS_URL);
    const bool stored = saveSettings(store_, s_.PHRASES, s_.CAT_NAME,
                                     writeUrl ? std::optional<QString>(s_.ICS_URL) : std::nullopt, s_.SMART_ON);
    // 6: the calendar reloads on its own time (an empty URL empties it now).
    loadEvents();
    // 7-9: the panel goes, the nameplate shows the new name, and the cat
    // says one of its new lines where the panel was; or, when something
    // was not stored, or the calendar address will not be read, says so.
    if (hidePanel)
        hidePanel();
    draw();
    const QString line = !stored ? NOT_STORED_LINE.toString()
                         : !calendarUrlReadable(s_.ICS_URL) ? HTTPS_ONLY_LINE.toString()
                                                            : randPhrase();
    showBubble(line, SAVE_BUBBLE_MS);
    return stored;
}

bool PetCore::resetEdits(const std::function<void()>& showDefaults)
{
    const bool stored = resetSettings(store_);
    resetLive(s_);
    if (showDefaults)
        showDefaults();
    draw();
    // The panel stays open: a reset that could not be stored is said above it.
    if (!stored)
        showBubble(NOT_STORED_LINE.toString(), SAVE_BUBBLE_MS, true);
    return stored;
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
