// SPDX-License-Identifier: MIT
#include "view/controls/ToolColumns.h"

#include "view/controls/ColumnLayout.h"
#include "view/controls/Swatches.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace wumble {

namespace {

// Builds the two columns of buttons, paints them and decides when they show. The ToolColumns
// constructor fills a column before placing it, because place() computes the box from the items
// held at that moment. Clicks leave as the signals swatchClicked and editorClicked; the view state
// is not touched here. Visibility depends on `hovered_` and on the buttons' keyboard focus, and
// refresh() works it out again when either changes. The event filter on the window covers
// activation, when the columns must show before the focus returns.
constexpr Color COLUMN_FILL = C("rgba(58, 45, 38, .85)");
constexpr double COLUMN_RADIUS = 4;
constexpr int UI_L_LEFT = 4;
constexpr int UI_R_RIGHT = 316;

// What a swatch of the field chooses, for a screen reader.
QString fieldDescription(LookField f)
{
    switch (f) {
    case LookField::Design:
        return QStringLiteral("cat design");
    case LookField::Cat:
        return QStringLiteral("fur colour");
    case LookField::Bg:
        return QStringLiteral("scene");
    case LookField::Weather:
        return QStringLiteral("weather");
    }
    return {};
}

QString fieldId(LookField f)
{
    switch (f) {
    case LookField::Design:
        return QStringLiteral("design");
    case LookField::Cat:
        return QStringLiteral("cat");
    case LookField::Bg:
        return QStringLiteral("bg");
    case LookField::Weather:
        return QStringLiteral("weather");
    }
    return {};
}

}  // namespace

FaceButton::FaceButton(QSize outer, QImage face, const QString& tooltip, QWidget* parent)
    : KeyButton(parent)
    , outer_(outer)
    , face_(std::move(face))
{
    // sizeHint() returns this same size, so the rectangle place() sets later agrees with the fixed
    // one.
    setFixedSize(outer_);
    setToolTip(tooltip);
    // A screen reader says the button by the name its tooltip shows.
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
}

void FaceButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QColor border = keyboardFocus() ? QColor(QLatin1String(KEY_FOCUS_COLOR)) : toQColor(SWATCH_BORDER_COLOR);
    const int w = width();
    const int h = height();
    const int b = SWATCH_BORDER;
    // The top and bottom strips take the full width and the side strips only the rows between
    // them. A 14 by 14 swatch leaves the face 10 by 10 pixels.
    p.fillRect(0, 0, w, b, border);
    p.fillRect(0, h - b, w, b, border);
    p.fillRect(0, b, b, h - 2 * b, border);
    p.fillRect(w - b, b, b, h - 2 * b, border);
    p.drawImage(QRect(b, b, w - 2 * b, h - 2 * b), face_);
}

ToolColumn::ToolColumn(const QString& id, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(id);
}

void ToolColumn::addButton(FaceButton* b)
{
    // The column becomes the button's parent, so Qt deletes the button with it; `items_` only
    // points to it.
    b->setParent(this);
    items_.append(b);
}

void ToolColumn::addSpacer()
{
    items_.append(nullptr);
}

QList<KeyButton*> ToolColumn::buttons() const
{
    QList<KeyButton*> out;
    for (QWidget* w : items_)
        if (w)
            out.append(static_cast<FaceButton*>(w));
    return out;
}

void ToolColumn::place(int top, int x, bool anchorRight)
{
    QList<QSize> sizes;
    // A spacer has no width and cannot widen the box. With a gap on either side it sets two groups
    // 4 + 4 + 4 = 12 pixels apart instead of 4.
    for (QWidget* w : items_)
        sizes.append(w ? w->sizeHint() : QSize(0, COLUMN_SPACER));
    const ColumnGeometry g = stackColumn(sizes, top, x, anchorRight);
    setGeometry(g.column);
    // `g.items` has an entry for spacers too, so the indices match. Its rectangles are in the
    // view's coordinates, while a child's geometry is relative to its column: with the top at 24,
    // the first item's y of 30 becomes 6.
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (items_[i])
            items_[i]->setGeometry(g.items[i].translated(-g.column.topLeft()));
}

void ToolColumn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), COLUMN_RADIUS, COLUMN_RADIUS);
    p.fillPath(path, toQColor(COLUMN_FILL));
}

ToolColumns::ToolColumns(QWidget* view)
    : QObject(view)
    , view_(view)
{
    left_ = new ToolColumn(QStringLiteral("uiL"), view);
    left_->setAccessibleName(QStringLiteral("cat design and fur"));
    addSwatches(left_, LookField::Design);
    left_->addSpacer();
    addSwatches(left_, LookField::Cat);
    left_->addSpacer();
    editor_ = new FaceButton(EDITOR_BUTTON_SIZE, editorButtonFace(), QString::fromLatin1(EDITOR_BUTTON_TOOLTIP),
                             left_);
    editor_->setObjectName(QStringLiteral("editorButton"));
    editor_->setAccessibleDescription(QStringLiteral("opens or closes the voice-line editor"));
    connect(editor_, &QAbstractButton::clicked, this, &ToolColumns::editorClicked);
    left_->addButton(editor_);
    left_->place(COLUMN_TOP, UI_L_LEFT, false);

    right_ = new ToolColumn(QStringLiteral("uiR"), view);
    right_->setAccessibleName(QStringLiteral("scene and weather"));
    addSwatches(right_, LookField::Bg);
    right_->addSpacer();
    addSwatches(right_, LookField::Weather);
    // The anchor is one past the last pixel: 14-pixel swatches make a box 24 wide, covering
    // columns 292 to 315.
    right_->place(COLUMN_TOP, UI_R_RIGHT, true);

    // This has to come after both columns are filled, since buttons() lists what they hold now.
    for (KeyButton* b : buttons())
        connect(b, &KeyButton::keyboardFocusChanged, this, &ToolColumns::refresh);
    // The window coming back gives the focus back to the button that held
    // it only if that button shows.
    view->window()->installEventFilter(this);
    // With `hovered_` still false this hides both columns explicitly; otherwise they would appear
    // along with the view.
    refresh();
}

void ToolColumns::addSwatches(ToolColumn* column, LookField field)
{
    QList<SwatchSpec> specs;
    switch (field) {
    case LookField::Design:
        specs = designSwatches();
        break;
    case LookField::Cat:
        specs = furSwatches();
        break;
    case LookField::Bg:
        specs = sceneSwatches();
        break;
    case LookField::Weather:
        specs = weatherSwatches();
        break;
    }
    for (const SwatchSpec& s : specs) {
        auto* b = new FaceButton(QSize(SWATCH_SIZE, SWATCH_SIZE), s.face, s.tooltip, column);
        b->setObjectName(fieldId(s.field) + QString::number(s.index));
        b->setAccessibleDescription(fieldDescription(s.field));
        // The lambda runs long after `specs` is gone, so it captures copies and not `s`.
        const LookField f = s.field;
        const int i = s.index;
        connect(b, &QAbstractButton::clicked, this, [this, f, i] { emit swatchClicked(f, i); });
        column->addButton(b);
        swatches_.append({f, i, b});
    }
}

// Searches what addSwatches() recorded; an index without a swatch, such as scene 3, gives null.
FaceButton* ToolColumns::swatch(LookField field, int index) const
{
    for (const Entry& e : swatches_)
        if (e.field == field && e.index == index)
            return e.button;
    return nullptr;
}

QList<KeyButton*> ToolColumns::buttons() const
{
    return left_->buttons() + right_->buttons();
}

void ToolColumns::setHovered(bool hovered)
{
    hovered_ = hovered;
    refresh();
}

void ToolColumns::refresh()
{
    // When Tab moves between two buttons, the one losing the focus signals first and no longer
    // counts. The early return below keeps the columns from hiding at that point; the signal of
    // the button gaining the focus then brings a second call that settles it.
    bool keyboard = false;
    for (KeyButton* b : buttons()) {
        // From one of the buttons to another: the columns stay as they are
        // until the one the focus comes to has heard of it.
        if (b->focusArriving())
            return;
        keyboard = keyboard || b->keyboardFocus();
    }
    const bool shown = hovered_ || keyboard;
    if (!shown) {
        // A button the focus came to by a click hands it back to the view
        // as the columns hide: no hidden button keeps it, and the window
        // made active again does not pass it on to the next control.
        auto* held = qobject_cast<KeyButton*>(view_->window()->focusWidget());
        // A button reached by key is left as the window's focus widget, because eventFilter()
        // looks for it on activation. Moving the focus can re-enter refresh() through the button's
        // focus-out signal; by then the button is no longer the focus widget, so this step is not
        // repeated.
        if (held && buttons().contains(held) && !held->focusedByKeyboard())
            view_->setFocus(Qt::OtherFocusReason);
    }
    left_->setVisible(shown);
    right_->setVisible(shown);
}

bool ToolColumns::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        auto* held = qobject_cast<KeyButton*>(static_cast<QWidget*>(watched)->focusWidget());
        // focusedByKeyboard() is asked because it survives the window's deactivation, while
        // keyboardFocus() stays false until the focus-in event. For the same reason refresh()
        // could not show the columns yet, and they are shown directly.
        if (held && held->focusedByKeyboard() && buttons().contains(held)) {
            left_->show();
            right_->show();
        }
    }
    // The event is only observed; the window still handles it.
    return false;
}

}  // namespace wumble
