#pragma once

// Where GNOME owns org.freedesktop.ScreenSaver, its session manager keeps
// the inhibitors: the host asks it (IsInhibited with the idle flag) when a
// show would start, and hears when an inhibitor goes. QtDBus is private: no
// header here includes it.

#include "idle/Inhibitors.h"

#include <QObject>

namespace idle {

class GnomeInhibition : public QObject, public Inhibition {
    Q_OBJECT
public:
    explicit GnomeInhibition(QObject* parent = nullptr);

    // A session manager that does not answer inhibits nothing.
    bool inhibited() override;

signals:
    void changed();

private slots:
    void inhibitorChanged();
};

} // namespace idle
