#!/usr/bin/env python3
"""Draws the show's sixteen pool icons and the window icon as XPM files
(the window icon at 32 and 64 pixels, and at the smaller sizes of the
desktop's icon theme).

The XPM files in resources/icons are the artwork; this script is how they were
first drawn. Run it from anywhere: python3 make_icons.py [output folder]
(resources/icons by default).
Shapes are tested at pixel centres, so there is no anti-aliasing: every pixel
is one of the sixteen VGA colours or transparent ('.').
"""

import math
import os
import sys

from pixelart import Canvas, craters, faceted_star, moon_phase, sparkle

# --- the pool icons --------------------------------------------------------


def five_point_star():
    c = Canvas()
    faceted_star(c, 16, 17, 15, 6.2, "y", "O")
    c.outline("k")
    c.set(14, 7, "w")
    c.set(13, 9, "w")
    return c


def crescent_moon():
    c = Canvas()
    c.disc(15, 16, 13.5, "y")
    c.disc(21, 12, 11.5, ".")
    craters(c, [(6.5, 20.5, 1.5), (11, 25.5, 1.2)], "O", "y")
    c.outline("k")
    return c


def full_moon():
    c = Canvas()
    moon_disc(c, 16, 16, 14)
    craters(c, [(11, 11, 3), (20, 9, 2), (21.5, 19.5, 3.5), (11.5, 21, 2), (16, 15, 1.2)], "O", "y")
    c.disc(9, 9, 1.5, "w", only_on="y")
    c.outline("k")
    return c


def ringed_planet():
    c = Canvas()
    cx, cy = 16, 16
    tilt = math.radians(-22)

    def ring(x, y, front):
        u = (x - cx) * math.cos(tilt) - (y - cy) * math.sin(tilt)
        v = (x - cx) * math.sin(tilt) + (y - cy) * math.cos(tilt)
        e = (u / 15.5) ** 2 + (v / 5.2) ** 2
        return 0.55 <= e <= 1.0 and ((v > 0) == front)

    c.fill(lambda x, y: ring(x, y, False), "s")
    c.disc(cx, cy, 9, "O")
    # Bands across the globe, tilted with the ring.
    c.fill(lambda x, y: math.sin(((x - cx) * math.sin(tilt) + (y - cy) * math.cos(tilt)) * 0.9) > 0.35, "y",
           only_on="O")
    c.disc(cx - 3, cy - 4, 2.0, "w", only_on="Oy")
    c.fill(lambda x, y: ring(x, y, True), "s")
    c.fill(lambda x, y: ring(x, y, True) and (x - cx) * math.cos(tilt) - (y - cy) * math.sin(tilt) > 6, "g")
    c.outline("k")
    return c


def moon_disc(c, cx, cy, r):
    """A plain full moon with its lower right limb in shadow."""
    c.disc(cx, cy, r, "y")
    c.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 > (r - 2) ** 2 and x + y > cx + cy + 2, "O", only_on="y")


def rabbit_moon():
    """The rabbit in the moon: a sitting rabbit in silhouette, facing left."""
    c = Canvas()
    moon_disc(c, 16, 16, 14.5)
    fur = "M"
    c.ellipse(14.9, 7.9, 1.3, 4.8, fur, turn=25)
    c.ellipse(17.4, 9.0, 1.3, 4.6, fur, turn=42)
    c.ellipse(18.5, 21.5, 6.5, 5.0, fur)
    c.disc(21.5, 21, 4.8, fur)
    c.ellipse(13.5, 20, 3.0, 4.0, fur)
    c.ellipse(11.5, 14.5, 3.8, 3.0, fur, turn=15)
    c.ellipse(11.5, 25.5, 2.2, 1.2, fur)
    c.ellipse(20, 26.5, 5.5, 1.1, fur)
    c.disc(25.5, 18.5, 1.7, fur)
    c.set(10, 13, "y")
    c.outline("k")
    return c


def mochi_rabbit():
    """A white rabbit pounding mochi in the usu, in front of the moon."""
    c = Canvas()
    moon_disc(c, 18, 13, 12.5)
    # The usu, with the mochi heaped in it.
    c.poly([(18.5, 23), (30.5, 23), (29, 27), (29.5, 31), (19.5, 31), (20, 27)], "M")
    c.fill(lambda x, y: 19 <= x <= 30 and 23 <= y <= 24, "O")
    c.ellipse(24.5, 22.5, 4.5, 2.2, "w")
    # The kine, raised over the rabbit's shoulder.
    c.line(12, 19, 19, 10, "M")
    c.line(13, 19, 20, 10, "M")
    c.ellipse(20.5, 9, 1.9, 3.8, "M", turn=-52)
    c.ellipse(20.5, 9, 0.7, 3.0, "O", turn=-52, only_on="M")
    c.edge("M", "y")
    # The rabbit.
    c.ellipse(9.5, 5, 1.4, 3.6, "w", turn=-12)
    c.ellipse(13, 5, 1.4, 3.6, "w", turn=14)
    c.ellipse(11.5, 12, 4.2, 3.6, "w")
    c.ellipse(9, 21.5, 5.5, 6.2, "w")
    c.ellipse(9, 28.5, 5.5, 2.2, "w")
    c.ellipse(12.5, 18, 2.2, 1.3, "w", turn=-40)
    c.disc(3.5, 22, 2.0, "w")
    c.edge("w", "yOMN")
    c.set(13, 11, "r")
    c.set(10, 5, "s")
    c.set(13, 5, "s")
    c.set(15, 13, "f")
    c.outline("k")
    return c


def half_moon():
    c = Canvas()
    moon_phase(c, 16, 16, 14, 0.0, "y", "g")
    craters(c, [(21, 10, 2.5), (23, 20, 3), (18, 24, 1.5)], "O", "y")
    craters(c, [(10, 12, 2.5), (9, 21, 2)], "k", "g")
    c.outline("k")
    return c


def small_planet():
    c = Canvas()
    c.disc(14, 17, 11, "b")
    land = [(10, 12, 3.5), (13, 10, 2.5), (8, 17, 2.5), (18, 20, 4), (20, 17, 2.5), (12, 24, 2)]
    craters(c, land, "G", "b")
    craters(c, [(x - 0.8, y - 0.8, r * 0.6) for x, y, r in land], "l", "G")
    c.fill(lambda x, y: (x - 14) ** 2 + (y - 17) ** 2 > 9 * 9 and x + y > 33, "N", only_on="bGl")
    c.disc(10, 11, 1.2, "w", only_on="bGl")
    c.disc(27, 6, 3, "s")
    c.disc(26, 5, 1, "w")
    c.outline("k")
    return c


def comet(head, tail_bands, angle_deg, length):
    """A comet heading to the upper right; its tail fans out behind it."""
    c = Canvas()
    hx, hy = 24.0, 8.0
    a = math.radians(angle_deg)
    ux, uy = -math.cos(a), math.sin(a)  # along the tail, away from the head
    nx, ny = -uy, ux

    def in_tail(x, y, share):
        s = (x - hx) * ux + (y - hy) * uy
        t = (x - hx) * nx + (y - hy) * ny
        if s < 0:
            return False
        half = 4.0 + 3.5 * s / length
        # The tail fades first at its edges, so the bands are nested cones.
        return (s / length) + 0.55 * abs(t) / half <= share and abs(t) <= half

    for i, ch in enumerate(tail_bands):
        c.fill(lambda x, y, i=i: in_tail(x, y, 1.0 - i / len(tail_bands)), ch)
    c.disc(hx, hy, 5.0, head[0])
    c.disc(hx + 0.8, hy - 0.8, 3.0, head[1])
    c.disc(hx + 1.2, hy - 1.2, 1.2, "w")
    return c


def blue_comet():
    c = comet(("a", "w"), ["N", "b", "T", "a"], 40, 30)
    c.set(5, 5, "w")
    c.set(29, 26, "w")
    sparkle(c, 9, 25, 3, "s", 0.6)
    return c


def twinkle_star():
    c = Canvas()
    sparkle(c, 16, 16, 15, "a", 2.6)
    sparkle(c, 16, 16, 10, "w", 1.6)
    c.disc(16, 16, 2.5, "w")
    c.outline("T")
    sparkle(c, 26, 6, 3.5, "s", 0.7)
    c.set(26, 6, "w")
    sparkle(c, 6, 26, 2.5, "s", 0.6)
    return c


def shooting_star():
    c = Canvas()
    # Three streaks behind the star, the middle one longest.
    for off, ch, start in [(-3, "O", 8), (0, "y", 2), (3, "O", 8)]:
        c.line(start, 31 - start + off, 18, 13 + off, ch)
    c.line(5, 31 - 5 + 1, 15, 16 + 1, "M")
    faceted_star(c, 21, 11, 10, 4.2, "y", "O", turn=-90 + 14)
    c.outline("k")
    c.set(19, 6, "w")
    return c


def gibbous_moon():
    c = Canvas()
    moon_phase(c, 16, 16, 14, -0.55, "y", "g")
    craters(c, [(19, 9, 2.5), (23, 19, 3), (15, 22, 2), (12, 13, 1.5)], "O", "y")
    craters(c, [(5.5, 15, 1.5)], "k", "g")
    c.outline("k")
    return c


def fire_comet():
    c = comet(("r", "y"), ["M", "r", "r", "y"], 35, 29)
    c.set(4, 10, "w")
    c.set(12, 3, "s")
    c.set(27, 27, "s")
    return c


def red_planet():
    c = Canvas()
    c.disc(16, 16, 12, "r")
    craters(c, [(12, 12, 3), (20, 19, 4), (11, 21, 2), (21, 10, 1.5)], "M", "r")
    c.fill(lambda x, y: (x - 16) ** 2 + (y - 16) ** 2 > 10 * 10 and x + y > 34, "M", only_on="r")
    c.fill(lambda x, y: (x - 16) ** 2 + (y - 16) ** 2 <= 12 * 12 and y < 6.6, "w")
    c.disc(11, 9, 1.2, "y", only_on="r")
    c.outline("k")
    c.disc(4, 26, 1.5, "s")
    c.set(28, 4, "w")
    return c


def star_cluster():
    c = Canvas()
    sparkle(c, 12, 13, 11, "f", 1.8)
    sparkle(c, 12, 13, 7, "w", 1.2)
    c.disc(12, 13, 1.6, "w")
    sparkle(c, 24, 23, 7, "a", 1.3)
    sparkle(c, 24, 23, 4, "w", 0.9)
    sparkle(c, 25, 6, 4, "y", 0.8)
    c.set(25, 6, "w")
    c.outline("P")
    c.set(5, 27, "w")
    c.set(14, 28, "s")
    c.set(29, 14, "s")
    return c


def waning_crescent():
    c = Canvas()
    c.disc(18, 16, 13.5, "s")
    c.disc(11, 13, 11.5, ".")
    c.disc(25, 18, 2.5, "w", only_on="s")
    craters(c, [(26, 12, 1.2), (22, 25, 1.5)], "g", "s")
    c.outline("k")
    faceted_star(c, 10, 14, 6, 2.6, "y", "O")
    c.outline("k")
    return c


# --- the window icon -------------------------------------------------------


def window_icon(size):
    c = Canvas(size)
    f = size / 32.0
    m = 1 if size <= 32 else 2  # rounded corners
    for y in range(size):
        for x in range(size):
            corner = min(x, size - 1 - x) + min(y, size - 1 - y)
            if corner >= m:
                c.px[y][x] = "N"
    for x in range(size):
        for y in range(size):
            on_edge = (x in (0, size - 1) or y in (0, size - 1))
            if c.px[y][x] == "N" and on_edge:
                c.px[y][x] = "k"
    c.px[m][m] = c.px[m][size - 1 - m] = c.px[size - 1 - m][m] = c.px[size - 1 - m][size - 1 - m] = "k"
    c.disc(13 * f, 15 * f, 10.5 * f, "y", only_on="N")
    c.disc(18 * f, 11.5 * f, 9.0 * f, "N", only_on="y")
    for sx, sy, arm, ch in [(24, 8, 3, "a"), (26, 23, 2, "s"), (16, 27, 1, "s"), (6, 5, 1, "s")]:
        x, y, a = int(sx * f), int(sy * f), int(arm * f)
        c.line(x - a, y, x + a, y, ch)
        c.line(x, y - a, x, y + a, ch)
        c.set(x, y, "w")
        if a >= 3:
            c.set(x - 1, y - 1, ch)
            c.set(x + 1, y - 1, ch)
            c.set(x - 1, y + 1, ch)
            c.set(x + 1, y + 1, ch)
    faceted_star(c, 21 * f, 16 * f, 4.2 * f, 1.8 * f, "y", "O")
    return c


ICONS = {
    "picture1_0": five_point_star,
    "picture1_1": crescent_moon,
    "picture1_2": full_moon,
    "picture1_3": ringed_planet,
    "picture1_4": rabbit_moon,
    "picture1_5": half_moon,
    "picture1_6": small_planet,
    "picture1_7": blue_comet,
    "picture2_0": twinkle_star,
    "picture2_1": shooting_star,
    "picture2_2": gibbous_moon,
    "picture2_3": fire_comet,
    "picture2_4": mochi_rabbit,
    "picture2_5": red_planet,
    "picture2_6": star_cluster,
    "picture2_7": waning_crescent,
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "icons")
    drawings = dict((name, draw()) for name, draw in ICONS.items())
    drawings["tsukimi3"] = window_icon(32)
    drawings["tsukimi3_64"] = window_icon(64)
    # The desktop's icon theme wants these sizes too; the package draws the
    # larger ones by repeating the 64-pixel art's pixels.
    for size in (16, 22, 24, 48):
        drawings["tsukimi3_%d" % size] = window_icon(size)
    for name, canvas in drawings.items():
        with open(os.path.join(out, name + ".xpm"), "w") as f:
            f.write(canvas.xpm(name + "_xpm"))


if __name__ == "__main__":
    main()
