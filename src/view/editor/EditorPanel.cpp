// SPDX-License-Identifier: MIT
#include "view/editor/EditorPanel.h"

#include "view/controls/Swatches.h"
#include "view/editor/SecretFieldEvents.h"
#include "view/stage/Fonts.h"
#include "view/stage/Ink.h"
#include "view/stage/Text.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QValidator>
#include <QVBoxLayout>

#include <cmath>

namespace wumble {

namespace {

constexpr QRect PANEL_BOX{16, 22, 288, 188};
constexpr int PANEL_BORDER = 3;
constexpr int PANEL_PADDING = 8;
constexpr int ROW_GAP = 6;
constexpr Color FIELD = C("#fffdf6");
constexpr Color ACCENT = C("#e69a52");
constexpr Color NOTE_TEXT = C("#6b5443");
constexpr Color PLACEHOLDER = C("#a08d7e");

const QString HELP_TEXT = QStringLiteral(
    "google calendar \u2192 settings \u2192 your calendar \u2192 \"secret address in ical format\" \u2192 "
    "paste the url here. treat it like a password: it grants read access to that calendar. it is "
    "stored only on this device.");
const QString CAL_PLACEHOLDER = QStringLiteral("google calendar secret ics url (optional)");
const QString CAL_HELP_TIP = QStringLiteral("how to get this");

// QLineEdit keeps 1 pixel above and below its text and 2 left and right of
// its own; the padding here makes up the rest of 2 and 4.
const QString STYLE = QStringLiteral(
    "QLabel { color: #3a2d26; }"
    "QLineEdit, QPlainTextEdit { border: 2px solid #3a2d26; background: #fffdf6; color: #3a2d26; }"
    "QLineEdit { padding: 1px 2px; }"
    "QPlainTextEdit { padding: 4px; }"
    "QPushButton { border: 2px solid #3a2d26; background: #e69a52; color: #3a2d26; padding: 2px 8px; }"
    "QPushButton:pressed { background: #c97b3d; }"
    "QLineEdit:focus, QPlainTextEdit:focus { border-color: #e69a52; }"
    "QPushButton:focus { background: #f3c08e; text-decoration: underline; }"
    "QPushButton#calHelpBtn { padding: 1px 6px; }"
    "QScrollArea#panelContent, QWidget#panelBody { background: transparent; }"
    "QScrollBar:vertical { width: 6px; background: transparent; border: none; margin: 0; }"
    "QScrollBar::handle:vertical { background: #c9b29c; min-height: 16px; border-radius: 3px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");

// The help note: one paragraph in 10-pixel text on 15-pixel lines, wrapped at
// word boundaries within its width, in a bordered box.
class HelpNote : public QWidget {
public:
    static constexpr int LINE = 15;
    static constexpr int BORDER = 2;
    static constexpr int PAD_V = 4;
    static constexpr int PAD_H = 6;

    HelpNote(QString text, QWidget* parent)
        : QWidget(parent)
        , text_(std::move(text))
    {
        setFont(monoFont(10));
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        return lineCount(w - 2 * (BORDER + PAD_H)) * LINE + 2 * (BORDER + PAD_V);
    }
    // The rows are as wide as the content box at all times, so the note's
    // height for that width is also the least it can do with.
    QSize sizeHint() const override { return {0, heightForWidth(parentWidget()->width())}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), toQColor(INK));
        p.fillRect(rect().adjusted(BORDER, BORDER, -BORDER, -BORDER), toQColor(FIELD));
        QTextLayout layout(text_, font());
        layoutLines(layout, width() - 2 * (BORDER + PAD_H));
        p.setPen(toQColor(NOTE_TEXT));
        const QFontMetricsF fm(font());
        // Each line's glyphs centred in its 15-pixel line box.
        const double halfLeading = (LINE - (fm.ascent() + fm.descent())) / 2;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const double top = BORDER + PAD_V + i * LINE + halfLeading;
            line.draw(&p, QPointF(BORDER + PAD_H, top - line.y()));
        }
    }

private:
    void layoutLines(QTextLayout& layout, int textWidth) const
    {
        QTextOption opt;
        opt.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(std::max(1, textWidth));
        layout.endLayout();
    }
    int lineCount(int textWidth) const
    {
        QTextLayout layout(text_, font());
        layoutLines(layout, textWidth);
        return layout.lineCount();
    }

    QString text_;
};

// The smart-lines switch: a 13-pixel box, 6 pixels, then its text; a click
// on the text toggles it as a click on the box does.
class SmartCheck : public QCheckBox {
public:
    static constexpr int BOX = 13;
    static constexpr int GAP = 6;

    SmartCheck(const QString& text, QWidget* parent)
        : QCheckBox(text, parent)
    {
        setFont(monoFont(11));
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font());
        return {BOX + GAP + int(std::ceil(fm.horizontalAdvance(text()))), std::max(BOX, int(std::ceil(fm.height())))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect box(0, (height() - BOX) / 2, BOX, BOX);
        p.fillRect(box, toQColor(INK));
        p.fillRect(box.adjusted(1, 1, -1, -1), toQColor(isChecked() ? ACCENT : FIELD));
        if (isChecked()) {
            p.setRenderHint(QPainter::Antialiasing, true);
            QPen pen(toQColor(INK), 2);
            pen.setCapStyle(Qt::SquareCap);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            const QPointF o = box.topLeft();
            const QPointF mark[] = {o + QPointF(3, 6.5), o + QPointF(5.5, 9), o + QPointF(10, 4)};
            p.drawPolyline(mark, 3);
            p.setRenderHint(QPainter::Antialiasing, false);
        }
        if (hasFocus()) {
            QPen dotted(toQColor(INK), 1, Qt::DotLine);
            p.setPen(dotted);
            p.drawRect(box.adjusted(-2, -2, 1, 1).intersected(rect().adjusted(0, 0, -1, -1)));
        }
        p.setPen(toQColor(INK));
        const QFontMetricsF fm(font());
        const double baseline = (height() - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
        p.drawText(QPointF(BOX + GAP, baseline), text());
    }
};

// A line field with a length limit cuts pasted or typed text at the limit,
// which can fall between the two halves of a character outside the BMP (an
// emoji, say); this drops such a half, so the field never holds one.
class WholeCharacters : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        for (qsizetype i = 0; i < input.size();) {
            const QChar c = input.at(i);
            const bool pairedHigh = c.isHighSurrogate() && i + 1 < input.size() && input.at(i + 1).isLowSurrogate();
            if (pairedHigh) {
                i += 2;
            } else if (c.isSurrogate()) {
                input.remove(i, 1);
                if (pos > i)
                    --pos;
            } else {
                ++i;
            }
        }
        return Acceptable;
    }
};

// The voice-line field's document breaks paragraphs at LF, CR and U+2029 and
// keeps U+2028 as a break inside one, and its toPlainText() turns both into
// LF and a no-break space into a space. The text is read here block by block
// instead, so every character comes back as it was put in. A U+2029 cannot
// stand inside a paragraph: it is shown as a U+2028 marked as standing for
// it, and read back as U+2029.
constexpr int STANDS_FOR_PARAGRAPH_SEPARATOR = QTextFormat::UserProperty + 1;

void fillVoiceLines(QPlainTextEdit* edit, const QString& text)
{
    QString shown = text;
    shown.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    edit->setPlainText(shown);
    if (!text.contains(QChar::ParagraphSeparator))
        return;
    QTextDocument* doc = edit->document();
    doc->setUndoRedoEnabled(false);  // not an edit the user could undo
    QTextCharFormat mark;
    mark.setProperty(STANDS_FOR_PARAGRAPH_SEPARATOR, true);
    for (qsizetype i = text.indexOf(QChar::ParagraphSeparator); i >= 0;
         i = text.indexOf(QChar::ParagraphSeparator, i + 1)) {
        QTextCursor c(doc);
        c.setPosition(int(i));
        c.setPosition(int(i) + 1, QTextCursor::KeepAnchor);
        c.mergeCharFormat(mark);
    }
    doc->setUndoRedoEnabled(true);
}

QString voiceLinesText(const QPlainTextEdit* edit)
{
    QString out;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
        if (b != edit->document()->begin())
            out += QLatin1Char('\n');
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            QString t = frag.text();
            if (frag.charFormat().boolProperty(STANDS_FOR_PARAGRAPH_SEPARATOR))
                t.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
            out += t;
        }
    }
    return out;
}

QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(monoFont(11));
    return l;
}

QLineEdit* lineField(const QString& id, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(id);
    e->setFont(monoFont(11));
    QPalette pal = e->palette();
    pal.setColor(QPalette::PlaceholderText, toQColor(PLACEHOLDER));
    e->setPalette(pal);
    return e;
}

QPushButton* button(const QString& id, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(id);
    b->setFont(monoFont(11, true));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

EditorPanel::EditorPanel(QWidget* view, std::function<bool()> secretsPersist)
    : QWidget(view)
    , secretsPersist_(std::move(secretsPersist))
{
    setObjectName(QStringLiteral("panel"));
    setGeometry(PANEL_BOX);
    setFixedSize(PANEL_BOX.size());
    setFont(monoFont(11));
    setStyleSheet(STYLE);
    setAccessibleName(QStringLiteral("voice-line editor"));

    // The rows fill the content box. When they need more height than it has
    // (the help note is taller than what the voice lines can give up), the
    // box scrolls, with its scroll bar in the right-hand padding so that
    // every row keeps the full width.
    const int inset = PANEL_BORDER + PANEL_PADDING;
    const QRect content = rect().adjusted(inset, inset, -inset, -inset);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("panelContent"));
    scroll->setGeometry(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll->viewport());
    body->setObjectName(QStringLiteral("panelBody"));
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    auto* bar = new QScrollBar(Qt::Vertical, this);
    bar->setObjectName(QStringLiteral("panelScroll"));
    bar->setGeometry(content.right() + 2, content.top(), 6, content.height());
    bar->setFocusPolicy(Qt::NoFocus);
    bar->hide();
    QScrollBar* inner = scroll->verticalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, bar, [bar](int min, int max) {
        bar->setRange(min, max);
        bar->setVisible(max > min);
    });
    connect(inner, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    connect(bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    bar->setPageStep(content.height());

    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(ROW_GAP);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(ROW_GAP);
    QLabel* nameLabel = label(QStringLiteral("name"), body);
    nameRow->addWidget(nameLabel);
    nameBox_ = lineField(QStringLiteral("nameBox"), body);
    // A label's buddy takes the label's text as its name on the
    // accessibility bus, and the two are tied as label and labelled.
    nameLabel->setBuddy(nameBox_);
    nameBox_->setAccessibleDescription(QStringLiteral("the cat's name"));
    nameBox_->setMaxLength(NAME_LIMIT);
    nameBox_->setValidator(new WholeCharacters(nameBox_));
    nameRow->addWidget(nameBox_, 1);
    rows->addLayout(nameRow);

    auto* calRow = new QHBoxLayout;
    calRow->setSpacing(ROW_GAP);
    QLabel* calLabel = label(QStringLiteral("cal"), body);
    calRow->addWidget(calLabel);
    calBox_ = lineField(QStringLiteral("calBox"), body);
    calLabel->setBuddy(calBox_);
    calBox_->setEchoMode(QLineEdit::Password);
    keepMaskedFieldsOffTheBus();
    calBox_->setPlaceholderText(CAL_PLACEHOLDER);
    // "cal" alone does not say what the field is; the placeholder does.
    calBox_->setAccessibleName(CAL_PLACEHOLDER);
    updateCalendarTip();
    calRow->addWidget(calBox_, 1);
    calHelpBtn_ = button(QStringLiteral("calHelpBtn"), QStringLiteral("?"), body);
    calHelpBtn_->setToolTip(CAL_HELP_TIP);
    calHelpBtn_->setAccessibleName(CAL_HELP_TIP);  // its label "?" says nothing when heard
    calHelpBtn_->setAccessibleDescription(QStringLiteral("shows or hides how to find the calendar's secret address"));
    calRow->addWidget(calHelpBtn_);
    rows->addLayout(calRow);

    calHelp_ = new HelpNote(HELP_TEXT, body);
    calHelp_->setObjectName(QStringLiteral("calHelp"));
    calHelp_->setAccessibleName(HELP_TEXT);
    calHelp_->hide();
    rows->addWidget(calHelp_);

    smartBox_ = new SmartCheck(QStringLiteral("smart lines (time, facts, reminders)"), body);
    smartBox_->setObjectName(QStringLiteral("smartBox"));
    rows->addWidget(smartBox_);

    QLabel* linesLabel = label(QStringLiteral("voice lines (one per line)"), body);
    rows->addWidget(linesLabel);

    lines_ = new QPlainTextEdit(body);
    lines_->setObjectName(QStringLiteral("lines"));
    linesLabel->setBuddy(lines_);
    lines_->setFont(monoFont(11));
    lines_->document()->setDocumentMargin(0);
    lines_->setTabChangesFocus(true);
    lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // It takes the height the other rows leave, but keeps room for one line.
    lines_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    lines_->setMinimumHeight(int(std::ceil(QFontMetricsF(lines_->font()).height())) + 2 * (2 + 4));
    rows->addWidget(lines_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(ROW_GAP);
    buttons->addStretch(1);
    resetLines_ = button(QStringLiteral("resetLines"), QStringLiteral("reset"), body);
    saveLines_ = button(QStringLiteral("saveLines"), QStringLiteral("save"), body);
    resetLines_->setAccessibleDescription(
        QStringLiteral("puts back the default name, voice lines and smart lines, and forgets the calendar url"));
    saveLines_->setAccessibleDescription(
        QStringLiteral("keeps and uses the name, calendar url, smart lines and voice lines as written here"));
    buttons->addWidget(resetLines_);
    buttons->addWidget(saveLines_);
    rows->addLayout(buttons);

    connect(calHelpBtn_, &QPushButton::clicked, this, [this] { calHelp_->setVisible(calHelp_->isHidden()); });
    connect(saveLines_, &QPushButton::clicked, this, &EditorPanel::saveClicked);
    connect(resetLines_, &QPushButton::clicked, this, &EditorPanel::resetClicked);
    connect(calBox_, &QLineEdit::textChanged, this, &EditorPanel::updateCalendarTip);

    // The keyboard: Return in a one-line field saves, Return or Enter on a
    // focused button presses it, Escape closes the panel (also while the
    // view holds the focus), and Tab moves in reading order among the
    // panel's controls only, round and round.
    connect(nameBox_, &QLineEdit::returnPressed, this, &EditorPanel::saveClicked);
    connect(calBox_, &QLineEdit::returnPressed, this, &EditorPanel::saveClicked);
    for (QPushButton* b : {calHelpBtn_, resetLines_, saveLines_})
        b->installEventFilter(this);
    view->installEventFilter(this);
    scroll->setFocusPolicy(Qt::NoFocus);
    smartBox_->setFocusPolicy(Qt::StrongFocus);
    tabOrder_ = {nameBox_, calBox_, calHelpBtn_, smartBox_, lines_, resetLines_, saveLines_};
    for (qsizetype i = 0; i + 1 < tabOrder_.size(); ++i)
        setTabOrder(tabOrder_[i], tabOrder_[i + 1]);

    hide();
}

void EditorPanel::updateCalendarTip()
{
    // The keyring's state is known only once it has been asked, and may
    // change: it is looked at again on every opening, reset and edit.
    QStringList notes;
    if (!calendarUrlReadable(trimText(calBox_->text())))
        notes << HTTPS_ONLY_TIP.toString();
    if (secretsPersist_ && !secretsPersist_())
        notes << QStringLiteral("no system keyring is available: the calendar url is used until "
                                "wumble closes, and not remembered after that");
    calBox_->setToolTip(notes.join(QLatin1Char('\n')));
}

void EditorPanel::toggle(const EditorFields& live)
{
    const bool open = isHidden();
    setFields(live);
    calHelp_->hide();
    updateCalendarTip();
    if (open)
        show();  // nothing in it takes the focus
    else
        dismiss();
}

void EditorPanel::dismiss()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus))
        parentWidget()->setFocus(Qt::OtherFocusReason);
    hide();
}

EditorFields EditorPanel::fields() const
{
    return {voiceLinesText(lines_), nameBox_->text(), calBox_->text(), smartBox_->isChecked(),
            calBox_->text() != filledUrl_};
}

void EditorPanel::setFields(const EditorFields& f)
{
    fillVoiceLines(lines_, f.lines);
    nameBox_->setText(f.name);
    filledUrl_ = f.icsUrl;
    calBox_->setText(f.icsUrl);
    smartBox_->setChecked(f.smartOn);
}

bool EditorPanel::focusInField() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus
           && (focus == nameBox_ || focus == calBox_ || focus == smartBox_ || focus == lines_
               || lines_->isAncestorOf(focus));
}

bool EditorPanel::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto* ke = static_cast<QKeyEvent*>(e);
    const bool plain = (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (watched == parentWidget()) {
        if (isVisible() && plain && ke->key() == Qt::Key_Escape) {
            emit closeRequested();
            return true;
        }
        return false;
    }
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && plain && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
        button->click();
        return true;
    }
    return false;
}

void EditorPanel::keyPressEvent(QKeyEvent* e)
{
    // Keys the focused control does not take come here.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool EditorPanel::focusNextPrevChild(bool next)
{
    return moveFocus(next);
}

bool EditorPanel::moveFocus(bool next)
{
    // Only the controls that show: the help button's note takes no focus,
    // and nothing the panel covers is reached.
    QList<QWidget*> shown;
    for (QWidget* w : tabOrder_) {
        if (w->isVisible() && w->isEnabled())
            shown << w;
    }
    if (shown.isEmpty())
        return false;
    const qsizetype at = shown.indexOf(QApplication::focusWidget());
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : shown.size() - 1;
    else
        to = (at + (next ? 1 : shown.size() - 1)) % shown.size();
    shown[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void EditorPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), toQColor(INK));
    p.fillRect(rect().adjusted(PANEL_BORDER, PANEL_BORDER, -PANEL_BORDER, -PANEL_BORDER), toQColor(PAPER));
}

}  // namespace wumble
