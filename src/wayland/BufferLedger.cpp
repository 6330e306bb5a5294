/*
 * Tracks each buffer by id with two flags, busy and dropped, and hands back its handle once
 * neither the show nor the compositor needs it. Whichever of drop() and releasedByCompositor()
 * comes last erases the entry and returns the handle, so it is given out for destruction once.
 */
#include "wayland/BufferLedger.h"

namespace wayland {

BufferLedger::Id BufferLedger::add(Handle handle, QSize size)
{
    const Id id = m_next++;
    m_buffers.emplace(id, Entry { handle, size, false, false });
    return id;
}

BufferLedger::Handle BufferLedger::handle(Id id) const
{
    const auto it = m_buffers.find(id);
    return it == m_buffers.end() ? nullptr : it->second.handle;
}

QSize BufferLedger::size(Id id) const
{
    const auto it = m_buffers.find(id);
    return it == m_buffers.end() ? QSize() : it->second.size;
}

void BufferLedger::attached(Id id)
{
    const auto it = m_buffers.find(id);
    if (it != m_buffers.end())
        it->second.busy = true;
}

BufferLedger::Handle BufferLedger::releasedByCompositor(Handle handle)
{
    // Entries are keyed by id, so finding the compositor's handle takes a linear search.
    for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it)
        if (it->second.handle == handle) {
            it->second.busy = false;
            if (!it->second.dropped)
                return nullptr;
            m_buffers.erase(it);
            return handle;
        }
    return nullptr;
}

BufferLedger::Handle BufferLedger::drop(Id id)
{
    const auto it = m_buffers.find(id);
    if (it == m_buffers.end())
        return nullptr;
    if (it->second.busy) {
        // The entry stays until the release finds it; handle() still answers for the id meanwhile.
        it->second.dropped = true;
        return nullptr;
    }
    const Handle handle = it->second.handle;
    m_buffers.erase(it);
    return handle;
}

std::vector<BufferLedger::Handle> BufferLedger::takeAll()
{
    // Busy and dropped entries are included too.
    std::vector<Handle> handles;
    for (const auto& [id, entry] : m_buffers)
        handles.push_back(entry.handle);
    m_buffers.clear();
    return handles;
}

} // namespace wayland
