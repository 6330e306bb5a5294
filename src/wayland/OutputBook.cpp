/*
 * Decides which output carries the stage and which get a cover, and returns each decision as
 * actions instead of touching surfaces itself. An output must be added before its description
 * counts. Until started() runs, descriptions are only recorded; it then assigns every described
 * output at once, and later ones are assigned as they are described.
 */
#include "wayland/OutputBook.h"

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
    // A repeated description updates the name but yields no second action; Closed also stops here.
    if (!m_started || e->carries != Carries::Nothing)
        return {};
    // Where no output was there at the start, the first that comes gets
    // the stage.
    const Action::Kind kind = m_stagePlaced ? Action::Kind::Cover : Action::Kind::Stage;
    e->carries = m_stagePlaced ? Carries::Cover : Carries::Stage;
    // Stays set when the stage's output goes, so an output described after that gets a cover.
    m_stagePlaced = true;
    return { { kind, output } };
}

std::vector<OutputBook::Action> OutputBook::started(const std::string& primaryName)
{
    if (m_started)
        return {};
    m_started = true;
    Entry* stage = nullptr;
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
    // The stage comes first: with A and B described and primaryName B, the result is Stage B,
    // Cover A.
    std::vector<Action> actions;
    if (stage) {
        m_stagePlaced = true;
        stage->carries = Carries::Stage;
        actions.push_back({ Action::Kind::Stage, stage->id });
    }
    for (Entry& e : m_outputs)
        if (e.described && &e != stage) {
            e.carries = Carries::Cover;
            actions.push_back({ Action::Kind::Cover, e.id });
        }
    return actions;
}

std::vector<OutputBook::Action> OutputBook::drop(Id output, bool forget)
{
    Entry* e = find(output);
    if (!e)
        return {};
    std::vector<Action> actions;
    // An output already Closed yields no second Drop when it is removed later.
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
    // No output carries the stage: before started(), or once its output was removed or closed.
    return 0;
}

} // namespace wayland
