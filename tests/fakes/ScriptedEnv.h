#pragma once

// The show engine's outside world as the tests script it: a fixed display,
// picture sizes known by file name, random draws given in turn, and a log of
// the draws and re-seedings in the order they came.

#include "show/Stage.h"

#include <deque>
#include <map>
#include <string>

namespace fakes {

class ScriptedEnv : public show::Env {
public:
    double sw = 9600, sh = 7200; // twips
    std::map<std::string, show::SizeTwips> sizes; // any other file loads as 0 x 0
    std::deque<double> draws; // rnd() returns these in turn
    double afterDraws = 0; // and this once they have run out
    std::string log; // 'S' for a re-seeding, 'r' for a draw
    int loads = 0; // pictures asked for

    double SW() override { return sw; }
    double SH() override { return sh; }
    show::SizeTwips pictureSize(const std::string& file) override
    {
        ++loads;
        const auto it = sizes.find(file);
        return it == sizes.end() ? show::SizeTwips {} : it->second;
    }
    double rnd() override
    {
        log += 'r';
        if (draws.empty())
            return afterDraws;
        const double r = draws.front();
        draws.pop_front();
        return r;
    }
    void reseed() override { log += 'S'; }
};

} // namespace fakes
