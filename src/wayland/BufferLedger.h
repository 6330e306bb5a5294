#pragma once

// The show's buffers as the compositor holds them: each has an id of the
// show's, is busy from its attach until the compositor releases it, and
// goes (its handle is destroyed) once the show has let go of it and the
// compositor is done with it. Plain bookkeeping: the handle is the
// client's wl_buffer, which this never touches.

#include <QSize>
#include <map>
#include <vector>

namespace wayland {

class BufferLedger {
public:
    using Id = unsigned; // 0: no buffer
    using Handle = void*;

    Id add(Handle handle, QSize size);
    // The buffer's handle and size; null and empty for an id it does not hold.
    Handle handle(Id id) const;
    QSize size(Id id) const;
    bool holds(Id id) const { return m_buffers.count(id) != 0; }

    // The buffer was attached to a surface.
    void attached(Id id);
    // The compositor released the buffer: the handle to destroy, where the
    // show let go of it before; else null.
    Handle releasedByCompositor(Handle handle);
    // The show lets go of the buffer: the handle to destroy now, where the
    // compositor holds it not; else null (it goes on the release).
    Handle drop(Id id);
    // Every handle still held, for the end of the connection; the ledger is
    // empty after it.
    std::vector<Handle> takeAll();

private:
    struct Entry {
        Handle handle = nullptr;
        QSize size;
        bool busy = false;
        bool dropped = false;
    };
    std::map<Id, Entry> m_buffers;
    Id m_next = 1;
};

} // namespace wayland
