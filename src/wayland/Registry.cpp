// The connection: the compositor's globals, bound as they are announced,
// the role they allow, and the connection's part of Qt's event loop (read
// when the socket is readable, flushed before the loop sleeps). A
// connection may be made before Qt's application is (prepareProcess()),
// whose outputs then become Qt's offscreen screens.

#include "wayland/Client.h"
#include "wayland/QtScreens.h"
#include "wayland/ShellChoice.h"

#include <QAbstractEventDispatcher>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#ifndef TSUKIMI3_APP_ID
#define TSUKIMI3_APP_ID "tsukimi3"
#endif

namespace wayland {

namespace {

// The caption, as the show's message box and the desktop name the program.
constexpr char kCaption[] = "ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ";

template <typename T>
T* bind(
    wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted)
{
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* wl = static_cast<Connection*>(data);
    const auto is = [&](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
    if (is(wl_compositor_interface)) {
        wl->compositorVersion = std::min(version, 4U);
        wl->compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (is(wl_subcompositor_interface)) {
        wl->subcompositor = bind<wl_subcompositor>(registry, name, &wl_subcompositor_interface, version, 1);
    } else if (is(wl_shm_interface)) {
        wl->shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (is(zwlr_layer_shell_v1_interface)) {
        wl->layerShell
            = bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 4);
    } else if (is(xdg_wm_base_interface)) {
        wl->wmBase = bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 5);
    } else if (is(wp_viewporter_interface)) {
        wl->viewporter = bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (is(zxdg_output_manager_v1_interface)) {
        wl->outputManager
            = bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 3);
        for (auto& o : wl->outputs)
            wl->watchXdgOutput(*o);
    } else if (is(wl_seat_interface) && !wl->seat) {
        // The first seat: the one a desktop session has.
        wl->seat = bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        wl->watchSeat();
    } else if (is(wl_output_interface)) {
        wl->addOutput(name, version);
    }
}

void globalRemove(void* data, wl_registry*, uint32_t name)
{
    static_cast<Connection*>(data)->removeOutput(name);
}

const wl_registry_listener kRegistryListener = { global, globalRemove };

// The connection made before Qt's application, until connect() takes it.
std::unique_ptr<LayerShow>& prepared()
{
    static std::unique_ptr<LayerShow> connection;
    return connection;
}
bool g_preparedProcess = false;

} // namespace

Connection::~Connection()
{
    QObject::disconnect(aboutToBlock);
    readable.reset();
    writable.reset();
    destroyPanel();
    destroyBoxes();
    for (auto& o : outputs) {
        destroySurface(*o);
        if (o->xdg)
            zxdg_output_v1_destroy(o->xdg);
        if (o->output)
            wl_output_destroy(o->output);
    }
    for (auto& s : shown)
        wl_callback_destroy(s->frame);
    for (void* buffer : buffers.takeAll())
        wl_buffer_destroy(static_cast<wl_buffer*>(buffer));
    releaseSeat();
    role.reset();
    if (outputManager)
        zxdg_output_manager_v1_destroy(outputManager);
    if (viewporter)
        wp_viewporter_destroy(viewporter);
    if (layerShell)
        zwlr_layer_shell_v1_destroy(layerShell);
    if (wmBase)
        xdg_wm_base_destroy(wmBase);
    if (shm)
        wl_shm_destroy(shm);
    if (subcompositor)
        wl_subcompositor_destroy(subcompositor);
    if (compositor)
        wl_compositor_destroy(compositor);
    if (registry)
        wl_registry_destroy(registry);
    if (display)
        wl_display_disconnect(display);
}

void Connection::lose()
{
    if (broken)
        return;
    broken = true;
    if (readable)
        readable->setEnabled(false);
    if (writable)
        writable->setEnabled(false);
    if (input.lost)
        input.lost();
}

// Reads what the compositor sent and runs the listeners: the fd is
// readable, so the read does not block. Events another read queued are
// dispatched first, as prepare_read asks.
void Connection::dispatch()
{
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0)
            return lose();
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
        return lose();
    flush();
}

// Sends what is pending before the event loop sleeps; where the socket is
// full, the rest goes once it can be written.
void Connection::flush()
{
    if (broken)
        return;
    if (wl_display_dispatch_pending(display) < 0)
        return lose();
    if (wl_display_flush(display) >= 0) {
        writable->setEnabled(false);
        return;
    }
    if (errno == EAGAIN)
        writable->setEnabled(true);
    else
        lose();
}

LayerShow::LayerShow(std::unique_ptr<Connection> connection)
    : m_wl(std::move(connection))
{ }

LayerShow::~LayerShow() = default;

std::unique_ptr<LayerShow> LayerShow::connect()
{
    if (prepared())
        return std::move(prepared());
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name)
        return nullptr;
    auto wl = std::make_unique<Connection>();
    wl->display = wl_display_connect(nullptr);
    if (!wl->display)
        return nullptr;
    wl->registry = wl_display_get_registry(wl->display);
    wl_registry_add_listener(wl->registry, &kRegistryListener, wl.get());
    // The globals; then the outputs' descriptions, which the binds asked for.
    if (wl_display_roundtrip(wl->display) < 0 || wl_display_roundtrip(wl->display) < 0)
        return nullptr;
    if (!wl->compositor || !wl->subcompositor || !wl->shm)
        return nullptr;
    const std::optional<Role> role = chooseRole(shellRequest(std::getenv("TSUKIMI3_WAYLAND_SHELL")),
        wl->layerShell != nullptr, wl->wmBase != nullptr);
    if (!role)
        return nullptr;
    wl->role = *role == Role::Layer ? layerRole(wl->layerShell)
                                    : toplevelRole(wl->wmBase, TSUKIMI3_APP_ID, kCaption);
    wl->xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    return std::unique_ptr<LayerShow>(new LayerShow(std::move(wl)));
}

bool LayerShow::prepareProcess(const std::function<FirstLook()>& look)
{
    if (!ownClientWanted(std::getenv))
        return false;
    std::unique_ptr<LayerShow> show = connect();
    if (!show)
        return false;
    std::vector<ScreenDescription> screens;
    for (const auto& o : show->m_wl->outputs)
        if (o->done && !o->size.isEmpty())
            screens.push_back({ QString::fromStdString(o->name), QRect(o->position, o->size), o->scale });
    // No output yet: Qt's Wayland platform waits for one as it does.
    if (screens.empty())
        return false;
    // Qt reads its offscreen platform's configuration from a file: one in
    // memory, open for the life of the process.
    const int fd = memfd_create("tsukimi3-screens", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    const QByteArray configuration = offscreenConfiguration(screens);
    if (write(fd, configuration.constData(), std::size_t(configuration.size())) != configuration.size()) {
        close(fd);
        return false;
    }
    const std::string platform = "offscreen:configfile=/proc/self/fd/" + std::to_string(fd);
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    show->m_wl->raiseEarly(look());
    prepared() = std::move(show);
    g_preparedProcess = true;
    return true;
}

bool LayerShow::preparedProcess()
{
    return g_preparedProcess;
}

const char* LayerShow::roleName() const
{
    return m_wl->role->name();
}

} // namespace wayland
