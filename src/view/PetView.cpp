// SPDX-License-Identifier: MIT
#include "view/PetView.h"

#include "view/PointerInput.h"
#include "view/controls/CloseGlyph.h"
#include "view/controls/DragStrip.h"
#include "view/editor/EditorPanel.h"
#include "view/controls/HoverWatch.h"
#include "view/controls/SceneKey.h"
#include "view/settings/SettingsStore.h"
#include "view/controls/ToolColumns.h"
#include "view/controls/WindowPlace.h"
#include "view/controls/X11Window.h"
#include "view/speech/SpeechBubble.h"
#include "view/stage/DevicePixels.h"
#include "view/stage/QtColor.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

#include <algorithm>

namespace wumble {

namespace {
constexpr int MOST_RECTS = 8;
}  // namespace

PetView::PetView(Clock& clock, Random& rng, SettingsStore& store, HostBridge* bridge, QWidget* parent,
                 Overlays overlays)
    : QWidget(parent)
{
    ViewHooks hooks;
    // Only the device pixels that can show what the redraw changed are
    // painted again.
    hooks.surfaceChanged = [this] {
        const DevicePixels grid(QSize(Surface::W, Surface::H), size(), devicePixelRatioF());
        QRegion changed;
        for (const QRect& r : core_->changedRects())
            changed += grid.repaintFor(r);
        // What changes under the shown bubble's body cannot be seen: neither
        // the view nor the bubble is painted again there. Only the device
        // pixels the bubble paints opaquely are left out.
        if (bubble_ && bubble_->isVisible()) {
            for (const QRect& r : bubble_->coveredArea())
                changed -= grid.wholeDevicePixelsIn(r);
        }
        // Qt repaints a region of many rectangles one span at a time, and
        // not always exactly alike: beyond a few, the rectangle around them.
        if (changed.rectCount() > MOST_RECTS)
            changed = changed.boundingRect();
        if (!changed.isEmpty())
            update(changed);
    };
    // A line said before the overlays are made makes them.
    hooks.showBubbleText = [this](const QString& text) {
        installControls();
        bubble_->stackUnder(tools_->left());  // back in its place after a line above the panel
        bubble_->showText(text);
    };
    hooks.showBubbleAbovePanel = [this](const QString& text) {
        installControls();
        bubble_->stackUnder(close_);
        bubble_->showText(text);
    };
    hooks.hideBubble = [this] {
        if (bubble_)
            bubble_->hide();
    };
    hooks.windowPosition = [this] { return windowPlace(this, track_); };
    hooks.windowMayMove = [this] { return systemMoveGoesOn(); };
    core_ = std::make_unique<PetCore>(clock, rng, sched_, store, bridge, std::move(hooks), this);
    store_ = &store;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // The view holds its window's focus from the start: when the window is
    // activated the focus goes back to it, not to the first control that
    // shows.
    setFocus(Qt::OtherFocusReason);
    if (overlays == Overlays::WithView)
        installControls();

    // The pet's pointer handlers, for the whole window, once it has started.
    PetCore* core = core_.get();
    pointer_ = new PointerInput(this, QSizeF(Surface::W, Surface::H),
                     {[this, core](QPointF p) {
                          // A press on the drag strip moves the window and
                          // goes no further.
                          const QPointF viewPos(p.x() * width() / Surface::W, p.y() * height() / Surface::H);
                          if (!drag_->takesPressAt(viewPos))
                              core->onPress(p);
                      },
                      [core] { core->onRelease(); },
                      [core](QPointF p, QPointF d) { core->onMove(p, d); }, [core] { core->onLeave(); },
                      [core] { return core->started(); }});
}

PetView::~PetView()
{
    // The members, the core among them, end before ~QWidget hides the window
    // and deletes the children; the events of that hiding still pass the
    // application-wide pointer filter, which asks the core whether it has
    // started. So the filter goes first, while the core is still there.
    delete pointer_;
    pointer_ = nullptr;
}

void PetView::installControls()
{
    if (bubble_)
        return;
    // Overlays, bottom to top: drag strip, bubble, tool columns, editor
    // panel (made on first use, see panel()), close glyph. Each control acts
    // only once the view has started.
    PetCore* core = core_.get();
    // The bubble comes first; the drag strip goes under it and the other
    // overlays above it.
    bubble_ = new SpeechBubble(this);
    drag_ = new DragStrip(this);
    drag_->stackUnder(bubble_);

    tools_ = new ToolColumns(this);
    tools_->left()->raise();
    tools_->right()->raise();
    connect(tools_, &ToolColumns::swatchClicked, this, [core](LookField field, int index) {
        if (core->started())
            core->swatch(field, index);
    });

    connect(tools_, &ToolColumns::editorClicked, this, [this, core] {
        if (core->started())
            panel()->toggle(fieldsFromLive(core->state()));
    });

    close_ = new CloseGlyph(this);
    close_->raise();

    new SceneKey(
        this, [this] { return panel_ && panel_->focusInField(); },
        [core] {
            if (core->started())
                core->stepScene();
        });

    // A move the window manager makes: the sampler watches the window from
    // now on, whether or not anyone reports a position.
    connect(drag_, &DragStrip::systemMoveStarted, this, [this] {
        systemMove_ = true;
        core_->windowMoved();
    });

    // The columns and the strip's dots follow the pointer in and out.
    hover_ = new HoverWatch(this, [this](bool inside) {
        tools_->setHovered(inside);
        drag_->setHover(inside);
    });

    // Children made after the view is shown are not shown with it: each
    // overlay not hidden on purpose (the bubble, the columns) is shown now.
    if (isVisible()) {
        for (QObject* child : children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && !(w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden)))
                w->show();
        }
    }
}

EditorPanel* PetView::panel()
{
    if (panel_)
        return panel_;
    PetCore* core = core_.get();
    panel_ = new EditorPanel(this, [store = store_] { return store->secretsPersist(); });
    panel_->stackUnder(close_);  // over everything but the close glyph
    connect(panel_, &EditorPanel::closeRequested, this, [this, core] {
        if (core->started() && panel_->isVisible())
            panel_->toggle(fieldsFromLive(core->state()));
    });
    connect(panel_, &EditorPanel::saveClicked, this, [this, core] {
        if (core->started())
            core->saveEdits(panel_->fields(), [this] { panel_->dismiss(); });
    });
    connect(panel_, &EditorPanel::resetClicked, this, [this, core] {
        if (core->started())
            core->resetEdits([this, core] { panel_->setFields(fieldsFromLive(core->state())); },
                             [this] { panel_->updateCalendarTip(); });  // the keyring may have refused the removal
    });
    return panel_;
}

void PetView::prepare()
{
    installControls();
    if (!core_->started())
        core_->start(false);
}

void PetView::startNow()
{
    installControls();
    if (core_->started())
        core_->armSampler();
    else
        core_->start();
}

void PetView::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Start on the first expose of the native window: a window manager may
    // place the window after mapping it, and the carry sampler must not take
    // that placement for a drag.
    if (!filterInstalled_ && windowHandle()) {
        windowHandle()->installEventFilter(this);
        filterInstalled_ = true;
        // Told before Qt repaints the window for its new screen.
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { keepLogicalSize(); });
    }
}

void PetView::keepLogicalSize()
{
    // A fixed size is one in logical pixels, on every screen. Qt keeps the
    // window's device size when it changes screen: onto a 200 % monitor the
    // picture would shrink to half and lose what lies past the old size, and
    // back it would grow to twice. The native window is resized at once, so
    // that the repaint Qt makes for the new screen already has the new size
    // (QWidget::resize would see no change: the widget still has its old
    // logical size until Qt's own resize follows).
    if (!isWindow() || minimumSize() != maximumSize() || !windowHandle())
        return;
    const auto before = x11Geometry(windowHandle());
    windowHandle()->resize(minimumSize());
    // Qt places the window from its logical position, which at a fractional
    // scale is rounded (device 1128 is logical 1158.4 on a 125 % monitor
    // from 1280 on, and 1158 is device 1127.5): the window stays exactly
    // where it was.
    if (before)
        x11MoveTo(windowHandle(), before->origin);
}

bool PetView::systemMoveGoesOn()
{
    if (!systemMove_)
        return false;
    // While the window manager moves the window it holds the pointer, and
    // the view sees neither the pointer nor (under some window managers) the
    // window's new position: the X server tells both.
    const auto pointer = x11Pointer(windowHandle());
    if (pointer && pointer->button1) {
        // Qt learns where the window is, and on which screen, as it would
        // from a window manager that reports the moves it makes.
        if (const auto g = x11Geometry(windowHandle()); g && g->origin != reported_) {
            reported_ = g->origin;
            x11ReportGeometry(windowHandle(), *g);
        }
        return true;
    }
    // A window still moving a moment ago may move on: some window systems
    // (XWayland) do not show the button held during a compositor's move.
    if (core_->state().carried)
        return true;
    systemMove_ = false;
    reported_.reset();
    // The move is over. A compositor that moved the window may never send
    // the leave that follows when the pointer goes straight on out of it:
    // where the pointer is now decides.
    if (pointer && hover_)
        hover_->setInside(pointer->inside);
    return false;
}

void PetView::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    // pos() has changed: the carry sampler looks at the next point of its grid.
    core_->windowMoved();
}

bool PetView::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == windowHandle() && e->type() == QEvent::Expose && windowHandle()->isExposed())
        startNow();
    return QWidget::eventFilter(watched, e);
}

bool PetView::focusNextPrevChild(bool next)
{
    // While the panel is open, Tab stays among its controls: never to a
    // swatch or button it covers.
    if (panel_ && panel_->isVisible())
        return panel_->moveFocus(next);
    if (!tools_)
        return QWidget::focusNextPrevChild(next);
    QWidget* focus = focusWidget();
    // The view, then each swatch and the editor button (hidden columns show
    // while one of theirs holds the focus), then the close glyph, round and
    // round.
    QList<QWidget*> order{this};
    for (KeyButton* b : tools_->buttons())
        order.append(b);
    order.append(close_);
    const qsizetype at = std::max<qsizetype>(order.indexOf(focus), 0);
    const qsizetype to = (at + (next ? 1 : order.size() - 1)) % order.size();
    order[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void PetView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Until the first redraw the surface is transparent and the view's
    // background shows; from then on the surface is opaque everywhere.
    if (core_->drawCount() == 0)
        p.fillRect(rect(), toQColor(C("#3a2d26")));
    // Nearest-neighbour stretch of the 320x240 surface over the client area.
    // Once drawn the surface is opaque, and seen as such it is copied to the
    // window as it is.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const Surface& surface = core_->surface();
    const QImage image = core_->drawCount() == 0 ? surface.image() : surface.opaqueImage();
    // The whole picture under Qt's own clip: Qt decides which device pixels
    // the update region holds, and exactly those are painted.
    p.drawImage(rect(), image);
    if (!painted_) {
        painted_ = true;
        emit firstFramePainted();
    }
}

}  // namespace wumble
