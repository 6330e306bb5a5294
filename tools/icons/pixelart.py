"""Pixel drawing for the icons: a canvas of palette letters, shapes tested at
pixel centres, edges, and XPM output."""

import math

N = 32

PALETTE = [
    (".", "None"),
    ("k", "#000000"),  # black
    ("M", "#800000"),  # maroon
    ("G", "#008000"),  # green
    ("O", "#808000"),  # olive
    ("N", "#000080"),  # navy
    ("P", "#800080"),  # purple
    ("T", "#008080"),  # teal
    ("s", "#C0C0C0"),  # silver
    ("g", "#808080"),  # grey
    ("r", "#FF0000"),  # red
    ("l", "#00FF00"),  # lime
    ("y", "#FFFF00"),  # yellow
    ("b", "#0000FF"),  # blue
    ("f", "#FF00FF"),  # fuchsia
    ("a", "#00FFFF"),  # aqua
    ("w", "#FFFFFF"),  # white
]


class Canvas:
    def __init__(self, size=N):
        self.n = size
        self.px = [["."] * size for _ in range(size)]

    def get(self, x, y):
        if 0 <= x < self.n and 0 <= y < self.n:
            return self.px[y][x]
        return "."

    def set(self, x, y, ch):
        if 0 <= x < self.n and 0 <= y < self.n:
            self.px[y][x] = ch

    def fill(self, test, ch, only_on=None):
        """Sets every pixel whose centre passes test(x, y)."""
        for y in range(self.n):
            for x in range(self.n):
                if test(x + 0.5, y + 0.5):
                    if only_on is None or self.px[y][x] in only_on:
                        self.px[y][x] = ch

    def disc(self, cx, cy, r, ch, only_on=None):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, ch, only_on)

    def ellipse(self, cx, cy, rx, ry, ch, turn=0.0, only_on=None):
        a = math.radians(turn)
        ca, sa = math.cos(a), math.sin(a)

        def test(x, y):
            u = (x - cx) * ca + (y - cy) * sa
            v = -(x - cx) * sa + (y - cy) * ca
            return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0

        self.fill(test, ch, only_on)

    def edge(self, shape, ground, ch="k"):
        """Draws ch on the ground pixels that touch the shape's pixels."""
        marks = []
        for y in range(self.n):
            for x in range(self.n):
                if self.px[y][x] in ground and any(
                    self.get(x + dx, y + dy) in shape for dx, dy in [(1, 0), (-1, 0), (0, 1), (0, -1)]
                ):
                    marks.append((x, y))
        for x, y in marks:
            self.px[y][x] = ch

    def poly(self, pts, ch, only_on=None):
        self.fill(lambda x, y: inside(pts, x, y), ch, only_on)

    def line(self, x0, y0, x1, y1, ch):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, ch)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def sprite(self, x0, y0, rows):
        """Copies hand-drawn rows; '.' leaves the pixel as it is."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch != ".":
                    self.set(x0 + i, y0 + j, ch)

    def outline(self, ch="k", diagonal=False):
        """Edges every shape with ch on the transparent side."""
        steps = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diagonal:
            steps += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        marks = []
        for y in range(self.n):
            for x in range(self.n):
                if self.px[y][x] == "." and any(self.get(x + dx, y + dy) not in (".", ch) for dx, dy in steps):
                    marks.append((x, y))
        for x, y in marks:
            self.px[y][x] = ch

    def xpm(self, name):
        lines = ["/* XPM */", "static const char* %s[] = {" % name]
        lines.append('"%d %d %d 1",' % (self.n, self.n, len(PALETTE)))
        for ch, colour in PALETTE:
            lines.append('"%s c %s",' % (ch, colour))
        rows = ['"%s"' % "".join(r) for r in self.px]
        lines.append(",\n".join(rows))
        lines.append("};")
        return "\n".join(lines) + "\n"


def inside(pts, x, y):
    hit = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def star_points(cx, cy, outer, inner, points=5, turn=-90.0):
    pts = []
    for k in range(points * 2):
        r = outer if k % 2 == 0 else inner
        a = math.radians(turn + k * 180.0 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def faceted_star(c, cx, cy, outer, inner, light, dark, turn=-90.0):
    """A five-point star whose points are split into a light and a dark facet."""
    pts = star_points(cx, cy, outer, inner, 5, turn)

    def facet(x, y, want_light):
        if not inside(pts, x, y):
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) - turn
        half = int(math.floor(a / 36.0)) % 2 == 0
        return half == want_light

    c.fill(lambda x, y: facet(x, y, True), light)
    c.fill(lambda x, y: facet(x, y, False), dark)


def sparkle(c, cx, cy, arm, ch, waist=0.9):
    """A four-point twinkle: two thin diamonds crossed."""
    pts = []
    for k in range(8):
        r = arm if k % 2 == 0 else waist
        a = math.radians(-90 + k * 45)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    c.poly(pts, ch)


def moon_phase(c, cx, cy, r, k, lit, dark, right_lit=True):
    """A moon of radius r; the terminator sits at cx + k * halfwidth of each row.

    k = 1 is new, 0 is half, -1 is full (for a right-lit moon)."""

    def in_disc(x, y):
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    def is_lit(x, y):
        if not in_disc(x, y):
            return False
        w = math.sqrt(max(r * r - (y - cy) ** 2, 0.0))
        return (x > cx + k * w) if right_lit else (x < cx - k * w)

    if dark:
        c.fill(in_disc, dark)
    c.fill(is_lit, lit)
    return is_lit


def craters(c, spots, ch, only_on):
    for x, y, r in spots:
        c.disc(x, y, r, ch, only_on)
