#include "show/LayerMessage.h"

#include "desktop/MessageBox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace show {

namespace {

// The box off the screen, its panel, and the input between them.
class PanelBox {
public:
    PanelBox(wayland::LayerShow& layers, QMessageBox& box)
        : m_layers(layers)
        , m_box(box)
    {
        m_refresh.setSingleShot(true);
        m_refresh.setInterval(0);
        QObject::connect(&m_refresh, &QTimer::timeout, [this] { m_layers.updatePanel(image()); });
    }

    QImage image() const
    {
        const int caption = captionHeight();
        QImage image(m_box.width() + 2, m_box.height() + caption + 1, QImage::Format_RGB32);
        const QPalette& palette = m_box.palette();
        image.fill(palette.color(QPalette::Dark));
        QPainter painter(&image);
        // The caption, as a title bar would show it.
        painter.fillRect(1, 1, m_box.width(), caption - 1, palette.color(QPalette::Highlight));
        painter.setPen(palette.color(QPalette::HighlightedText));
        painter.setFont(m_box.font());
        painter.drawText(QRect(9, 1, m_box.width() - 16, caption - 1), Qt::AlignVCenter | Qt::AlignLeft,
            m_box.windowTitle());
        painter.end();
        m_box.render(&image, QPoint(1, caption));
        return image;
    }

    wayland::LayerShow::PanelInput input()
    {
        return { [this](bool pressed, int key, const QString& text, Qt::KeyboardModifiers modifiers) {
                    this->key(pressed, key, text, modifiers);
                },
            [this](QPoint pixel, Qt::MouseButton button, bool pressed) { pointer(pixel, button, pressed); } };
    }

private:
    int captionHeight() const { return QFontMetrics(m_box.font()).height() + 10; }

    void key(bool pressed, int key, const QString& text, Qt::KeyboardModifiers modifiers)
    {
        QWidget* to = m_box.focusWidget() ? m_box.focusWidget() : &m_box;
        QKeyEvent event(pressed ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(to, &event);
        m_refresh.start();
    }

    // As on the screen: a press goes to the widget under the pointer, which
    // has the pointer until every button is up again.
    void pointer(QPoint pixel, Qt::MouseButton button, bool pressed)
    {
        const QPoint inBox = pixel - QPoint(1, captionHeight());
        QWidget* target = m_grab ? m_grab.data() : m_box.childAt(inBox);
        if (!target)
            target = &m_box;
        if (button != Qt::NoButton) {
            m_buttons.setFlag(button, pressed);
            if (pressed && !m_grab)
                m_grab = target;
        }
        const QPoint local = target == &m_box ? inBox : target->mapFrom(&m_box, inBox);
        const QEvent::Type type = button == Qt::NoButton ? QEvent::MouseMove
            : pressed                                    ? QEvent::MouseButtonPress
                                                         : QEvent::MouseButtonRelease;
        QMouseEvent event(type, local, m_box.mapToGlobal(inBox), button, m_buttons, Qt::NoModifier);
        QPointer<QWidget> alive(target);
        QCoreApplication::sendEvent(target, &event);
        if (!m_buttons)
            m_grab = nullptr;
        if (alive)
            m_refresh.start();
    }

    wayland::LayerShow& m_layers;
    QMessageBox& m_box;
    QTimer m_refresh; // the box drawn again once the input it had is handled
    Qt::MouseButtons m_buttons;
    QPointer<QWidget> m_grab;
};

} // namespace

void layerMessageBox(wayland::LayerShow& layers, const QString& text)
{
    const std::unique_ptr<QMessageBox> box = desktop::makeMessageBox(nullptr, text);
    // Laid out and polished as if shown, but never on the screen: the panel
    // shows it. Return and Enter answer it, as on the screen.
    box->setAttribute(Qt::WA_DontShowOnScreen);
    // The show's window is never shown on layer surfaces: the box is the
    // program's one window, whose closing must not end the program.
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setDefaultButton(QMessageBox::Ok);
    box->show();
    PanelBox panel(layers, *box);
    QEventLoop loop;
    QObject::connect(box.get(), &QMessageBox::finished, &loop, &QEventLoop::quit);
    layers.openPanel(panel.image(), panel.input());
    if (layers.panelOpen())
        loop.exec();
    layers.closePanel();
}

} // namespace show
