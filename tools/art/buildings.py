"""The seven city buildings, 64 x 64 each, drawn 2.3 times larger in the city.

The game draws on them: the pennant pole of the town hall, the barracks and
the walls stands at about (42, 15) of the picture, the chimney smoke of the
town hall and the barracks rises from about (32, 2), and the level badge sits
at the lower left. The pictures carry no ground shadow: the game casts one.
"""

from kit import (barrel, battlements, block, box, chimney, cone_tower, crate, door,
                 flag_pole_socket, house, log_end, log_side, planks, rock, sack, stones_texture,
                 timber, window)
from svg import (DARK, FLAG, GOLD, OUT, PINE, PLANK, PLASTER, RED, ROCK, SHINGLE, SLATE, STONE,
                 THATCH, WOOD, Svg, blob_d, circle_d, ellipse_d, f, poly_d, rect_d)

S = 1.5  # outline width


def town_hall():
    s = Svg(64, 64, stroke=S)
    # The hall: plaster over a stone footing, a tall red roof with a gilded ridge.
    k = house(s, 7, 49, 57, 17, 8, 6, 22, PLASTER, RED, o=2.2, ridge=GOLD[1])
    s.part(rect_d(7, 53.5, 42, 3.5), STONE[1], tones=[(rect_d(7, 53.5, 8, 3.5), STONE[0])], width=1.1)
    for x in (7.8, 20, 38, 48.2):
        s.line([(x, 41), (x, 53.5)], WOOD[2], 1.4)
    s.line([(7, 41.2), (49, 41.2)], WOOD[2], 1.4)
    window(s, 10.5, 44, 4, 6.5)
    window(s, 15, 44, 4, 6.5)
    window(s, 40.5, 44, 4, 6.5)
    window(s, 44.2, 44, 3.4, 6.5)
    # Dormers on the roof.
    for x in (12, 41.5):
        s.part(rect_d(x, 29, 6, 5.5), PLASTER[1], tones=[(rect_d(x, 29, 1.8, 5.5), PLASTER[0])], width=1.1)
        s.part(rect_d(x + 1.6, 30.5, 2.8, 3.4), DARK, width=0.8)
        s.part(poly_d([(x - 1.2, 29.6), (x + 3, 24.8), (x + 7.2, 29.6)]), RED[1],
               tones=[(poly_d([(x - 1.2, 29.6), (x + 3, 24.8), (x + 3, 29.6)]), RED[0])], width=1.1)
    # A round window in the gable end.
    s.part(circle_d(53, 28, 2), DARK, width=1.1)
    # Chimney rising through the ridge; the game's smoke leaves its top.
    chimney(s, 28.5, 5.5, 6, 19)
    # Gilded finials at both ends of the ridge.
    flag_pole_socket(s, k["ridge_l"][0] + 0.5, k["ridge_l"][1])
    flag_pole_socket(s, 42.4, 15)
    # The entrance porch standing out in front of the hall.
    s.part(rect_d(20.5, 44, 17, 15.5), STONE[1],
           tones=[(rect_d(20.5, 44, 4, 15.5), STONE[0]), (rect_d(34, 44, 4, 15.5), STONE[2])])
    stones_texture(s, 20.5, 44, 17, 15.5, rows=4)
    door(s, 25, 47.5, 8, 12)
    # Porch gable: plaster face inside a red chevron, a golden sun boss.
    s.part(poly_d([(21.5, 45), (29, 32), (36.5, 45)]), PLASTER[1],
           tones=[(poly_d([(21.5, 45), (29, 32), (29, 45)]), PLASTER[0])], width=1.1)
    left = poly_d([(17.5, 46.5), (29, 26.5), (29, 31.5), (21.5, 45.5)])
    right = poly_d([(29, 26.5), (40.5, 46.5), (36.5, 45.5), (29, 31.5)])
    s.part(left, RED[0], tones=[(poly_d([(17.5, 46.5), (21.5, 45.5), (21, 47)]), RED[2])])
    s.part(right, RED[2], tones=[(poly_d([(29, 26.5), (40.5, 46.5), (39, 46.5), (29, 28.5)]), RED[1])])
    s.part(circle_d(29, 39.5, 2.6), GOLD[1], tones=[(circle_d(28.2, 38.7, 1.3), GOLD[0])], width=1.1)
    flag_pole_socket(s, 29, 26.5)
    # A corner turret marks the hall as the seat of the town.
    apex = cone_tower(s, 6, 58.5, 4.6, 22, STONE, RED, 12)
    stones_texture(s, 1.4, 36.5, 9.2, 22, rows=5)
    arrow_slit(s, 6, 41, 4)
    flag_pole_socket(s, *apex)
    return s


def arrow_slit(s, x, y, h=5.0):
    s.part(rect_d(x - 0.8, y, 1.6, h), DARK, width=0.9)


def shield(s, cx, cy, r, colour):
    """A round shield hung on a wall: coloured field, iron boss."""
    s.part(circle_d(cx, cy, r), colour[1], tones=[(circle_d(cx - r * 0.3, cy - r * 0.3, r * 0.6), colour[0]),
                                                  (poly_d([(cx - r, cy + r * 0.15), (cx + r, cy - r * 0.15),
                                                           (cx + r, cy + r), (cx - r, cy + r)]), colour[2], 0.6)],
           width=1.1)
    s.part(circle_d(cx, cy, r * 0.32), STONE[0], width=0.8)


def barracks():
    s = Svg(64, 64, stroke=S)
    # Two low stone wings with slate roofs, either side of a square keep.
    house(s, 3.5, 24, 57, 13, 6, 4, 13, STONE, SLATE, o=1.8)
    house(s, 40, 55, 57, 13, 6, 4, 13, STONE, SLATE, o=1.8)
    stones_texture(s, 3.5, 44, 20.5, 13, rows=3)
    stones_texture(s, 40, 44, 15, 13, rows=3, seed=2)
    shield(s, 9, 49.5, 3.2, FLAG)
    shield(s, 17, 49.5, 3.2, GOLD)
    arrow_slit(s, 45, 47)
    arrow_slit(s, 50.5, 47)
    # The keep, its smoking chimney on the roof.
    box(s, 23.5, 14, 18.5, 44, 5, 4, STONE)
    stones_texture(s, 23.5, 14, 18.5, 41.5, rows=8, seed=1)
    chimney(s, 29.5, 4.5, 5, 11.5)
    battlements(s, 23.5, 14, 18.5, 5, 4, STONE, 4, merlon_h=3)
    # A hanging banner with a sword, then the gate.
    banner = poly_d([(28, 19), (37.5, 19), (37.5, 33), (32.75, 30.5), (28, 33)])
    s.part(banner, FLAG[1], tones=[(rect_d(28, 19, 3, 16), FLAG[0]), (rect_d(35, 19, 3, 16), FLAG[2])])
    for a, b in (((29.8, 21.2), (35.7, 28.4)), ((35.7, 21.2), (29.8, 28.4))):
        s.line([a, b], OUT, 2.2)
        s.line([a, b], STONE[0], 1.1)
    for x, y in ((34.6, 27.2), (30.9, 27.2)):
        s.fill(circle_d(x, y, 1.1), GOLD[1])
    s.line([(27, 18.8), (38.5, 18.8)], WOOD[2], 1.4)
    door(s, 28.5, 45, 8.5, 13)
    arrow_slit(s, 32.75, 37, 4.5)
    # A rack of spears by the gate.
    for x in (44, 46.5, 49):
        s.line([(x, 58.5), (x - 1, 44)], WOOD[2], 1.8)
        s.line([(x, 58.5), (x - 1, 44)], WOOD[0], 0.8)
        s.part(poly_d([(x - 2, 44.5), (x - 1.2, 40.5), (x - 0.2, 44.5)]), STONE[0], width=0.8)
    s.part(rect_d(42.5, 52, 8.5, 1.8), WOOD[1], width=0.9)
    flag_pole_socket(s, 42.4, 14.6)
    return s


def walls():
    s = Svg(64, 64, stroke=S)
    # The curtain wall, seen from the field, with its walkway behind the merlons.
    box(s, 1.5, 33, 61, 24.5, 0, 5, STONE)
    stones_texture(s, 1.5, 33, 61, 24.5, rows=5)
    battlements(s, 1.5, 33, 61, 0, 5, STONE, 11, merlon_h=3.2)
    # Two round towers with red caps; the game's pennant crowns the right one.
    for cx in (14, 42.4):
        cone_tower(s, cx, 57.5, 7.5, 30, STONE, RED, 13.5)
        stones_texture(s, cx - 7.5, 28, 15, 29, rows=6, seed=int(cx))
        arrow_slit(s, cx, 34)
        arrow_slit(s, cx, 45)
    # Gatehouse between them: an arch with a raised portcullis and oak doors.
    gate = "M23.5,58 V47 A5,5 0 0 1 33.5,47 V58 Z"
    s.part(gate, DARK)
    for x in (25.5, 28.5, 31.5):
        s.line([(x, 43), (x, 47.5)], "#5b5550", 0.9)
    s.line([(23.8, 47.2), (33.2, 47.2)], "#5b5550", 0.9)
    door(s, 24.2, 48.5, 4.2, 9.5, arch=False)
    door(s, 28.6, 48.5, 4.2, 9.5, arch=False)
    s.part("M22,58 V47 A6.5,6.5 0 0 1 35,47 V58 H33.5 V47 A5,5 0 0 0 23.5,47 V58 Z", STONE[0], width=1.1)
    flag_pole_socket(s, 14, 14.5)
    flag_pole_socket(s, 42.4, 14.5)
    return s


def lumber_mill():
    s = Svg(64, 64, stroke=S)
    # The saw shed: plank walls under a wooden shingle roof.
    house(s, 21, 50, 57, 17, 8, 6, 13, PLANK, SHINGLE, o=2)
    planks(s, 21, 40, 29, 17, vertical=True, n=8)
    door(s, 36.5, 45.5, 8, 11.5, wood=WOOD, arch=False)
    window(s, 25, 44, 5, 5, arch=False)
    # A big circular saw blade at the gable end.
    teeth = []
    import math
    cx, cy, r = 54, 39, 6.2
    for i in range(24):
        a = 2 * math.pi * i / 24
        rr = r if i % 2 == 0 else r - 1.4
        teeth.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    s.part(poly_d(teeth), STONE[0], tones=[(circle_d(cx + 2, cy + 2, r), STONE[1])], width=1.1)
    s.part(circle_d(cx, cy, 1.5), WOOD[2], width=0.8)
    # Log pile: three trunks stacked, cut ends toward us.
    for x0, cy0 in ((3, 53.5), (3, 46.5)):
        log_side(s, x0 + 3.5, 24, cy0, 3.4)
    log_side(s, 9.5, 26, 40, 3.4)
    for x0, cy0 in ((10, 53.5), (10, 46.5)):
        log_side(s, x0 + 3, 25, cy0, 3.4)
    # A chopping stump with an axe, and sawdust.
    s.fill(ellipse_d(56, 58, 6, 1.6), "#e8c48a", 0.9)
    s.part("M51.5,58 V54 H59.5 V58 Z", WOOD[1], tones=[(rect_d(51.5, 54, 2.5, 4), WOOD[0])], width=1.1)
    s.part(ellipse_d(55.5, 54, 4, 1.4), "#f0c68a", width=1.1)
    s.line([(56, 54), (60, 47)], WOOD[2], 2.6)
    s.line([(56, 54), (60, 47)], WOOD[0], 1.2)
    s.part(poly_d([(58.3, 46.2), (62, 47.8), (61.3, 50.8), (59.6, 49.2)]), STONE[0], width=1.0)
    return s


def quarry():
    s = Svg(64, 64, stroke=S)
    # The rock face, cut in steps; each terrace is lit from above.
    face = poly_d([(3, 46), (4, 30), (9, 22), (16, 19), (22, 12), (31, 9), (41, 11), (49, 17),
                   (56, 22), (61, 32), (61, 46)])
    s.part(face, ROCK[1], tones=[
        (poly_d([(3, 46), (4, 30), (9, 22), (16, 19), (22, 12), (31, 9), (28, 20), (20, 30), (12, 46)]), ROCK[0]),
        (poly_d([(41, 11), (49, 17), (56, 22), (61, 32), (61, 46), (50, 46), (48, 28)]), ROCK[2]),
    ])
    # Where blocks were cut out: a flat, lit ledge over a square, shaded notch.
    for (x0, x1, y) in ((15, 30, 27), (31, 45, 34)):
        s.part(poly_d([(x0, y), (x0 + 2.5, y - 2), (x1 + 2.5, y - 2), (x1, y)]), ROCK[0], width=1.0)
        s.part(poly_d([(x1, y), (x1 + 2.5, y - 2), (x1 + 2.5, y + 5), (x1, y + 7)]), ROCK[2], width=1.0)
        s.part(rect_d(x0, y, x1 - x0, 7), ROCK[2], tones=[(rect_d(x0, y, x1 - x0, 2), OUT, 0.25)], width=1.0)
    for (a, b) in (((36, 14), (33, 22)), ((14, 24), (11, 31)), ((50, 24), (53, 31)), ((8, 38), (13, 42))):
        s.line([a, b], ROCK[2], 0.8)
    # Ground of grit in front.
    s.fill(ellipse_d(32, 56, 30, 5.5), "#cdbf9d", 0.85)
    # Cut blocks ready to haul.
    block(s, 6, 49, 10, 7, 3, 2.5)
    block(s, 17, 49, 10, 7, 3, 2.5)
    block(s, 11, 42, 10, 7, 3, 2.5)
    # A timber crane lifting a block.
    s.stroked_line([(45, 58), (49.5, 24)], WOOD[1], 2.0)
    s.stroked_line([(56, 58), (49.5, 24)], WOOD[1], 2.0)
    s.stroked_line([(49.5, 25), (38, 21)], WOOD[0], 1.8)
    s.line([(38.5, 21.5), (38.5, 33)], OUT, 0.9)
    block(s, 34.5, 33, 8, 5.5, 2.5, 2, width=1.1)
    s.part(circle_d(49.5, 47, 2.6), WOOD[2], width=1.0)
    s.line([(46, 50), (53, 50)], WOOD[1], 1.6)
    # A pickaxe leaning on the blocks.
    s.line([(30, 57.5), (34, 47)], WOOD[2], 2.4)
    s.line([(30, 57.5), (34, 47)], WOOD[0], 1.0)
    s.stroked_line([(31, 46.5), (34, 47), (37.5, 49.5)], STONE[0], 1.2, outline_extra=1.6)
    return s


def warehouse():
    s = Svg(64, 64, stroke=S)
    # A great barn: timber walls, a deep thatched roof.
    house(s, 5, 44, 57, 19, 11, 8, 15, WOOD, THATCH, o=2.4, shingles=True)
    planks(s, 5, 38, 39, 19, vertical=True, n=11)
    # Double doors with braces.
    s.part(rect_d(17.5, 43, 14, 14), PLANK[1], tones=[(rect_d(17.5, 43, 3, 14), PLANK[0])])
    s.line([(24.5, 43), (24.5, 57)], OUT, 1.0)
    for x0 in (17.5, 24.5):
        s.line([(x0 + 0.8, 56), (x0 + 6.2, 44)], WOOD[0], 1.2)
        s.line([(x0 + 0.5, 43.8), (x0 + 6.5, 43.8)], WOOD[2], 1.2)
    s.part(rect_d(17.5, 43, 14, 14), "none")
    window(s, 8.5, 43, 5, 5, arch=False)
    window(s, 36, 43, 5, 5, arch=False)
    # Loft hatch in the gable end.
    s.part(rect_d(47.5, 27, 4, 5), DARK, width=1.0)
    # Goods stacked outside.
    crate(s, 45.5, 50, 7.5, 2.5, 2)
    crate(s, 47, 43.5, 6.5, 2.2, 1.8)
    barrel(s, 58.5, 58.5, 6, 8)
    sack(s, 4, 59, 5.5, 6.5)
    sack(s, 9, 59.5, 5.5, 6)
    return s


PALE = ("#fbf8f0", "#e4ddcf", "#b9b0a0")   # the gold mine's rock, left light for its golden tint
PALE_WOOD = ("#efd9b8", "#cfae84", "#9d7d56")


def gold_mine():
    s = Svg(64, 64, stroke=S)
    # A pale hill with a timbered adit; the game tints the whole picture gold.
    hill = poly_d([(2, 57), (4, 44), (9, 34), (15, 27), (22, 19), (30, 15), (38, 16), (45, 21),
                   (52, 29), (58, 38), (62, 48), (62, 57)])
    s.part(hill, PALE[1], tones=[
        (poly_d([(2, 57), (4, 44), (9, 34), (15, 27), (22, 19), (30, 15), (28, 25), (18, 36), (12, 57)]), PALE[0]),
        (poly_d([(45, 21), (52, 29), (58, 38), (62, 48), (62, 57), (50, 57), (47, 36)]), PALE[2]),
    ])
    # Rocks and bright veins in the hill.
    for (cx, cy, r) in ((12, 44, 3.2), (52, 42, 3.6), (38, 24, 2.6)):
        s.part(ellipse_d(cx, cy, r, r * 0.7), PALE[0], tones=[(ellipse_d(cx + r * 0.5, cy + r * 0.4, r, r * 0.6), PALE[2])],
               width=1.0)
    for (cx, cy) in ((19, 30), (44, 33), (26, 22), (55, 50)):
        s.part(poly_d([(cx, cy - 2), (cx + 1.6, cy), (cx, cy + 2), (cx - 1.6, cy)]), "#ffffff", width=0.9)
    # The adit: a dark mouth framed by two posts and a lintel.
    s.part("M23,57 V39 A9,8 0 0 1 41,39 V57 Z", "#2e1c10")
    s.stroked_line([(24, 57.5), (24, 36)], PALE_WOOD[1], 2.4)
    s.stroked_line([(40, 57.5), (40, 36)], PALE_WOOD[1], 2.4)
    s.stroked_line([(21.5, 35.5), (42.5, 35.5)], PALE_WOOD[0], 2.6)
    # Rails running out of the mine.
    s.line([(28.5, 46), (23, 60)], "#8e877c", 1.2)
    s.line([(35.5, 46), (41, 60)], "#8e877c", 1.2)
    for y, hw in ((49, 4.8), (53, 6.4), (57, 8.0)):
        s.line([(32 - hw, y), (32 + hw, y)], PALE_WOOD[2], 1.1)
    # A cart heaped with ore.
    for (cx, cy, r) in ((47, 46.5, 2.4), (50.5, 45, 2.8), (54.5, 46.5, 2.3), (51, 47.5, 2.2)):
        s.part(circle_d(cx, cy, r), "#ffffff", tones=[(circle_d(cx + r * 0.5, cy + r * 0.5, r), PALE[1])],
               width=1.0)
    s.part(poly_d([(44, 47.5), (58, 47.5), (56.5, 55), (45.5, 55)]), PALE[1],
           tones=[(rect_d(44, 47.5, 4, 8), PALE[0]), (rect_d(54, 47.5, 5, 8), PALE[2])])
    s.line([(44.6, 50.5), (57.4, 50.5)], PALE[2], 0.8)
    for cx in (47.5, 54.5):
        s.part(circle_d(cx, 56, 1.9), "#6f685e", tones=[(circle_d(cx - 0.5, cy - 0.5, 0.8), "#a39c8e")], width=1.0)
    # A lantern on a post beside the mouth.
    s.stroked_line([(16, 58), (16, 41)], PALE_WOOD[1], 1.4)
    s.line([(16, 41.5), (19, 41.5)], OUT, 1.0)
    s.part(rect_d(17.6, 42.5, 3, 4), "#fff6d8", width=1.0)
    return s


BUILDINGS = {
    "structure_town_hall": town_hall,
    "structure_lumber_mill": lumber_mill,
    "structure_quarry": quarry,
    "structure_warehouse": warehouse,
    "structure_gold_mine": gold_mine,
    "structure_barracks": barracks,
    "structure_walls": walls,
}
