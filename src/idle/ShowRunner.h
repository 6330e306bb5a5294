#pragma once

// What the host's decisions do in the world: the show's process
// ("TSUKIMI3.SCR /s"), the host's one timer, and its log on standard error.

#include "idle/Host.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>

namespace idle {

class ShowRunner : public QObject, public HostOutput {
    Q_OBJECT
public:
    explicit ShowRunner(QString show, QObject* parent = nullptr);
    ~ShowRunner() override;

    // Set before the first show.
    void setHost(Host& host) { m_host = &host; }
    std::function<void(bool active)> onActive; // a show began (true) or ended
    std::function<std::string()> onRequestLock; // as HostOutput::requestLock

    void startShow() override;
    void endShow() override;
    void wakeAfter(std::chrono::milliseconds delay) override;
    void note(const std::string& line) override;
    std::string requestLock() override { return onRequestLock ? onRequestLock() : std::string(); }

    // Ends the running show and waits for it: at most the given time, then
    // it is killed.
    void stop(std::chrono::milliseconds grace);

private:
    void finished(int exitCode, QProcess::ExitStatus status);

    QString m_show;
    QProcess m_process;
    QTimer m_wake;
    Host* m_host = nullptr;
};

} // namespace idle
