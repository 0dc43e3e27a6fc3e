"""Decoration of the city: trees, bushes and rocks, drawn 1.5 to 2.2 times
larger in the city. No ground shadow: the game casts one."""

from kit import rock
from svg import (FLAG, GOLD, LEAF, OUT, PINE, ROCK, WOOD, Svg, blob_d, circle_d, ellipse_d, f,
                 poly_d, rect_d)

S = 1.6


def trunk(s, cx, yb, w, h):
    d = (f"M{f(cx - w / 2 - 1.5)},{f(yb)} Q{f(cx - w / 2)},{f(yb - 1.5)} {f(cx - w / 2)},{f(yb - 4)} "
         f"L{f(cx - w / 2 + 0.4)},{f(yb - h)} L{f(cx + w / 2 - 0.4)},{f(yb - h)} L{f(cx + w / 2)},{f(yb - 4)} "
         f"Q{f(cx + w / 2)},{f(yb - 1.5)} {f(cx + w / 2 + 1.5)},{f(yb)} Z")
    s.part(d, WOOD[1], tones=[(rect_d(cx - w, yb - h, w * 0.75, h), WOOD[0]),
                              (rect_d(cx + w * 0.2, yb - h, w, h), WOOD[2])])


def crown(s, cx, cy, r, bumps, colours, phase=0.3, squash=0.92):
    """A leafy crown: lit lobes at the top left, shade at the bottom right."""
    d = blob_d(cx, cy, r, bumps, wobble=0.2, phase=phase, squash=squash)
    s.part(d, colours[1], tones=[
        (blob_d(cx + r * 0.35, cy + r * 0.42, r * 0.85, bumps, wobble=0.2, phase=phase + 0.4), colours[2]),
        (blob_d(cx - r * 0.3, cy - r * 0.38, r * 0.55, bumps - 1, wobble=0.25, phase=phase + 0.2), colours[0]),
    ])
    # A few leaf clusters catching the light.
    for dx, dy, rr in ((-0.15, 0.1, 0.16), (0.3, -0.25, 0.13), (-0.5, -0.05, 0.11)):
        s.fill(circle_d(cx + r * dx, cy + r * dy, r * rr), colours[0], 0.9)


def round_tree():  # medievalEnvironment_01
    s = Svg(44, 48, stroke=S)
    trunk(s, 22, 46, 6, 16)
    crown(s, 22, 20, 17, 6, LEAF)
    return s


def pine_tree():  # medievalEnvironment_02
    s = Svg(36, 48, stroke=S)
    trunk(s, 18, 46.5, 5, 9)
    for (top, yb, hw) in ((16, 40.5, 15.5), (9.5, 30.5, 12), (2, 21, 8.5)):
        pts = []
        teeth = 4
        for i in range(teeth + 1):
            x = 18 - hw + 2 * hw * i / teeth
            pts.append((x, yb - (1.6 if i % 2 else 0)))
        pts = [(18, top)] + [pts[0]] + pts[1:]
        d = poly_d(pts)
        s.part(d, PINE[1], tones=[
            (poly_d([(18, top), (18 - hw - 1, yb + 1), (18 - hw * 0.25, yb + 1)]), PINE[0]),
            (poly_d([(18, top), (18 + hw * 0.35, yb + 1), (18 + hw + 1, yb + 1)]), PINE[2]),
        ])
    return s


def bush():  # medievalEnvironment_03
    s = Svg(36, 28, stroke=S)
    crown(s, 12, 17, 9.5, 4, LEAF, phase=0.8, squash=0.85)
    crown(s, 23, 16, 10.5, 5, LEAF, phase=0.1, squash=0.85)
    for (x, y) in ((10, 13), (16, 20), (25, 12), (28, 19), (20, 16)):
        s.part(circle_d(x, y, 1.4), FLAG[1], tones=[(circle_d(x - 0.5, y - 0.5, 0.6), FLAG[0])], width=0.9)
    return s


def oak_tree():  # medievalEnvironment_04
    s = Svg(48, 48, stroke=S)
    trunk(s, 24, 46, 7, 17)
    oak = ("#b9d662", "#74a23a", "#486f25")
    crown(s, 14, 22, 11.5, 5, oak, phase=0.9)
    crown(s, 33, 21, 12.5, 5, oak, phase=0.2)
    crown(s, 24, 14, 13, 5, oak, phase=0.5)
    return s


def rocks_small():  # medievalEnvironment_08
    s = Svg(32, 22, stroke=S)
    rock(s, 11, 12, 8.5, seed=1)
    rock(s, 22.5, 15, 6.5, seed=2)
    rock(s, 6.5, 17, 4, seed=3)
    s.fill(ellipse_d(11, 7, 3, 1.2), "#8fb25a", 0.9)
    return s


def boulder():  # medievalEnvironment_10
    s = Svg(36, 28, stroke=S)
    rock(s, 17, 15, 14, seed=4, squash=0.72)
    rock(s, 29, 21, 5, seed=5)
    # Moss on the top.
    s.part(blob_d(13, 6.6, 5, 3, wobble=0.3, squash=0.45), LEAF[1], tones=[(ellipse_d(11.5, 5.8, 3, 1.2), LEAF[0])],
           width=1.1)
    s.line([(16, 13), (20, 19)], ROCK[2], 1.0)
    return s


def flower_bush():  # medievalEnvironment_11
    s = Svg(32, 24, stroke=S)
    crown(s, 16, 14, 11, 5, LEAF, phase=0.4, squash=0.78)
    for (x, y, c) in ((9, 11, GOLD), (14, 8, ("#ffffff", "#f4efe4", "#c9c0ae")), (21, 10, GOLD),
                      (24, 15, ("#ffffff", "#f4efe4", "#c9c0ae")), (12, 16, GOLD), (18, 14, FLAG)):
        for k in range(5):
            import math
            a = 2 * math.pi * k / 5
            s.fill(circle_d(x + 1.2 * math.cos(a), y + 1.2 * math.sin(a), 0.95), c[1])
        s.add(f'<circle cx="{x}" cy="{y}" r="2.3" fill="none" stroke="{OUT}" stroke-width="0.6" opacity="0.5"/>')
        s.fill(circle_d(x, y, 0.7), GOLD[2] if c is not GOLD else FLAG[2])
    return s


ENVIRONMENT = {
    "environment_round_tree": round_tree,
    "environment_pine_tree": pine_tree,
    "environment_bush": bush,
    "environment_oak_tree": oak_tree,
    "environment_rocks": rocks_small,
    "environment_boulder": boulder,
    "environment_flower_bush": flower_bush,
}
