/*
 * Polls the X server for the time since the last input and reports the changes to an IdleListener.
 * open() connects, checks for the extension and finds the root window; start() creates the
 * IdlePoll and polls at once. From then on each poll() arms the single-shot timer for the next
 * one, until the connection breaks.
 */
#include "idle/X11Idle.h"

#include <cstdlib>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace idle {

struct X11Idle::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    ~Connection()
    {
        if (connection)
            xcb_disconnect(connection);
    }
};

X11Idle::X11Idle(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &X11Idle::poll);
}

X11Idle::~X11Idle() = default;

bool X11Idle::open()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    auto x = std::make_unique<Connection>();
    int screenNumber = 0;
    x->connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() returns an object even when it fails, so a null check would tell nothing. The
    // failed connection still has to be released, which the destructor does.
    if (xcb_connection_has_error(x->connection))
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x->connection, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return false;
    // Steps to the screen that $DISPLAY names: for ":0.1" screenNumber is 1 and the iterator moves
    // once.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x->connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return false;
    x->root = it.data->root;
    m_x = std::move(x);
    return true;
}

void X11Idle::start(std::chrono::milliseconds timeout, IdleListener& listener)
{
    m_listener = &listener;
    m_poll.emplace(timeout);
    // The listener must be ready by now: in a session already idle for the timeout, idled() is
    // called before start() returns.
    poll();
}

void X11Idle::poll()
{
    xcb_screensaver_query_info_reply_t* info = xcb_screensaver_query_info_reply(
        m_x->connection, xcb_screensaver_query_info(m_x->connection, m_x->root), nullptr);
    // No reply on a working connection means that this one request failed, so it is tried again in
    // a second. On a broken one the timer stays off and polling ends.
    if (!info) {
        if (xcb_connection_has_error(m_x->connection))
            emit lost();
        else
            m_timer.start(1000);
        return;
    }
    const IdlePoll::Step step = m_poll->observe(std::chrono::milliseconds(info->ms_since_user_input));
    // The caller owns an xcb reply, which is allocated with malloc.
    std::free(info);
    m_timer.start(step.next);
    if (step.event == IdlePoll::Event::Idled)
        m_listener->idled();
    else if (step.event == IdlePoll::Event::Resumed)
        m_listener->resumed();
}

} // namespace idle
