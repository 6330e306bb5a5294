#pragma once

// Which output carries what during a show on layer surfaces: the stage on
// the primary output, a cover on every other (as the show's cover plan has
// it, show/CoverPlan.h), from the moment an output is described (its name
// and place are known) until it goes. Plain bookkeeping, no protocol: the
// client turns the actions into surfaces.

#include <cstdint>
#include <string>
#include <vector>

namespace wayland {

class OutputBook {
public:
    using Id = std::uint32_t; // the output's global name in the registry

    struct Action {
        enum class Kind { Stage, Cover, Drop };
        Kind kind;
        Id output;
        bool operator==(const Action&) const = default;
    };

    // The compositor announced an output.
    void added(Id output);
    // The output's description is complete (again: a later change of mode
    // or scale describes it once more).
    std::vector<Action> described(Id output, const std::string& name);
    // The show starts: the stage goes on the output named primaryName,
    // else on the first output announced; every other described output gets
    // a cover. Outputs described later get covers at once (the first of
    // them the stage, where no output was described at the start). The
    // stage never moves: where its output goes, it goes with it.
    std::vector<Action> started(const std::string& primaryName);
    // The output went away (its global was removed), or the compositor
    // closed its surface: what it carried is dropped.
    std::vector<Action> removed(Id output);
    std::vector<Action> closed(Id output);

    // The output that carries the stage; 0 before the start or once it went.
    Id stageOutput() const;

private:
    enum class Carries { Nothing, Stage, Cover, Closed };
    struct Entry {
        Id id;
        std::string name;
        bool described = false;
        Carries carries = Carries::Nothing;
    };
    Entry* find(Id output);
    std::vector<Action> covers();
    std::vector<Action> drop(Id output, bool forget);

    std::vector<Entry> m_outputs; // in the order announced
    bool m_started = false;
    bool m_stagePlaced = false; // once, for the whole show
};

} // namespace wayland
