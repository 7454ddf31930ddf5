// SPDX-License-Identifier: MIT
#pragma once
// The voice-line editor panel `panel`: the cat's name, the calendar URL with
// its help note, the smart-lines switch, the voice lines, and reset and save.
// The fields are a working copy; the owner applies them on save and reset.

#include "view/editor/Editor.h"

#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace wumble {

class EditorPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int NAME_LIMIT = 16;  // UTF-16 code units

    // Builds the panel in `view`, hidden. `secretsPersist` tells whether a
    // calendar URL saved now is remembered after the program closes (it is
    // not without a usable keyring); the URL field says so when it is not.
    EditorPanel(QWidget* view, std::function<bool()> secretsPersist);

    // The editor button: fills the fields from `live` and hides the help
    // note, then opens the panel if it was hidden and closes it otherwise.
    void toggle(const EditorFields& live);
    // Hides the panel, handing the keyboard focus back to the view if it was
    // in the panel.
    void dismiss();

    EditorFields fields() const;
    // Shows `f` in the fields; the help note stays as it is.
    void setFields(const EditorFields& f);
    // Says again, in the calendar field's tooltip, whether a URL saved now
    // is remembered and whether it is an address that is read.
    void updateCalendarTip();

    // Tab (`next`) or Shift+Tab: the next or previous of the panel's shown
    // controls in reading order, round and round; from outside the panel,
    // the first or the last.
    bool moveFocus(bool next);

    // Whether the keyboard focus is in a field that takes typing or toggles:
    // the name, the URL, the voice lines or the smart-lines switch.
    bool focusInField() const;

    QLineEdit* nameBox() const { return nameBox_; }
    QLineEdit* calBox() const { return calBox_; }
    QPushButton* calHelpBtn() const { return calHelpBtn_; }
    QWidget* calHelp() const { return calHelp_; }
    QCheckBox* smartBox() const { return smartBox_; }
    QPlainTextEdit* lines() const { return lines_; }
    QPushButton* resetLines() const { return resetLines_; }
    QPushButton* saveLines() const { return saveLines_; }

signals:
    void saveClicked();
    void resetClicked();
    // Escape: close the panel as the editor button does.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    std::function<bool()> secretsPersist_;
    QString filledUrl_;  // the calendar field's text as last filled
    QList<QWidget*> tabOrder_;  // the controls in reading order
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* calBox_ = nullptr;
    QPushButton* calHelpBtn_ = nullptr;
    QWidget* calHelp_ = nullptr;
    QCheckBox* smartBox_ = nullptr;
    QPlainTextEdit* lines_ = nullptr;
    QPushButton* resetLines_ = nullptr;
    QPushButton* saveLines_ = nullptr;
};

}  // namespace wumble
