#include "process/CloseRequests.h"

#include "process/CloseSignals.h"

#include <QSocketNotifier>
#include <unistd.h>

namespace process {

CloseRequests::CloseRequests(QObject* parent)
    : QObject(parent)
    , m_pipe(closeSignalPipe())
{
    if (m_pipe < 0)
        return;
    m_notifier = new QSocketNotifier(m_pipe, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CloseRequests::readPipe);
    // A request that came before is read at the event loop's first turn.
}

CloseRequests::~CloseRequests()
{
    restoreCloseSignals();
}

void CloseRequests::readPipe()
{
    unsigned char byte = 0;
    while (::read(m_pipe, &byte, 1) == 1)
        emit closeRequested(byte);
}

} // namespace process
