"""Soft textures the game tints in code (particles, puffs, flashes), the camp
fire and smoke of the world map, the replay's effects, the grass tile and the
application icon."""

import math
import random

from buildings import walls
from svg import (FLAG, GOLD, OUT, STONE, WOOD, Svg, blob_d, circle_d, ellipse_d, f, poly_d,
                 rect_d, round_rect_d)


def soft(s, sigma):
    """A Gaussian blur filter; returns its reference."""
    fid = s.uid("blur")
    s.defs.append(f'<filter id="{fid}" x="-50%" y="-50%" width="200%" height="200%">'
                  f'<feGaussianBlur stdDeviation="{f(sigma)}"/></filter>')
    return f'filter="url(#{fid})"'


def radial(s, stops):
    """A radial gradient from the centre out; stops: (offset, opacity)."""
    gid = s.uid("g")
    st = "".join(f'<stop offset="{f(o)}" stop-color="#ffffff" stop-opacity="{f(a)}"/>' for o, a in stops)
    s.defs.append(f'<radialGradient id="{gid}">{st}</radialGradient>')
    return f"url(#{gid})"


def puff(s, circles, sigma, shade="#e4e4e4"):
    """A cloud of overlapping white discs, shaded at the lower right, blurred soft."""
    blur = soft(s, sigma)
    body = "".join(f'<path d="{circle_d(x, y, r)}" fill="#ffffff"/>' for x, y, r in circles)
    shades = "".join(f'<path d="{circle_d(x + r * 0.35, y + r * 0.4, r * 0.75)}" fill="{shade}"/>'
                     for x, y, r in circles)
    lights = "".join(f'<path d="{circle_d(x - r * 0.25, y - r * 0.3, r * 0.55)}" fill="#ffffff"/>'
                     for x, y, r in circles)
    s.add(f'<g {blur}>{body}{shades}{lights}</g>')


# --- city particles (white, tinted by the game) ---

def circle_05():
    s = Svg(48, 48, stroke=0)
    s.fill(circle_d(24, 24, 23.5), radial(s, [(0, 1), (0.55, 1), (0.8, 0.7), (1, 0)]))
    return s


def smoke_05():
    s = Svg(64, 64, stroke=0)
    puff(s, [(25, 37, 13), (38, 31, 12.5), (35, 41, 11), (24, 26, 8.5)], 3.2)
    return s


def dirt_02():
    s = Svg(64, 64, stroke=0)
    rnd = random.Random(2)
    blobs = [(32, 34, 13), (20, 38, 9), (43, 39, 9), (28, 24, 8), (40, 27, 7)]
    puff(s, blobs, 2.2, shade="#d8d8d8")
    # Grains thrown out around the cloud.
    grains = []
    for _ in range(14):
        a = rnd.uniform(0, 2 * math.pi)
        r = rnd.uniform(17, 27)
        grains.append(f'<path d="{circle_d(32 + r * math.cos(a), 34 + r * math.sin(a) * 0.8, rnd.uniform(1, 2.2))}" '
                      f'fill="#ffffff"/>')
    s.add(f'<g {soft(s, 0.5)}>{"".join(grains)}</g>')
    return s


def star_05():
    s = Svg(64, 64, stroke=0)
    s.fill(circle_d(32, 32, 30), radial(s, [(0, 0.75), (0.35, 0.35), (1, 0)]))
    big = [(32, 1.5), (36, 28), (62.5, 32), (36, 36), (32, 62.5), (28, 36), (1.5, 32), (28, 28)]
    small = []
    for i in range(4):
        a = math.pi / 4 + i * math.pi / 2
        small += [(32 + 19 * math.cos(a), 32 + 19 * math.sin(a)),
                  (32 + 4 * math.cos(a + math.pi / 4), 32 + 4 * math.sin(a + math.pi / 4))]
    s.add(f'<g {soft(s, 0.6)}><path d="{poly_d(small)}" fill="#ffffff" opacity="0.8"/>'
          f'<path d="{poly_d(big)}" fill="#ffffff"/></g>')
    s.fill(circle_d(32, 32, 5), "#ffffff")
    return s


# --- world map: the camp's fire and its smoke ---

def fire():
    s = Svg(320, 400, stroke=9, outline="#5e2410")
    # Two crossed logs under the flames.
    for (a, b) in (((38, 372), (270, 334)), ((50, 334), (282, 372))):
        s.stroked_line([a, b], WOOD[1], 30, outline_extra=18)
        s.stroked_line([(a[0], a[1] - 6), (b[0], b[1] - 6)], WOOD[0], 10, outline_extra=0)
    for (x, y) in ((38, 372), (282, 372)):
        s.part(ellipse_d(x, y, 12, 16), "#f0c68a", width=7)

    def flame(scale, colour, light):
        cx, cy = 160, 350

        def p(x, y):
            return f"{f(cx + (x - cx) * scale)},{f(cy + (y - cy) * scale)}"
        d = (f"M{p(62, 330)} C{p(40, 260)} {p(58, 200)} {p(78, 150)} C{p(92, 200)} {p(100, 215)} {p(118, 225)} "
             f"C{p(110, 150)} {p(130, 80)} {p(162, 14)} C{p(186, 80)} {p(214, 130)} {p(206, 196)} "
             f"C{p(222, 180)} {p(236, 150)} {p(248, 118)} C{p(284, 190)} {p(286, 270)} {p(258, 332)} "
             f"C{p(236, 378)} {p(88, 378)} {p(62, 330)} Z")
        lit = (f"M{p(62, 330)} C{p(40, 260)} {p(58, 200)} {p(78, 150)} C{p(92, 200)} {p(100, 215)} {p(118, 225)} "
               f"C{p(110, 150)} {p(130, 80)} {p(162, 14)} C{p(150, 120)} {p(140, 230)} {p(150, 370)} L{p(62, 370)} Z")
        return d, lit
    d, lit = flame(1.0, None, None)
    s.part(d, "#e8542a", tones=[(lit, "#f2703a")])
    d, lit = flame(0.74, None, None)
    s.part(d, "#f79a2e", tones=[(lit, "#fbb446")], width=0)
    d, lit = flame(0.48, None, None)
    s.part(d, "#ffd45a", tones=[(lit, "#ffe68a")], width=0)
    d, lit = flame(0.24, None, None)
    s.part(d, "#fff4c8", width=0)
    return s


def smoke():
    s = Svg(256, 256, stroke=0)
    puff(s, [(105, 150, 58), (160, 125, 54), (150, 172, 46), (100, 100, 38), (178, 80, 26)], 10,
         shade="#e2e2e2")
    return s


# --- battle replay effects ---

def flash():
    s = Svg(300, 300, stroke=0)
    s.fill(circle_d(150, 150, 148), radial(s, [(0, 0.9), (0.3, 0.55), (1, 0)]))
    spikes = []
    n = 12
    for i in range(2 * n):
        a = -math.pi / 2 + math.pi * i / n
        r = (140 if i % 4 == 0 else 100) if i % 2 == 0 else 38
        spikes.append((150 + r * math.cos(a), 150 + r * math.sin(a)))
    s.add(f'<g {soft(s, 2.5)}><path d="{poly_d(spikes)}" fill="#ffffff" opacity="0.9"/></g>')
    s.add(f'<g {soft(s, 4)}><path d="{circle_d(150, 150, 46)}" fill="#ffffff"/></g>')
    return s


def dust():
    s = Svg(256, 256, stroke=0)
    puff(s, [(128, 140, 52), (82, 150, 38), (174, 152, 38), (108, 100, 36), (154, 104, 32)], 9,
         shade="#dadada")
    return s


def arrow():
    s = Svg(420, 72, stroke=6)
    # Fletching at the tail, then the shaft and the iron head.
    for sign in (-1, 1):
        vane = poly_d([(14, 36 + sign * 26), (62, 36 + sign * 26), (96, 36 + sign * 5), (40, 36 + sign * 5)])
        s.part(vane, "#f3ead8" if sign < 0 else FLAG[1],
               tones=[(rect_d(10, 36 + min(0, sign * 30), 30, 30), "#ffffff" if sign < 0 else FLAG[0])])
    s.part(rect_d(14, 29, 350, 14), WOOD[1], tones=[(rect_d(14, 29, 350, 5), WOOD[0]), (rect_d(14, 39, 350, 4), WOOD[2])])
    s.part(rect_d(6, 27, 14, 18), WOOD[2])
    head = poly_d([(346, 12), (416, 36), (346, 60), (360, 36)])
    s.part(head, STONE[1], tones=[(poly_d([(346, 12), (416, 36), (352, 36)]), STONE[0])])
    return s


# --- the city's ground ---

def grass_tile():
    size = 256
    s = Svg(size, size, stroke=0)
    rnd = random.Random(57)
    s.add(f'<rect width="{size}" height="{size}" fill="#8db25a"/>')

    def wrapped(make):
        """Repeats a layer of details on every side, so the tile joins itself
        seamlessly: defined once, placed nine times."""
        gid = s.uid("layer")
        s.defs.append(f'<g id="{gid}">{make(0, 0)}</g>')
        return "".join(f'<use href="#{gid}" x="{ox}" y="{oy}"/>'
                       for ox in (-size, 0, size) for oy in (-size, 0, size))

    # Broad, soft patches of lighter and darker grass.
    patches = []
    for i in range(28):
        x, y = rnd.uniform(0, size), rnd.uniform(0, size)
        rx, ry = rnd.uniform(14, 34), rnd.uniform(9, 22)
        col = "#9cbf66" if i % 2 == 0 else "#80a64f"
        patches.append((x, y, rx, ry, col))
    body = wrapped(lambda ox, oy: "".join(
        f'<path d="{ellipse_d(x + ox, y + oy, rx, ry)}" fill="{c}" opacity="0.35"/>' for x, y, rx, ry, c in patches))
    s.add(f'<g {soft(s, 8)}>{body}</g>')

    # Grass tufts: three short blades with a lit blade beside them.
    tufts = [(rnd.uniform(0, size), rnd.uniform(0, size), rnd.uniform(0.8, 1.2)) for _ in range(120)]

    def tuft(x, y, k):
        dark = "#6d9a42"
        light = "#afcf78"
        return (f'<polyline points="{f(x - 3 * k)},{f(y - 5 * k)} {f(x)},{f(y)} {f(x + 0.3 * k)},{f(y - 6.5 * k)} '
                f'{f(x)},{f(y)} {f(x + 3.2 * k)},{f(y - 4.8 * k)}" fill="none" stroke="{dark}" stroke-width="1.4" '
                f'stroke-linecap="round" stroke-linejoin="round"/>'
                f'<line x1="{f(x - 1.4 * k)}" y1="{f(y - 0.5)}" x2="{f(x - 3.6 * k)}" y2="{f(y - 4.2 * k)}" '
                f'stroke="{light}" stroke-width="1" stroke-linecap="round"/>')
    s.add(wrapped(lambda ox, oy: "".join(tuft(x + ox, y + oy, k) for x, y, k in tufts)))

    # A few pebbles and tiny flowers.
    pebbles = [(rnd.uniform(0, size), rnd.uniform(0, size)) for _ in range(9)]
    s.add(wrapped(lambda ox, oy: "".join(
        f'<path d="{ellipse_d(x + ox, y + oy, 1.8, 1.2)}" fill="#c9b98f"/>'
        f'<path d="{ellipse_d(x + ox - 0.4, y + oy - 0.4, 0.9, 0.5)}" fill="#e6dcc0"/>' for x, y in pebbles)))
    flowers = [(rnd.uniform(0, size), rnd.uniform(0, size), "#fff6e0" if i % 2 else "#ffe07a") for i in range(16)]
    s.add(wrapped(lambda ox, oy: "".join(
        f'<path d="{circle_d(x + ox, y + oy, 1.3)}" fill="{c}"/>' for x, y, c in flowers)))
    return s


# --- the application icon ---

def icon():
    s = Svg(256, 256, stroke=6)
    frame = round_rect_d(6, 6, 244, 244, 52)
    s.part(frame, "#f6ecd4", tones=[(rect_d(0, 0, 256, 90), "#fbf4e2")], width=8)
    inner = round_rect_d(20, 20, 216, 216, 40)
    cid = s.uid("c")
    s.defs.append(f'<clipPath id="{cid}"><path d="{inner}"/></clipPath>')
    hill = ("M0,186 Q64,150 128,160 Q196,170 256,150 V256 H0 Z")
    s.add(f'<g clip-path="url(#{cid})">'
          f'<rect width="256" height="256" fill="#f4dfa8"/>'
          f'<path d="{circle_d(188, 74, 30)}" fill="#ffe9a8"/>'
          f'<path d="{hill}" fill="#8db25a"/>'
          f'<path d="M0,200 Q80,176 150,188 Q210,198 256,180 V256 H0 Z" fill="#76a04a"/></g>')
    s.add(f'<path d="{inner}" fill="none" stroke="{OUT}" stroke-width="5"/>')
    # The castle of the city, enlarged, with pennants flying.
    castle = walls()
    s.defs.extend(castle.defs)
    s.add('<g transform="translate(32,28) scale(3.0)">' + "".join(castle.body) + "</g>")
    for (x, y) in ((32 + 14 * 3.0, 28 + 14.5 * 3.0), (32 + 42.4 * 3.0, 28 + 14.5 * 3.0)):
        s.line([(x, y), (x, y - 34)], OUT, 5)
        s.part(poly_d([(x + 2, y - 34), (x + 32, y - 27), (x + 2, y - 18)]), FLAG[1],
               tones=[(poly_d([(x + 2, y - 34), (x + 32, y - 27), (x + 2, y - 27)]), FLAG[0])], width=4)
    s.part(frame, "none", width=8)
    return s


EFFECTS = {
    "particle_circle": circle_05,
    "particle_smoke": smoke_05,
    "particle_dirt": dirt_02,
    "particle_star": star_05,
    "map_fire": fire,
    "map_smoke": smoke,
    "fx_flash": flash,
    "fx_dust": dust,
    "fx_arrow": arrow,
    "tile_grass": grass_tile,
    "icon": icon,
}
