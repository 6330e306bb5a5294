/*
 * Keeps one entry for each announced output and turns events into lists of surfaces to make or
 * drop, in the order to carry them out. An output takes part once it is described and the show has
 * started, whichever comes last. The entry changes as its action is returned, so an action is not
 * repeated and the caller has to carry it out.
 */
#include "wayland/OutputBook.h"

#include "show/CoverPlan.h"

#include <algorithm>

namespace wayland {

OutputBook::Entry* OutputBook::find(Id output)
{
    const auto it
        = std::find_if(m_outputs.begin(), m_outputs.end(), [&](const Entry& e) { return e.id == output; });
    return it == m_outputs.end() ? nullptr : &*it;
}

void OutputBook::added(Id output)
{
    // A repeated announcement leaves the entry, and what it carries, as it stands.
    if (!find(output))
        m_outputs.push_back({ output, {}, false, Carries::Nothing });
}

std::vector<OutputBook::Action> OutputBook::described(Id output, const std::string& name)
{
    Entry* e = find(output);
    if (!e)
        return {};
    e->name = name;
    e->described = true;
    // Before the start only the name is noted, for started() to match. Later, a repeated
    // description changes nothing on an output that has its surface or was closed.
    if (!m_started || e->carries != Carries::Nothing)
        return {};
    // Where no output was there at the start, the first that comes gets
    // the stage.
    if (!m_stagePlaced) {
        m_stagePlaced = true;
        e->carries = Carries::Stage;
        return { { Action::Kind::Stage, output } };
    }
    return covers();
}

// The covers as the cover plan has them: every described output but the
// stage's (and but those whose surface the compositor closed) has one.
std::vector<OutputBook::Action> OutputBook::covers()
{
    std::vector<Id> screens, covered;
    Id stage = 0;
    for (const Entry& e : m_outputs) {
        if (!e.described || e.carries == Carries::Closed)
            continue;
        screens.push_back(e.id);
        if (e.carries == Carries::Cover)
            covered.push_back(e.id);
        if (e.carries == Carries::Stage)
            stage = e.id;
    }
    // With 3 the stage, 5 covered and 7 just described, this asks with covered {5}, screens {3, 5,
    // 7} and stage 3, and a cover for 7 comes back.
    const show::CoverPlan<Id> plan = show::planCovers(covered, screens, stage);
    std::vector<Action> actions;
    for (const Id id : plan.drop) {
        find(id)->carries = Carries::Nothing;
        actions.push_back({ Action::Kind::Drop, id });
    }
    for (const Id id : plan.add) {
        find(id)->carries = Carries::Cover;
        actions.push_back({ Action::Kind::Cover, id });
    }
    return actions;
}

std::vector<OutputBook::Action> OutputBook::started(const std::string& primaryName)
{
    if (m_started)
        return {};
    m_started = true;
    Entry* stage = nullptr;
    // An empty primaryName must not count as a match, or it would pick an output that has no name
    // yet.
    for (Entry& e : m_outputs)
        if (e.described && !primaryName.empty() && e.name == primaryName) {
            stage = &e;
            break;
        }
    if (!stage)
        for (Entry& e : m_outputs)
            if (e.described) {
                stage = &e;
                break;
            }
    std::vector<Action> actions;
    if (stage) {
        m_stagePlaced = true;
        stage->carries = Carries::Stage;
        actions.push_back({ Action::Kind::Stage, stage->id });
    }
    // Comes after the stage is marked, since covers() finds the stage by its mark and would
    // otherwise count that output among those to cover.
    const std::vector<Action> added = covers();
    actions.insert(actions.end(), added.begin(), added.end());
    return actions;
}

std::vector<OutputBook::Action> OutputBook::drop(Id output, bool forget)
{
    Entry* e = find(output);
    if (!e)
        return {};
    std::vector<Action> actions;
    // An output closed first and removed later gives one Drop: the second call finds Closed here
    // and only erases the entry.
    if (e->carries == Carries::Stage || e->carries == Carries::Cover)
        actions.push_back({ Action::Kind::Drop, output });
    if (forget)
        std::erase_if(m_outputs, [&](const Entry& x) { return x.id == output; });
    else
        e->carries = Carries::Closed; // never covered again while it stays
    return actions;
}

std::vector<OutputBook::Action> OutputBook::removed(Id output)
{
    return drop(output, true);
}

std::vector<OutputBook::Action> OutputBook::closed(Id output)
{
    return drop(output, false);
}

OutputBook::Id OutputBook::stageOutput() const
{
    for (const Entry& e : m_outputs)
        if (e.carries == Carries::Stage)
            return e.id;
    return 0;
}

} // namespace wayland
