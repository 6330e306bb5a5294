#pragma once

// Where Plasma owns org.freedesktop.ScreenSaver, its power management keeps
// the inhibitors (a browser's full-screen video among them): the host asks
// it (HasInhibition with the policy of the screen's idle actions) when a
// show would start, and hears when an inhibition comes or goes. QtDBus is
// private: no header here includes it.

#include "idle/Inhibitors.h"

#include <QObject>

namespace idle {

class PlasmaInhibition : public QObject, public Inhibition {
    Q_OBJECT
public:
    explicit PlasmaInhibition(QObject* parent = nullptr);

    // Listens for InhibitionsChanged; only on Plasma.
    void watch();
    // A power management that does not answer inhibits nothing.
    bool inhibited() override;

signals:
    void changed();

private slots:
    void inhibitionsChanged();
};

} // namespace idle
