#pragma once

// Close requests from the system: SIGTERM, SIGHUP and SIGINT become a Qt
// signal on the GUI thread, so that the show ends through its one unload
// path (pointer shown again, audio device closed) instead of dying mid-way.

#include <QObject>

class QSocketNotifier;

namespace process {

class CloseRequests : public QObject {
    Q_OBJECT
public:
    // Installs the signal handlers (closeSignalPipe()), where the program's
    // start has not already; one object per process.
    explicit CloseRequests(QObject* parent = nullptr);
    ~CloseRequests() override;

signals:
    // Queued on the GUI thread's event loop; carries the signal number.
    void closeRequested(int signalNumber);

private:
    void readPipe();
    int m_pipe = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace process
