#include "process/ProcessSetup.h"

#include <QByteArray>
#include <QtGlobal>
#include <malloc.h>

namespace process {

void prepareProcess()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
    // A fixed threshold also stops glibc from raising it after large blocks
    // are freed, which would put the next pictures on the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

} // namespace process
