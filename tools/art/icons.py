"""The interface's icons: the three resources, troops, the five tabs, the
lock, the timer and the call for help. One style for all of them: a 48-unit
square, light from the top left, the city's warm outline drawn a little
heavier than on the buildings so the icons hold up at 40 pixels, and each
surface in its base, lit and shaded tone. Rendered at 128 pixels."""

import math

from kit import log_end
from svg import (CLOTH_BLUE, CLOTH_GREEN, DARK, GOLD, OUT, PLANK, RED, STONE, WOOD, Svg,
                 circle_d, ellipse_d, f, poly_d, rect_d, round_rect_d)

W = 48
PX = 128
STROKE = 2.2
PARCHMENT = ("#fbf1d8", "#ecd6a6", "#c7a672")
BLUE = CLOTH_BLUE
GREEN = CLOTH_GREEN
IRON = ("#e4e8ee", "#aab3c0", "#6d7685")
HORN = ("#fbe7bf", "#e2bd7f", "#ad8548")


def icon():
    return Svg(W, W, stroke=STROKE, px=PX)


def coin(s, cx, cy, r, ry):
    """A gold coin lying flat: its rim below, its face seen from above."""
    s.part(ellipse_d(cx, cy + 2.2, r, ry), GOLD[2])
    s.part(ellipse_d(cx, cy, r, ry), GOLD[1],
           tones=[(ellipse_d(cx - r * 0.25, cy - ry * 0.3, r * 0.55, ry * 0.5), GOLD[0])])


def wood():
    s = icon()
    # Three logs stacked end on, the cut ends facing the viewer.
    for cx, cy in ((15, 32), (33, 32), (24, 16.5)):
        log_end(s, cx, cy, 10.5)
        s.add(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="10.5" fill="none" stroke="{OUT}" '
              f'stroke-width="{f(STROKE)}"/>')
    return s


def stone():
    s = icon()
    # Three cut blocks: two below, one on top, lit faces up.
    def blk(x, y, w, h):
        s.part(poly_d([(x, y), (x + 4, y - 4), (x + w + 4, y - 4), (x + w, y)]), STONE[0])
        s.part(poly_d([(x + w, y), (x + w + 4, y - 4), (x + w + 4, y + h - 4), (x + w, y + h)]), STONE[2])
        s.part(rect_d(x, y, w, h), STONE[1], tones=[(rect_d(x, y, w * 0.28, h), STONE[0], 0.7)])
    blk(4, 30, 19, 13)
    blk(23, 30, 19, 13)
    blk(13, 17, 20, 13)
    return s


def gold():
    s = icon()
    for cx, cy in ((16, 36), (32, 36), (24, 29), (18, 22), (30, 15)):
        coin(s, cx, cy, 11, 5.5)
    s.line([(26.5, 13.5), (33.5, 16.5)], GOLD[2], 1.4)
    return s


def sword(s, angle):
    """A sword along a line through the centre, tilted by `angle` degrees."""
    a = math.radians(angle)
    ux, uy = math.sin(a), -math.cos(a)      # along the blade, toward the tip
    vx, vy = -uy, ux                        # across it
    c = (24, 24)

    def p(t, w):
        return (c[0] + ux * t + vx * w, c[1] + uy * t + vy * w)

    s.part(poly_d([p(-8, -2.6), p(15, -2.6), p(20, 0), p(15, 2.6), p(-8, 2.6)]), IRON[1],
           tones=[(poly_d([p(-8, -2.6), p(20, 0), p(-8, 0)]), IRON[0])])
    s.part(poly_d([p(-8, -8), p(-6, -8), p(-6, 8), p(-8, 8)]), GOLD[1])
    s.part(poly_d([p(-18, -2.2), p(-8, -2.2), p(-8, 2.2), p(-18, 2.2)]), WOOD[2])
    s.part(circle_d(*p(-20, 0), 3), GOLD[1])


def troops():
    s = icon()
    sword(s, -45)
    sword(s, 45)
    return s


def city():
    s = icon()
    # A keep between two towers, a gate and a red roof on each tower.
    s.part(rect_d(12, 18, 24, 26), STONE[1], tones=[(rect_d(12, 18, 6, 26), STONE[0])])
    for x in (4, 32):
        s.part(rect_d(x, 16, 12, 28), STONE[1], tones=[(rect_d(x, 16, 3.5, 28), STONE[0]),
                                                        (rect_d(x + 9, 16, 3, 28), STONE[2])])
        s.part(poly_d([(x - 2, 17), (x + 6, 4), (x + 14, 17)]), RED[1],
               tones=[(poly_d([(x - 2, 17), (x + 6, 4), (x + 6, 17)]), RED[0])])
        s.part(rect_d(x + 4, 23, 4, 6), DARK, width=1.4)
    for i in range(3):
        s.part(rect_d(14 + i * 8, 13, 4, 6), STONE[1], width=1.6)
    s.part(f"M19,44 V35 A5,5 0 0 1 29,35 V44 Z", PLANK[1],
           tones=[(rect_d(19, 30, 3, 14), PLANK[0])])
    return s


def map_():
    s = icon()
    # An unrolled parchment with a dotted route to a red cross.
    s.part(poly_d([(5, 9), (17, 5), (31, 9), (43, 5), (43, 39), (31, 43), (17, 39), (5, 43)]),
           PARCHMENT[1], tones=[(poly_d([(17, 5), (31, 9), (31, 43), (17, 39)]), PARCHMENT[0]),
                                (poly_d([(31, 9), (43, 5), (43, 39), (31, 43)]), PARCHMENT[2])])
    s.line([(17, 5), (17, 39)], PARCHMENT[2], 1.2)
    s.line([(31, 9), (31, 43)], PARCHMENT[2], 1.2)
    s.fill(ellipse_d(13, 31, 5, 3.5), GREEN[1])
    s.fill(ellipse_d(37, 17, 3.5, 5), BLUE[1], 0.8)
    for x, y in ((11, 15), (16, 19), (21, 22), (26, 26), (30, 30)):
        s.fill(circle_d(x, y, 1.3), WOOD[2])
    s.line([(31, 31), (38, 38)], RED[1], 3)
    s.line([(38, 31), (31, 38)], RED[1], 3)
    return s


def alliance():
    s = icon()
    # A heater shield, blue with a gold chevron.
    shield = "M8,7 H40 V22 C40,33 32,40 24,44 C16,40 8,33 8,22 Z"
    s.part(shield, BLUE[1], tones=[("M8,7 H24 V44 C16,40 8,33 8,22 Z", BLUE[0]),
                                   ("M24,7 H40 V22 C40,33 32,40 24,44 Z", BLUE[2], 0.5),
                                   (poly_d([(8, 30), (24, 17), (40, 30), (40, 37), (24, 24), (8, 37)]),
                                    GOLD[1])])
    s.add(f'<path d="{shield}" fill="none" stroke="{OUT}" stroke-width="{f(STROKE)}" '
          f'stroke-linejoin="round"/>')
    return s


def events():
    s = icon()
    # A trophy cup on a foot.
    s.part("M13,6 H35 V16 C35,25 30,29 24,29 C18,29 13,25 13,16 Z", GOLD[1],
           tones=[(rect_d(13, 6, 7, 24), GOLD[0]), (rect_d(30, 6, 6, 24), GOLD[2])])
    for side in (-1, 1):
        x = 24 + side * 11
        s.line([(x, 10), (x + side * 6, 10), (x + side * 6, 17), (x + side * 1, 22)], OUT, 4.4)
        s.line([(x, 10), (x + side * 6, 10), (x + side * 6, 17), (x + side * 1, 22)], GOLD[1], 2)
    s.part(rect_d(21, 29, 6, 7), GOLD[2])
    s.part(round_rect_d(14, 36, 20, 7, 2), WOOD[1], tones=[(rect_d(14, 36, 20, 2.5), WOOD[0])])
    s.fill(poly_d([(24, 11), (25.5, 15), (29.5, 15), (26.3, 17.4), (27.5, 21.5), (24, 19),
                   (20.5, 21.5), (21.7, 17.4), (18.5, 15), (22.5, 15)]), GOLD[0])
    return s


def shop():
    s = icon()
    # A treasure chest, its lid arched, an iron lock at the front.
    s.part("M6,22 V16 C6,9 12,7 24,7 C36,7 42,9 42,16 V22 Z", WOOD[1],
           tones=[("M6,22 V16 C6,9 12,7 24,7 V22 Z", WOOD[0], 0.6)])
    s.part(rect_d(6, 22, 36, 20), WOOD[1], tones=[(rect_d(6, 22, 8, 20), WOOD[0]),
                                                  (rect_d(34, 22, 8, 20), WOOD[2])])
    for x in (12, 34):
        s.part(rect_d(x, 8.5, 3, 33.5), GOLD[1], width=1.4)
    s.part(round_rect_d(20, 19, 8, 10, 1.5), GOLD[1], width=1.6)
    s.fill(circle_d(24, 23, 1.4), OUT)
    return s


def lock():
    s = icon()
    # A padlock: an iron shackle over a gold body with a keyhole.
    s.line([(14, 24), (14, 15), (15, 10), (19, 6), (24, 5), (29, 6), (33, 10), (34, 15), (34, 24)],
           OUT, 8.4)
    s.line([(14, 24), (14, 15), (15, 10), (19, 6), (24, 5), (29, 6), (33, 10), (34, 15), (34, 24)],
           IRON[1], 4.4)
    s.part(round_rect_d(8, 21, 32, 23, 4), GOLD[1],
           tones=[(rect_d(8, 21, 8, 23), GOLD[0]), (rect_d(33, 21, 8, 23), GOLD[2])])
    s.fill("M24,27 A3.4,3.4 0 0 1 26,33.2 L27,39 H21 L22,33.2 A3.4,3.4 0 0 1 24,27 Z", DARK)
    return s


def timer():
    s = icon()
    # An hourglass: sand running from the top bulb to the bottom.
    glass = "M13,8 H35 C35,17 28,20 26,24 C28,28 35,31 35,40 H13 C13,31 20,28 22,24 C20,20 13,17 13,8 Z"
    s.part(glass, "#e9f3f7", tones=[("M13,8 H20 V40 H13 Z", "#ffffff", 0.8)])
    s.fill("M17,14 H31 C30,18 26,20 24,23 C22,20 18,18 17,14 Z", GOLD[1])
    s.fill("M16,39 C17,33 21,31 24,30 C27,31 31,33 32,39 Z", GOLD[1])
    s.line([(24, 24), (24, 31)], GOLD[2], 1.2)
    s.add(f'<path d="{glass}" fill="none" stroke="{OUT}" stroke-width="{f(STROKE)}" '
          f'stroke-linejoin="round"/>')
    for y in (5, 40):
        s.part(round_rect_d(9, y, 30, 4.5, 1.5), WOOD[1], tones=[(rect_d(9, y, 30, 1.5), WOOD[0])])
    return s


def help_():
    s = icon()
    # A signal horn with a gold band, sounding to call the allies.
    body = "M6,17 C14,19 24,24 34,14 L40,10 L42,30 L35,27 C26,24 15,30 8,27 Z"
    s.part(body, HORN[1], tones=[("M6,17 C14,19 24,24 34,14 L40,10 L40,16 C30,22 18,24 7,21 Z",
                                  HORN[0]), ("M8,27 C15,30 26,24 35,27 L42,30 L41,25 C30,21 18,27 8,24 Z",
                                             HORN[2])])
    s.part(ellipse_d(40.5, 20, 3.2, 10.5), DARK)
    s.part(poly_d([(28, 17.5), (32, 15.5), (35, 26.5), (31, 26.2)]), GOLD[1], width=1.6)
    s.part(poly_d([(3, 18), (7, 17), (8.5, 27), (4.5, 27.5)]), GOLD[1], width=1.6)
    # Its carrying strap, hanging below.
    strap = "M11,27 Q21,43 33,27"
    s.add(f'<path d="{strap}" fill="none" stroke="{OUT}" stroke-width="4.4" stroke-linecap="round"/>')
    s.add(f'<path d="{strap}" fill="none" stroke="{WOOD[1]}" stroke-width="2" stroke-linecap="round"/>')
    return s


ICONS = {
    "icon_wood": wood,
    "icon_stone": stone,
    "icon_gold": gold,
    "icon_troops": troops,
    "icon_city": city,
    "icon_map": map_,
    "icon_alliance": alliance,
    "icon_events": events,
    "icon_shop": shop,
    "icon_lock": lock,
    "icon_timer": timer,
    "icon_help": help_,
}
