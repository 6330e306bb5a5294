// The show's pixels in shared memory: one copy made when a buffer is
// uploaded, in a memfd that only the compositor keeps mapped; attached as
// often as it is shown, and freed once the show has let go of it and the
// compositor has released it (BufferLedger).

#include "wayland/Client.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace wayland {

namespace {

void bufferRelease(void* data, wl_buffer* buffer)
{
    auto* wl = static_cast<Connection*>(data);
    if (void* gone = wl->buffers.releasedByCompositor(buffer))
        wl_buffer_destroy(static_cast<wl_buffer*>(gone));
}
const wl_buffer_listener kBufferListener = { bufferRelease };

} // namespace

LayerShow::BufferId Connection::uploadImage(const QImage& source)
{
    const QImage image
        = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return 0;
    const int stride = image.width() * 4;
    const auto bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(image.height());
    const int fd = memfd_create("tsukimi3-show", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (ftruncate(fd, off_t(bytes)) < 0) {
        close(fd);
        return 0;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return 0;
    }
    // The one copy of the pixels; the program's mapping goes at once, so
    // that only the compositor's holds them.
    auto* to = static_cast<uchar*>(memory);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(to + std::size_t(y) * std::size_t(stride), image.constScanLine(y), std::size_t(stride));
    munmap(memory, bytes);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
    wl_buffer* buffer
        = wl_shm_pool_create_buffer(pool, 0, image.width(), image.height(), stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(buffer, &kBufferListener, this);
    return buffers.add(buffer, image.size());
}

void Connection::dropBuffer(BufferId id)
{
    if (void* gone = buffers.drop(id))
        wl_buffer_destroy(static_cast<wl_buffer*>(gone));
}

// Attaches the buffer (none: id 0 or one not held), all of it damaged.
void Connection::attach(wl_surface* surface, BufferId id)
{
    auto* buffer = static_cast<wl_buffer*>(buffers.handle(id));
    wl_surface_attach(surface, buffer, 0, 0);
    if (!buffer)
        return;
    buffers.attached(id);
    const QSize size = buffers.size(id);
    if (compositorVersion >= 4)
        wl_surface_damage_buffer(surface, 0, 0, size.width(), size.height());
    else
        wl_surface_damage(surface, 0, 0, size.width(), size.height());
}

// A buffer of the cover's colour at the size of the surface, one for every
// size: a stretched pixel would do, but a compositor's scaling may leave
// the last row or column out.
LayerShow::BufferId Connection::coverBuffer(QSize size)
{
    const auto key = std::make_pair(size.width(), size.height());
    auto it = coverBuffers.find(key);
    if (it == coverBuffers.end()) {
        QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        image.fill(coverColour);
        it = coverBuffers.emplace(key, uploadImage(image)).first;
    }
    return it->second;
}

} // namespace wayland
