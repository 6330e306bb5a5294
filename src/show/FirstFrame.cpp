/*
 * Brings the stage from the settings to the state from which the lanes start. applySettings has to
 * run first: it fills List1, from which placeFirstPictures chooses, and returns the colour and
 * order flag handed on to it. Icons are placed from their picture, so its top and height are
 * settled before theirs. Label4 and Label5 carry order and cursor on to the lane ticks.
 */
#include "show/FirstFrame.h"

#include "settings/Text.h"
#include "show/Numbers.h"

namespace show {

LoadValues applySettings(Stage& stage, const settings::ShowValues& values)
{
    LoadValues load;
    stage.List1 = values.pictures;
    stage.List2 = values.music;
    if (values.hasOpBackColor) {
        // A colour text that is no number counts as 0.
        std::int32_t colour = 0;
        if (!settings::toInt32(values.opBackColor, colour))
            colour = 0;
        load.backColor = static_cast<std::uint32_t>(colour);
        stage.backColor = load.backColor;
        for (Box* b : { &stage.pic1, &stage.pic2, &stage.pic3, &stage.pic4, &stage.picfocus })
            b->backColor = load.backColor;
    }
    if (values.hasOpSpeed)
        stage.Label1 = values.opSpeed;
    // Without the key the flag stays empty, which placeFirstPictures takes as list order, the same
    // as 0.
    if (values.hasOpRandom)
        load.orderFlag = values.opRandom == 1 ? "1" : "0";
    return load;
}

void placeFirstPictures(Stage& stage, const LoadValues& values, Env& env)
{
    Box& P = stage.picdisplay;
    Box& Q = stage.picdisplay2;
    const double n = static_cast<double>(stage.List1.size());

    // The first picture.
    long long i = 0;
    if (settings::trimmedOfSpaces(values.orderFlag) == "1") {
        env.reseed();
        i = static_cast<long long>(Int(n * env.rnd()));
    }
    loadPicture(P, Stage::entry(stage.List1, i), env);
    env.reseed();
    P.T = Int((env.SH() - P.H) * env.rnd() + 1);
    P.L = -P.W - 200;
    P.backColor = values.backColor;
    // Uses the full height, before the cut below: at SH 9000, a picture 18000 high with a draw of
    // 0 gets top 1, then 9000 - 12000 = -3000, and only then height 8900.
    if (P.T + P.H / 3 * 2 > env.SH())
        P.T = env.SH() - P.H / 3 * 2;
    if (P.H > env.SH())
        P.H = env.SH() - 100;

    stage.pic1.L = P.L + P.W + 200;
    stage.pic1.T = P.T + P.H / 2 - 240;
    stage.pic1.picture = PictureRef::pool(PictureRef::Source::Picture2, static_cast<int>(Int(8 * env.rnd())));

    stage.Label4 = values.orderFlag;

    // The second picture: in list order the next entry, or the last one.
    long long j = 1;
    if (valueOf(values.orderFlag) == 1) {
        env.reseed();
        j = static_cast<long long>(Int(n * env.rnd()));
    } else if (j > static_cast<long long>(n) - 1) {
        // With one picture j is 0 and both lanes start with it; with an empty list j is -1.
        j = static_cast<long long>(n) - 1;
    }
    loadPicture(Q, Stage::entry(stage.List1, j), env);
    env.reseed();
    Q.T = Int((env.SH() - Q.H) * env.rnd() + 1);
    // Leaves room for the leading icon: pic2.L below comes out at SW, the right edge.
    Q.L = env.SW() + 200 + stage.pic2.W;
    Q.backColor = values.backColor;
    if (Q.T + Q.H / 3 * 2 > env.SH())
        Q.T = env.SH() - Q.H / 3 * 2;
    stage.Label5 = decimal(j);

    // A first picture taller than two thirds of the display parks the second
    // one below the display until the first lane releases it.
    if (P.H > env.SH() / 3 * 2)
        Q.T = env.SH();
    if (Q.H > env.SH())
        Q.H = env.SH() - 100;

    stage.pic2.L = Q.L - 200 - stage.pic2.W;
    stage.pic2.T = Q.T + Q.H / 2 - 240;
    stage.pic2.picture = PictureRef::pool(PictureRef::Source::Picture1, static_cast<int>(Int(5 * env.rnd())));
    stage.pic2.backColor = stage.backColor;

    stage.pic4.picture = stage.pic2.picture;
    stage.pic4.T = stage.pic2.T;
    // Reduces to Q.L + Q.W + 200, so the trailing icon follows 200 twips behind the picture.
    stage.pic4.L = stage.pic2.L + Q.W + 400 + stage.pic2.W;

    stage.pic3.picture = stage.pic1.picture;
    stage.pic3.backColor = stage.pic1.backColor;
    stage.pic3.T = stage.pic1.T;
    stage.pic3.L = stage.pic1.L - P.W - 400 - stage.pic1.W;
}

bool writeMusicCells(Stage& stage, const settings::ShowValues& values)
{
    stage.Label6 = values.opRmusic;
    stage.Label7 = "999999";
    return valueOf(stage.Label6) != 0;
}

void parkFocusBox(Stage& stage, Env& env)
{
    stage.picfocus.T = env.SH() + 10;
}

FirstLook firstLook(const settings::ShowValues& values)
{
    // Runs the load's own step on a throwaway stage, so the colour agrees with the load's and no
    // real stage changes.
    Stage scratch;
    return { applySettings(scratch, values).backColor, drawsGradient(values) };
}

} // namespace show
