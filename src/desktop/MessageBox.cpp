#include "desktop/MessageBox.h"

#include "desktop/WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>

namespace desktop {

namespace {

// Where the compositor keeps the keyboard with a full-screen window (sway
// gives none to a window opened over one, its own dialog boxes included),
// the box is answered through that window: while the box is up, every key
// of the program goes to the box, and the program's other windows get no
// pointer or key input, as under a modal box.
class KeysToBox : public QObject {
public:
    explicit KeysToBox(QMessageBox& box)
        : m_box(box)
    {
        qApp->installEventFilter(this);
    }
    ~KeysToBox() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(target);
        if (!widget || widget->window() == &m_box)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            QWidget* to = m_box.focusWidget() ? m_box.focusWidget() : &m_box;
            QCoreApplication::sendEvent(to, event);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Enter:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }

private:
    QMessageBox& m_box;
};

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, const QString& text)
{
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::NoIcon, QStringLiteral("ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ"), QString(), QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return box;
}

void messageBox(QWidget* parent, const QString& text, bool aboveEverything)
{
    const std::unique_ptr<QMessageBox> made = makeMessageBox(parent, text);
    QMessageBox& box = *made;
    if (aboveEverything && parent && !messageBoxTakesKeyboard()) {
        // Over a full-screen window the compositor places the box above
        // it (the box belongs to it) and leaves the keyboard where it was.
        // Through Xwayland the box, like the show, bypasses the compositor,
        // which would keep it below the show.
        box.setWindowModality(Qt::NonModal);
        if (underXwayland())
            box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
        KeysToBox keys(box);
        QEventLoop loop;
        QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
        box.show();
        box.raise();
        loop.exec();
        return;
    }
    if (aboveEverything)
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    box.exec();
}

} // namespace desktop
