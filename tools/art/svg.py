"""Small helpers for writing the game's SVG pictures by hand in Python.

Every picture follows the same rules: light from the top left, a dark warm
outline around each part, and two or three flat tones per surface (a base,
a lit side and a shaded side). A part is drawn as its base fill, its tones
clipped to its own outline, then the outline stroke on top, so shading never
spills over an edge.
"""

import math

# The palette. Warm and saturated, chosen to sit on the grass (#8db25a) and
# on the parchment of the interface.
OUT = "#3a2414"          # outline of everything in the city
WOOD = ("#dda266", "#b5753d", "#7f4a24")
PLANK = ("#c48a52", "#9c6434", "#6b3f1e")
SHINGLE = ("#b27a44", "#8c5a2c", "#5f3818")
RED = ("#ec7d52", "#c9552f", "#8f3520")
SLATE = ("#93a5bd", "#6b7f9c", "#4a5a74")
STONE = ("#e6dccb", "#bcb09b", "#877c69")
PLASTER = ("#fcf0d4", "#ead4a6", "#c2a473")
THATCH = ("#f4d474", "#d7a746", "#9f7429")
GOLD = ("#ffe28d", "#f2c14e", "#b8862a")
LEAF = ("#9ccf57", "#5b9b37", "#386a27")
PINE = ("#6fb055", "#438a43", "#2b6134")
ROCK = ("#d9d4c8", "#a9a396", "#756f64")
DARK = "#4a2c18"         # door and window openings
FLAG = ("#f06a4c", "#d9452f", "#9e2c1c")
CLOTH_RED = ("#e8735a", "#c24b36", "#8a3022")
CLOTH_GREEN = ("#9cc468", "#6f9c44", "#4b7230")
CLOTH_BLUE = ("#8fb4d9", "#5f8dbf", "#3f6792")
SKIN = ("#f6cfa6", "#e0a878", "#b97c50")
HAIR = ("#8a5a30", "#6b4020", "#4a2a12")


def f(v):
    """A number as short SVG text."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join(f"{f(x)},{f(y)}" for x, y in points)


def poly_d(points):
    return "M" + " L".join(f"{f(x)},{f(y)}" for x, y in points) + " Z"


def rect_d(x, y, w, h):
    return poly_d([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])


def ellipse_d(cx, cy, rx, ry):
    return (f"M{f(cx - rx)},{f(cy)} A{f(rx)},{f(ry)} 0 1 0 {f(cx + rx)},{f(cy)} "
            f"A{f(rx)},{f(ry)} 0 1 0 {f(cx - rx)},{f(cy)} Z")


def circle_d(cx, cy, r):
    return ellipse_d(cx, cy, r, r)


def round_rect_d(x, y, w, h, r):
    return (f"M{f(x + r)},{f(y)} H{f(x + w - r)} A{f(r)},{f(r)} 0 0 1 {f(x + w)},{f(y + r)} "
            f"V{f(y + h - r)} A{f(r)},{f(r)} 0 0 1 {f(x + w - r)},{f(y + h)} "
            f"H{f(x + r)} A{f(r)},{f(r)} 0 0 1 {f(x)},{f(y + h - r)} "
            f"V{f(y + r)} A{f(r)},{f(r)} 0 0 1 {f(x + r)},{f(y)} Z")


def blob_d(cx, cy, r, bumps, wobble=0.18, phase=0.0, squash=1.0):
    """A rounded lumpy outline (tree crowns, bushes, clouds): a circle whose
    radius swells into `bumps` soft lobes."""
    n = bumps * 8
    p = []
    for i in range(n):
        a = phase + 2 * math.pi * i / n
        rr = r * (1 + wobble * abs(math.cos(bumps * (a - phase) / 2)) - wobble * 0.5)
        p.append((cx + rr * math.cos(a), cy + rr * math.sin(a) * squash))
    # Smooth the polygon with quadratic curves through the midpoints.
    d = []
    for i in range(n):
        x0, y0 = p[i]
        x1, y1 = p[(i + 1) % n]
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        if i == 0:
            px, py = p[-1]
            d.append(f"M{f((px + x0) / 2)},{f((py + y0) / 2)}")
        d.append(f"Q{f(x0)},{f(y0)} {f(mx)},{f(my)}")
    return " ".join(d) + " Z"


class Svg:
    """Collects the elements of one picture."""

    def __init__(self, w, h, stroke=1.5, outline=OUT, px=None):
        self.w, self.h = w, h
        # The rendered size when it differs from the drawing's own units.
        self.px = px
        self.stroke = stroke
        self.outline = outline
        self.defs = []
        self.body = []
        self._ids = 0

    def uid(self, prefix):
        self._ids += 1
        return f"{prefix}{self._ids}"

    def add(self, text):
        self.body.append(text)

    def part(self, d, fill, tones=(), stroke=None, width=None, opacity=None):
        """A filled part with its tones clipped inside and its outline on top.
        tones: (path d, colour) or (path d, colour, opacity)."""
        op = f' opacity="{f(opacity)}"' if opacity is not None else ""
        out = [f'<g{op}>', f'<path d="{d}" fill="{fill}"/>']
        if tones:
            cid = self.uid("c")
            self.defs.append(f'<clipPath id="{cid}"><path d="{d}"/></clipPath>')
            out.append(f'<g clip-path="url(#{cid})">')
            for t in tones:
                if len(t) == 3:
                    out.append(f'<path d="{t[0]}" fill="{t[1]}" opacity="{f(t[2])}"/>')
                else:
                    out.append(f'<path d="{t[0]}" fill="{t[1]}"/>')
            out.append("</g>")
        s = self.outline if stroke is None else stroke
        wv = self.stroke if width is None else width
        if s != "none" and wv > 0:
            out.append(f'<path d="{d}" fill="none" stroke="{s}" stroke-width="{f(wv)}" '
                       f'stroke-linejoin="round" stroke-linecap="round"/>')
        out.append("</g>")
        self.add("".join(out))

    def fill(self, d, colour, opacity=None):
        op = f' opacity="{f(opacity)}"' if opacity is not None else ""
        self.add(f'<path d="{d}" fill="{colour}"{op}/>')

    def line(self, points, colour=None, width=None, opacity=None, cap="round"):
        colour = self.outline if colour is None else colour
        width = self.stroke if width is None else width
        op = f' opacity="{f(opacity)}"' if opacity is not None else ""
        self.add(f'<polyline points="{pts(points)}" fill="none" stroke="{colour}" '
                 f'stroke-width="{f(width)}" stroke-linecap="{cap}" stroke-linejoin="round"{op}/>')

    def stroked_line(self, points, colour, width, outline_extra=None):
        """A thick stroke with an outline: a pole, a spear shaft, a rope."""
        extra = self.stroke * 2 if outline_extra is None else outline_extra
        self.line(points, self.outline, width + extra)
        self.line(points, colour, width)

    def text(self):
        pw = self.px or self.w
        ph = self.px * self.h // self.w if self.px else self.h
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{pw}" height="{ph}" '
                f'viewBox="0 0 {self.w} {self.h}">\n'
                + (f"<defs>{''.join(self.defs)}</defs>\n" if self.defs else "")
                + "\n".join(self.body) + "\n</svg>\n")
