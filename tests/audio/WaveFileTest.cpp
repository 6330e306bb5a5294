/*
 * Checks that a WAVE file is accepted only with the right RIFF and WAVE marks and chunks that end
 * within its bytes; the rows are built from strings whose declared lengths may differ from what
 * follows.
 */
#include "audio/WaveFile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Low byte first, as RIFF stores its numbers: 16 becomes 10 00 00 00.
std::string le32(std::uint32_t v)
{
    return { char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF) };
}

// The declared length is passed apart from the body, so that a row can claim more than it holds.
std::string chunk(const std::string& id, std::uint32_t declared, const std::string& body)
{
    return id + le32(declared) + body;
}

bool check(const std::string& bytes)
{
    return audio::isWaveFile({ reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() });
}

TEST(WaveFile, EveryChunkLiesWithinTheFile)
{
    const std::string fmt = chunk("fmt ", 16, std::string(16, '\1'));
    // The RIFF size is 0 in the accepted rows too, so acceptance must not depend on it.
    const std::string head = "RIFF" + le32(0) + "WAVE";
    const std::vector<std::pair<std::string, bool>> cases = {
        { head + fmt + chunk("data", 4, "abcd"), true },
        { head + fmt + chunk("data", 0, ""), true },
        { head + chunk("junk", 3, "xyz") + std::string(1, char(0)) + fmt + chunk("data", 2, "ab"),
            true }, // padded odd chunk
        { head + fmt + chunk("data", 3, "abc"), true }, // last pad byte may be missing
        { head + fmt + chunk("data", 0xFF101180u, "abcd"), false }, // a 4 GB claim in a few bytes
        { head + fmt + chunk("data", 5, "abcd"), false }, // one byte short
        { head + chunk("fmt ", 0xFFFFFFFFu, ""), false },
        { "RIFX" + le32(0) + "WAVE" + fmt, false },
        { "RIFF" + le32(0) + "AVI " + fmt, false },
        { "RIFF", false },
        { "", false },
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(check(cases[i].first), cases[i].second) << "case " << i;
}

} // namespace
