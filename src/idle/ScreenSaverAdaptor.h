#pragma once

// The served interface itself, for ScreenSaverService alone: the methods
// as the bus calls them, each knowing its caller's unique name.

#include "idle/Host.h"
#include "idle/Inhibitors.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

namespace idle {

class ScreenSaverAdaptor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    ScreenSaverAdaptor(InhibitorTable& table, Host& host);

    void announceActive(bool active) { emit ActiveChanged(active); }

public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);
    void SimulateUserActivity();
    bool GetActive();
    uint GetActiveTime();
    bool SetActive(bool active);

signals:
    void ActiveChanged(bool active);

private:
    void ownerLeft(const QString& owner);
    QString caller() const { return calledFromDBus() ? message().service() : QString(); }

    InhibitorTable& m_table;
    Host& m_host;
    QDBusServiceWatcher m_owners;
};

} // namespace idle
