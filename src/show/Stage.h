#pragma once

// The show window's controls as plain data: the picture boxes with their
// geometry in twips, the hidden lists and the hidden text cells. The lane
// engine, the first frame and the music player read and write only this;
// SCRSV1 draws it. No Qt here.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace show {

// What a box shows. Files are named as the picture list holds them; pool
// members are the icons of Picture1 and Picture2.
struct PictureRef {
    enum class Source { Empty, File, Picture1, Picture2 };
    Source source = Source::Empty;
    std::string file; // Source::File only
    int member = 0; // Source::Picture1 / Picture2 only, 0..7

    static PictureRef empty() { return {}; }
    static PictureRef fromFile(std::string name) { return { Source::File, std::move(name), 0 }; }
    static PictureRef pool(Source s, int m) { return { s, {}, m }; }
    bool operator==(const PictureRef&) const = default;
};

// A picture box. L, T, W, H in twips, exact; rounded to pixels only when drawn.
struct Box {
    double L = 0, T = 0, W = 0, H = 0;
    PictureRef picture;
    std::uint32_t backColor = 0; // 00BBGGRR
};

// Icon boxes are 480 x 480 twips: the 32 x 32 pixel icons of the pools.
inline constexpr double kIconTwips = 480;
inline constexpr int kPoolSize = 8;

struct Stage {
    // Design-time geometry; the load procedure overrides what it uses.
    Box picdisplay { 240, 120, 4005, 5385, {}, 0 };
    Box picdisplay2 { 9360, 120, 1920, 2595, {}, 0 };
    Box pic1 { 2160, 2160, kIconTwips, kIconTwips, {}, 0 };
    Box pic2 { 8760, 2160, kIconTwips, kIconTwips, {}, 0 };
    Box pic3 { 2760, 2160, kIconTwips, kIconTwips, {}, 0 };
    Box pic4 { 8160, 2160, kIconTwips, kIconTwips, {}, 0 };
    Box picfocus { 120, 6840, 495, 375, {}, 0 };

    std::vector<std::string> List1; // picture files, in file order
    std::vector<std::string> List2; // music files, in file order

    std::string Label1; // speed text
    std::string Label4; // picture order flag
    std::string Label5; // picture cursor
    std::string Label6; // music mode
    std::string Label7; // music position

    std::uint32_t backColor = 0; // the window's background colour

    // Entry i of a list, or the empty text where i names no entry.
    static const std::string& entry(const std::vector<std::string>& list, long long i)
    {
        static const std::string none;
        return (i >= 0 && i < static_cast<long long>(list.size())) ? list[static_cast<std::size_t>(i)] : none;
    }
};

struct SizeTwips {
    double W = 0, H = 0;
    bool operator==(const SizeTwips&) const = default;
};

// The outside world as the engine sees it. The display size is read at each
// use; picture loading gives a size in twips (0 x 0 for the empty name or a
// file that does not load); rnd() is uniform in [0, 1); reseed() seeds the
// generator from the clock.
class Env {
public:
    virtual ~Env() = default;
    virtual double SW() = 0;
    virtual double SH() = 0;
    virtual SizeTwips pictureSize(const std::string& file) = 0;
    virtual double rnd() = 0;
    virtual void reseed() = 0;
};

// Loads the file named file into box: the box takes the picture's size. The
// empty name (an index that names no entry) gives the empty picture, and a
// box holding it stays 0 x 0.
inline void loadPicture(Box& box, const std::string& file, Env& env)
{
    box.picture = file.empty() ? PictureRef::empty() : PictureRef::fromFile(file);
    const SizeTwips size = file.empty() ? SizeTwips {} : env.pictureSize(file);
    box.W = size.W;
    box.H = size.H;
}

} // namespace show
