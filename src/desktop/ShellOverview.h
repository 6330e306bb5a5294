#pragma once

// GNOME Shell opens on its overview after login, and a user may leave it
// open. While it is open every window is only a picture among the
// overview's, below the overview and its search box, which takes the
// keyboard; no window comes above it, whatever the window asks of the
// compositor. So the show, in windows of its own, asks the shell to leave
// the overview (the shell's OverviewActive property on the session bus, as
// the shell itself does when an application is started from there); its
// windows then have the keyboard.
//
// One key never reaches them: Super, the overview's own, which the shell
// keeps from every window and answers by opening the overview over the
// show. (A window may ask for such keys through the keyboard-shortcuts
// inhibitor, but the shell then puts a dialog asking the user's leave over
// the show.) The overview's opening is what the show sees of that key.
//
// Where no shell answers (another desktop, no session bus) nothing happens.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace desktop {

class ShellOverview : public QObject {
    Q_OBJECT
public:
    explicit ShellOverview(QObject* parent = nullptr);

    // Asks the shell to leave its overview and returns at once; from then
    // on OPENED is called, on the event loop, whenever the overview opens.
    void leave(std::function<void()> opened);

private slots:
    void propertiesChanged(
        const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    std::function<void()> m_opened;
};

} // namespace desktop
