// SPDX-License-Identifier: MIT
#include "host/NoShadow.h"

#include "view/controls/X11Window.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace wumble {

namespace {

class NoShadow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The cast holds because declareNoShadow installs this filter on widgets only.
        if (e->type() == QEvent::Show)
            x11SetCardinals(static_cast<QWidget*>(watched)->windowHandle(), "_GTK_FRAME_EXTENTS", {0, 0, 0, 0});
        // False passes the event on; true would keep the Show from the widget.
        return false;
    }
};

}  // namespace

void declareNoShadow(QWidget& window)
{
    // The window is the filter's parent and deletes it.
    window.installEventFilter(new NoShadow(&window));
}

}  // namespace wumble
