#pragma once

// The music device as the tests script it, for the show's music player and
// the dialog's preview: it records every command with the properties it was
// sent with, clears the notify and wait flags after each command as the
// platform's device does, fails the commands it is told to, and raises Done
// only when the test delivers it.

#include "music/MusicDevice.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fakes {

class ScriptedMusicDevice final : public music::MusicDevice {
public:
    struct Sent {
        std::string command, type, file;
        bool notify, wait, shareable;
    };
    // The command fails with error and text, for the file named or, without
    // one, for any file. The first row that matches counts.
    struct Failure {
        std::string command;
        std::optional<std::string> file;
        int error;
        std::string text;
    };

    void setDeviceType(const std::string& type) override { m_type = type; }
    void setFileName(const std::string& name) override { m_file = name; }
    void setNotify(bool on) override { m_notify = on; }
    void setWait(bool on) override { m_wait = on; }
    void setShareable(bool on) override { m_shareable = on; }
    void send(const std::string& command) override
    {
        sent.push_back({ command, m_type, m_file, m_notify, m_wait, m_shareable });
        m_error = 0;
        m_text.clear();
        for (const Failure& f : failures) {
            if (f.command == command && (!f.file || *f.file == m_file)) {
                m_error = f.error;
                m_text = f.text;
                break;
            }
        }
        if (command == "close")
            m_pendingDone = 0;
        if (m_error == 0 && m_notify)
            ++m_pendingDone;
        m_notify = m_wait = false;
    }
    int error() const override { return m_error; }
    std::string errorMessage() const override { return m_text; }
    void setDoneHandler(std::function<void()> handler) override { m_done = std::move(handler); }

    // A Done is owed: a command sent with the notify flag succeeded and no
    // "close" came after it.
    bool donePending() const { return m_pendingDone > 0; }
    // Delivers one owed Done, as the event loop would; false if none is owed.
    bool deliverDone()
    {
        if (m_pendingDone == 0)
            return false;
        --m_pendingDone;
        raiseDone();
        return true;
    }
    // Runs the Done handler now, owed or not: a completion that arrives late.
    void raiseDone()
    {
        if (const auto done = m_done)
            done();
    }

    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        for (const Sent& s : sent)
            out.push_back(s.command);
        return out;
    }
    // The file of each "open", in order.
    std::vector<std::string> opened() const
    {
        std::vector<std::string> out;
        for (const Sent& s : sent)
            if (s.command == "open")
                out.push_back(s.file);
        return out;
    }

    std::vector<Sent> sent;
    std::vector<Failure> failures;

private:
    // Before the first command: no type, and flags that a caller who means
    // an open that waits, does not notify and is not shared has to change.
    std::string m_type;
    std::string m_file;
    bool m_notify = true, m_wait = false, m_shareable = true;
    int m_error = 0;
    std::string m_text;
    int m_pendingDone = 0;
    std::function<void()> m_done;
};

} // namespace fakes
