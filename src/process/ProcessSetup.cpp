#include "process/ProcessSetup.h"

#include <QByteArray>
#include <QtGlobal>
#include <malloc.h>

namespace process {

namespace {

void setUnlessSet(const char* name, const QByteArray& value)
{
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, value);
}

} // namespace

void prepareProcess(WindowFrames frames)
{
    setUnlessSet("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
    // Qt's Wayland plugin asks its client buffer integration whether it can
    // draw frames when it makes the first window, which loads EGL and the
    // GL driver; unless its frames are off. The show's windows are
    // frameless, and Qt draws everything with its raster engine into
    // shared memory either way.
    if (frames == WindowFrames::None)
        setUnlessSet("QT_WAYLAND_DISABLE_WINDOWDECORATION", QByteArrayLiteral("1"));
    // A fixed threshold also stops glibc from raising it after large blocks
    // are freed, which would put the next pictures on the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

} // namespace process
