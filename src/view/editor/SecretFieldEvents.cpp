// SPDX-License-Identifier: MIT
#include "view/editor/SecretFieldEvents.h"

#include <QAccessible>
#include <QLineEdit>
#include <QStyle>

#include <memory>

namespace wumble {

namespace {

// Sits between Qt and the accessibility bridge as the update handler, replacing text in events
// from line edits whose echo mode is not Normal. Each event enters at filterEvent, which drops it
// or passes the original or a masked copy to deliver. The handler saved here at installation
// decides which way deliver sends it.
QAccessible::UpdateHandler previousHandler = nullptr;
void filterEvent(QAccessibleEvent* e);

// Hands the event on as if no filter were installed: to the handler that was
// there before, or to the platform's bridge.
void deliver(QAccessibleEvent* e)
{
    if (previousHandler) {
        previousHandler(e);
        return;
    }
    // With the filter still installed, updateAccessibility would call filterEvent again and
    // recurse without end, so it steps aside for this one call.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(e);
    QAccessible::installUpdateHandler(filterEvent);
}

QString masked(const QLineEdit* field, const QString& text)
{
    if (field->echoMode() == QLineEdit::NoEcho || text.isEmpty())
        return {};
    const QChar mask(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field));
    // One mark per UTF-16 unit keeps lengths and positions consistent: "abc" gives three marks, a
    // surrogate pair two.
    return QString(text.size(), mask);
}

void filterEvent(QAccessibleEvent* e)
{
    const auto* field = qobject_cast<const QLineEdit*>(e->object());
    // The cast also gives null for an event without an object, which then passes unchanged.
    if (!field || field->echoMode() == QLineEdit::Normal) {
        deliver(e);
        return;
    }
    QObject* o = e->object();
    std::unique_ptr<QAccessibleEvent> safe;
    switch (e->type()) {
    case QAccessible::TextInserted: {
        const auto* t = static_cast<QAccessibleTextInsertEvent*>(e);
        safe = std::make_unique<QAccessibleTextInsertEvent>(o, t->changePosition(), masked(field, t->textInserted()));
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* t = static_cast<QAccessibleTextRemoveEvent*>(e);
        safe = std::make_unique<QAccessibleTextRemoveEvent>(o, t->changePosition(), masked(field, t->textRemoved()));
        break;
    }
    case QAccessible::TextUpdated: {
        const auto* t = static_cast<QAccessibleTextUpdateEvent*>(e);
        safe = std::make_unique<QAccessibleTextUpdateEvent>(o, t->changePosition(), masked(field, t->textRemoved()),
                                                            masked(field, t->textInserted()));
        break;
    }
    case QAccessible::ValueChanged:
        return;
    default:
        deliver(e);
        return;
    }
    deliver(safe.get());
}

}  // namespace

void keepMaskedFieldsOffTheBus()
{
    // The static initialiser runs once; a second installation would save filterEvent as its own
    // predecessor, and deliver would loop.
    static const bool installed = [] {
        previousHandler = QAccessible::installUpdateHandler(filterEvent);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace wumble
