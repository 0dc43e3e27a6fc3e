"""People: the three workers who walk the city's roads (facing right, drawn
1.4 times larger) and the replay's three troop figures (64 x 64, facing left,
drawn in light neutral tones because the game tints them by side)."""

import math

from svg import (CLOTH_BLUE, CLOTH_GREEN, CLOTH_RED, GOLD, HAIR, OUT, SKIN, STONE, WOOD, Svg,
                 circle_d, ellipse_d, f, poly_d, rect_d)

TROUSERS = ("#8a6a4a", "#6b4f34", "#4b3522")
BOOT = "#4a3322"


def limb(s, a, b, colour, width):
    s.stroked_line([a, b], colour, width, outline_extra=s.stroke * 2)


def worker(shirt, hat, carry):
    s = Svg(32, 32, stroke=1.4)
    # Legs mid-stride, the far one darker.
    limb(s, (15, 21), (12, 29.5), TROUSERS[2], 2.6)
    limb(s, (17, 21), (20, 29.5), TROUSERS[1], 2.6)
    s.part(ellipse_d(11.6, 30, 2.2, 1.2), BOOT, width=1.0)
    s.part(ellipse_d(20.8, 30, 2.2, 1.2), BOOT, width=1.0)
    if carry == "sack":
        # A full sack slung over the back.
        s.part("M5,19 Q3,12 8,9 L12,10 Q14,15 12,20 Z", "#d8bf8e",
               tones=[(rect_d(3, 8, 4, 13), "#f3e2bd"), (rect_d(10, 8, 5, 13), "#a88d5e")], width=1.2)
    # Tunic, lit from the left, with a belt.
    tunic = poly_d([(12.5, 11), (19.5, 11), (21.5, 22.5), (10.5, 22.5)])
    s.part(tunic, shirt[1], tones=[(rect_d(10, 11, 4, 12), shirt[0]), (rect_d(18.5, 11, 4, 12), shirt[2])])
    s.line([(11.3, 18.2), (20.7, 18.2)], TROUSERS[2], 1.2)
    # Head and face toward the right.
    s.part(circle_d(16.5, 7, 4.2), SKIN[1], tones=[(circle_d(15.3, 5.8, 2.6), SKIN[0]),
                                                   (circle_d(19.5, 9.5, 3), SKIN[2])])
    s.fill(circle_d(18.6, 6.6, 0.55), OUT)
    if hat == "hood":
        s.part("M12,8 Q11.5,2 16.5,2.2 Q20.5,2.4 20.2,5 L15,5.6 Q14.4,9 12.8,10 Z", shirt[2],
               tones=[(rect_d(11, 2, 3, 8), shirt[1])], width=1.2)
    elif hat == "cap":
        s.part("M12.2,6 Q12.5,2.2 16.6,2.3 Q20.6,2.4 20.8,5.2 L22.6,5.6 L12.2,6.2 Z", "#c9a35c",
               tones=[(rect_d(12, 2, 3, 4), "#e6c77e")], width=1.2)
    else:
        s.part("M12.4,6.5 Q12,2.4 16.5,2.6 Q20.6,2.8 20.4,5 Q17,4 14.5,6 Z", HAIR[1],
               tones=[(rect_d(12, 2, 3, 5), HAIR[0])], width=1.2)
    if carry == "log":
        # A log over the shoulder, cut end toward us.
        s.part(rect_d(2.5, 10.5, 20, 4.2), WOOD[1], tones=[(rect_d(2.5, 10.5, 20, 1.5), WOOD[0]),
                                                          (rect_d(2.5, 13.3, 20, 1.5), WOOD[2])], width=1.2)
        s.part(ellipse_d(22.5, 12.6, 1.6, 2.1), "#f0c68a", width=1.1)
        limb(s, (17, 13), (20.5, 14.5), SKIN[1], 1.8)
    elif carry == "pick":
        # A pickaxe on the shoulder.
        s.stroked_line([(9, 18), (21, 4)], WOOD[1], 1.5, outline_extra=1.8)
        s.stroked_line([(16.5, 2.2), (21, 4), (24.5, 8)], STONE[0], 1.4, outline_extra=1.8)
        limb(s, (17.5, 12.5), (15, 12.6), SKIN[1], 1.8)
    else:
        limb(s, (14, 12.5), (10.5, 12), SKIN[1], 1.8)
    # Near arm swinging.
    if carry != "pick":
        limb(s, (17, 12.5), (19.5, 18.5), shirt[1], 2.2)
    return s


def worker_logger():   # medievalUnit_03
    return worker(CLOTH_GREEN, "hood", "log")


def worker_carrier():  # medievalUnit_13
    return worker(CLOTH_RED, "hair", "sack")


def worker_miner():    # medievalUnit_19
    return worker(CLOTH_BLUE, "cap", "pick")


# Neutral tones for the replay's troops: the game multiplies them by the
# side's colour, so white becomes the full colour and greys its shades.
N_OUT = "#2a2520"
N_CLOTH = ("#ffffff", "#e2e2e2", "#b2b2b2")
N_METAL = ("#f4f6f8", "#c6cacf", "#8e939a")
N_WOOD = ("#f5eee4", "#d6cab9", "#a39682")
N_SKIN = ("#fdf3ea", "#ecdccd", "#c7b3a0")
N_DARK = ("#c2c2c2", "#a4a4a4", "#868686")
N_HORSE = ("#faf7f2", "#ded8ce", "#b3ab9f")


def troop_svg():
    return Svg(64, 64, stroke=1.8, outline=N_OUT)


def helmet_head(s, cx, cy, r, nasal=True):
    s.part(circle_d(cx, cy, r), N_SKIN[1], tones=[(circle_d(cx - r * 0.3, cy - r * 0.3, r * 0.6), N_SKIN[0]),
                                                  (circle_d(cx + r * 0.6, cy + r * 0.6, r * 0.7), N_SKIN[2])])
    s.fill(circle_d(cx - r * 0.5, cy + r * 0.1, 0.9), N_OUT)
    dome = (f"M{f(cx - r - 1)},{f(cy)} A{f(r + 1)},{f(r + 1)} 0 0 1 {f(cx + r + 1)},{f(cy)} Z")
    s.part(dome, N_METAL[1], tones=[(circle_d(cx - r * 0.4, cy - r * 0.6, r * 0.5), N_METAL[0]),
                                    (rect_d(cx + r * 0.3, cy - r - 2, r, r + 2), N_METAL[2])])
    if nasal:
        s.part(rect_d(cx - r * 0.55 - 0.9, cy - 0.5, 1.8, r * 0.55), N_METAL[1], width=1.2)


def legs(s, hip_front, foot_front, hip_back, foot_back):
    s.stroked_line([hip_back, foot_back], N_DARK[1], 4.6)
    s.stroked_line([hip_front, foot_front], N_DARK[0], 4.6)
    for (x, y) in (foot_back, foot_front):
        s.part(ellipse_d(x - 1.5, y + 0.5, 3.6, 1.8), N_DARK[2], width=1.4)


def tunic(s, pts_list, colours=N_CLOTH):
    d = poly_d(pts_list)
    xs = [p[0] for p in pts_list]
    ys = [p[1] for p in pts_list]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    s.part(d, colours[1], tones=[(rect_d(x0, y0, (x1 - x0) * 0.3, y1 - y0), colours[0]),
                                 (rect_d(x0 + (x1 - x0) * 0.72, y0, x1 - x0, y1 - y0), colours[2])])


def spearman():  # unit_01
    s = troop_svg()
    # The spear, held slanting forward, behind the body.
    s.stroked_line([(47, 57), (11, 9)], N_WOOD[1], 2.6)
    s.part(poly_d([(7, 3), (14.5, 9.5), (12.2, 12.2)]), N_METAL[0], width=1.6)
    legs(s, (30, 42), (25, 59), (36, 42), (41, 59))
    tunic(s, [(27, 22), (40, 22), (43, 45), (24, 45)])
    s.line([(24.6, 38), (42.4, 38)], N_DARK[1], 2.0)
    helmet_head(s, 33.5, 15, 6.5)
    # Hand on the shaft.
    s.part(circle_d(38.5, 41, 2.6), N_SKIN[1], width=1.4)
    # A round shield carried in front.
    s.part(circle_d(26, 32, 10.5), N_CLOTH[1], tones=[
        (circle_d(22.5, 28.5, 7), N_CLOTH[0]),
        (poly_d([(14, 36), (38, 28), (38, 44), (14, 44)]), N_CLOTH[2])])
    s.add(f'<circle cx="26" cy="32" r="8" fill="none" stroke="{N_METAL[2]}" stroke-width="1.2"/>')
    s.part(circle_d(26, 32, 3), N_METAL[0], tones=[(circle_d(27, 33, 2.4), N_METAL[1])], width=1.4)
    return s


def cavalry():  # unit_09
    s = troop_svg()
    # Far legs first, in shade.
    for pts_ in (((27, 44), (28.5, 52), (26.5, 59.5)), ((43, 44), (41.5, 52), (43.5, 59.5))):
        s.stroked_line(list(pts_), N_HORSE[2], 3.4)
    # Tail.
    s.part("M52,31 Q61,32 60,50 Q56,45 53,39 Z", N_DARK[1], width=1.6)
    # The horse, head toward the left.
    body = "M18,31 Q34,25 50,29 Q57,32 55,40 Q52,47 44,46 L24,46 Q16,45 15,38 Z"
    s.part(body, N_HORSE[1], tones=[("M15,38 Q16,30 34,27 L34,34 Q22,34 15,40 Z", N_HORSE[0]),
                                    ("M15,42 Q30,40 56,38 L56,48 L15,48 Z", N_HORSE[2])])
    neck = poly_d([(16, 38), (25, 31), (20, 15.5), (12, 17)])
    s.part(neck, N_HORSE[1], tones=[(poly_d([(12, 17), (20, 15.5), (18, 27), (14, 30)]), N_HORSE[0])])
    head = "M12.5,13 L20,15 L14.5,26 Q12.5,29.5 8.5,29 L5,27.5 Q3.6,25.5 5.5,23 Z"
    s.part(head, N_HORSE[1], tones=[("M12.5,13 L17,14 L9,25 L5.5,23 Z", N_HORSE[0])])
    s.part(poly_d([(13, 14), (14.8, 8.5), (17, 14.5)]), N_HORSE[1], width=1.4)
    s.fill(circle_d(12.5, 18.5, 1.1), N_OUT)
    s.fill(circle_d(6.3, 25.8, 0.7), N_OUT)
    s.stroked_line([(20, 15), (23.5, 24), (26, 30.5)], N_DARK[1], 2.4, outline_extra=1.6)
    # Near legs.
    for pts_ in (((21, 43), (18, 51.5), (19.5, 59.5)), ((48, 43), (50, 51.5), (47.5, 59.5))):
        s.stroked_line(list(pts_), N_HORSE[1], 3.6)
    for x, y in ((19, 60), (47, 60), (26, 60), (43.5, 60)):
        s.part(ellipse_d(x, y, 2.4, 1.3), N_DARK[2], width=1.2)
    # Saddle cloth.
    s.part("M30,28 L43,28 L44,40 Q37,42 29,40 Z", N_CLOTH[1],
           tones=[(rect_d(28, 27, 4, 15), N_CLOTH[0]), (rect_d(41, 27, 4, 15), N_CLOTH[2])])
    s.line([(29.5, 37.5), (43.8, 37.5)], N_DARK[0], 1.3)
    # The rider, his lance slanting up and forward with a pennon.
    s.stroked_line([(46, 31), (6, 3)], N_WOOD[1], 2.2)
    s.part(poly_d([(3, 1), (9, 3.4), (6.4, 6.2)]), N_METAL[0], width=1.3)
    s.part(poly_d([(9.5, 5.5), (17, 6.5), (13.5, 9), (15.5, 11.5), (9, 9.5)]), N_CLOTH[0], width=1.2)
    s.stroked_line([(36, 27), (31.5, 34), (33, 41)], N_DARK[0], 3.8)
    s.part(ellipse_d(32.5, 42, 2.4, 1.3), N_DARK[2], width=1.2)
    tunic(s, [(32, 13.5), (40.5, 13.5), (42, 29), (31, 29)], N_METAL)
    s.line([(31.5, 24.5), (41.6, 24.5)], N_DARK[1], 1.6)
    s.stroked_line([(36, 17), (30.5, 19)], N_METAL[1], 2.6)
    s.part(circle_d(30, 19.2, 2.2), N_SKIN[1], width=1.3)
    helmet_head(s, 36.5, 8.5, 5)
    return s


def archer():  # unit_17
    s = troop_svg()
    # A quiver on the back.
    s.part(poly_d([(41, 18), (47, 16), (50, 34), (44, 36)]), N_WOOD[2], tones=[(rect_d(40, 15, 4, 22), N_WOOD[1])])
    for x, y in ((42.5, 15.5), (45, 14.5), (47.5, 13.5)):
        s.part(poly_d([(x - 1.4, y + 2), (x, y - 3), (x + 1.4, y + 2)]), N_CLOTH[0], width=1.2)
    legs(s, (30, 42), (24, 59), (36, 42), (42, 59))
    tunic(s, [(27, 21), (40, 21), (44, 45), (24, 45)])
    s.line([(24.6, 37), (42.6, 37)], N_DARK[1], 2.0)
    # Hooded head.
    s.part(circle_d(33, 14.5, 6.2), N_SKIN[1], tones=[(circle_d(31, 12.5, 3.6), N_SKIN[0])])
    s.fill(circle_d(29.6, 14.5, 0.9), N_OUT)
    s.part("M27.5,13 Q27,5 34.5,5.5 Q41.5,6.5 40.5,16 L41,23 L35,21 Q36.5,13 31,10.5 Q29,11.5 27.5,13 Z",
           N_CLOTH[2], tones=[(rect_d(26, 4, 6, 10), N_CLOTH[1])])
    # The bow drawn, an arrow on the string, pointing ahead.
    s.stroked_line([(14, 10), (9, 20), (7.5, 31), (9, 42), (14, 52)], N_WOOD[1], 2.6)
    s.line([(14, 10), (33, 31), (14, 52)], N_OUT, 0.9)
    s.stroked_line([(33, 31), (6, 31)], N_WOOD[0], 1.4, outline_extra=1.6)
    s.part(poly_d([(1.5, 31), (7, 28.3), (7, 33.7)]), N_METAL[0], width=1.3)
    s.part(poly_d([(33, 31), (37, 28.5), (35.5, 31), (37, 33.5)]), N_CLOTH[0], width=1.1)
    # Arms: the front one holds the bow, the back one draws the string.
    s.stroked_line([(30, 24), (10, 31)], N_CLOTH[1], 3.4)
    s.stroked_line([(36, 24), (33, 31)], N_CLOTH[2], 3.4)
    s.part(circle_d(9.5, 31, 2.4), N_SKIN[1], width=1.3)
    s.part(circle_d(33, 31, 2.2), N_SKIN[1], width=1.3)
    return s


FIGURES = {
    "unit_worker_logger": worker_logger,
    "unit_worker_carrier": worker_carrier,
    "unit_worker_miner": worker_miner,
    "troop_spearman": spearman,
    "troop_cavalry": cavalry,
    "troop_archer": archer,
}
