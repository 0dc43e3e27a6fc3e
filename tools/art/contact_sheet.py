#!/usr/bin/env python3
"""Composes every picture the game ships onto one contact sheet (an SVG that
embeds the PNG files), so they can be judged side by side: each at its own
size over grass and over parchment, the buildings at the city's scale, a
corner of the city laid out as the city screen lays it out, the replay's
figures tinted as in a battle, and a barbarian camp of the world map.

Usage: contact_sheet.py REPO_ROOT OUT.svg   (render OUT.svg with rsvg-convert)
"""

import base64
import math
import os
import struct
import sys

GRASS = "#8db25a"
PARCHMENT = "#f6ecd4"
DARK = "#2b2521"

RTS = "assets/quillon/quillon_medieval-rts/PNG/Default size"
PARTICLES = "assets/quillon/quillon_particle-pack/PNG (Transparent)"

STRUCT = {t: f"{RTS}/Structure/medievalStructure_{n}.png" for t, n in (
    ("townHall", "02"), ("lumberMill", "03"), ("quarry", "08"), ("warehouse", "19"),
    ("goldMine", "05"), ("barracks", "01"), ("walls", "06"))}
ENV = {n: f"{RTS}/Environment/medievalEnvironment_{n}.png" for n in ("01", "02", "03", "04", "08", "10", "11")}
TILE = f"{RTS}/Tile/medievalTile_57.png"
UNITS = [f"{RTS}/Unit/medievalUnit_{n}.png" for n in ("03", "13", "19")]
PART = {n: f"{PARTICLES}/{n}.png" for n in ("circle_05", "smoke_05", "dirt_02", "star_05")}
MAP = {n: f"modules/map/art/{n}.png" for n in ("fire", "smoke")}
TROOPS = {n: f"modules/battle/art/units/unit_{n}.png" for n in ("01", "09", "17")}
FX = {n: f"modules/battle/art/fx/{n}.png" for n in ("flash", "dust", "arrow")}
ICON = "assets/icon.png"

# The city's layout: building positions and the decoration rows.
POS = {"townHall": (800, 430), "lumberMill": (470, 600), "quarry": (1140, 600),
       "warehouse": (410, 900), "goldMine": (1190, 900), "barracks": (640, 1160), "walls": (980, 1160)}
TINT = {"goldMine": (1.0, 0.86, 0.45)}
SMOKE = {"townHall", "barracks"}
FLAG = {"townHall", "barracks", "walls"}
DECOR = [("04", 230, 360, 2.2), ("02", 300, 300, 2.0), ("01", 1360, 360, 2.2), ("04", 1420, 440, 2.0),
         ("03", 170, 760, 2.0), ("02", 1440, 780, 2.1), ("01", 250, 1180, 2.2), ("04", 1380, 1200, 2.2),
         ("10", 1260, 700, 1.8), ("11", 1080, 760, 1.6), ("08", 560, 760, 1.5), ("03", 820, 1320, 2.0),
         ("01", 620, 320, 1.8), ("02", 980, 320, 1.8)]
ROAD = [(800, 520), (560, 640), (480, 900), (700, 1080), (980, 1120), (1180, 900), (1120, 660), (800, 520)]
RIVER = [(1500, 0), (1600, 0), (1600, 1520), (1480, 1520), (1540, 1100), (1470, 700), (1540, 320)]


class Sheet:
    def __init__(self, root):
        self.root = root
        self.defs = []
        self.body = []
        self.cache = {}
        self.filters = {}

    def png(self, rel):
        """The picture as a data address and its pixel size."""
        if rel not in self.cache:
            with open(os.path.join(self.root, rel), "rb") as fh:
                data = fh.read()
            w, h = struct.unpack(">II", data[16:24])
            self.cache[rel] = ("data:image/png;base64," + base64.b64encode(data).decode("ascii"), w, h)
        return self.cache[rel]

    def tint(self, r, g, b, a=1.0):
        """A filter that multiplies colours like the game's sprite tint."""
        key = (round(r, 3), round(g, 3), round(b, 3), round(a, 3))
        if key not in self.filters:
            fid = f"t{len(self.filters)}"
            self.filters[key] = fid
            self.defs.append(f'<filter id="{fid}" color-interpolation-filters="sRGB">'
                             f'<feColorMatrix type="matrix" values="{r} 0 0 0 0 0 {g} 0 0 0 0 0 {b} 0 0 '
                             f'0 0 0 {a} 0"/></filter>')
        return f"url(#{self.filters[key]})"

    def sprite(self, rel, cx, cy, sx=1.0, sy=None, tint=None, opacity=1.0, mirror=False, angle=0.0):
        """A picture centred at (cx, cy), scaled, tinted and mirrored as the game draws sprites."""
        sy = sx if sy is None else sy
        href, w, h = self.png(rel)
        flt = f' filter="{self.tint(*tint)}"' if tint else ""
        op = f' opacity="{opacity}"' if opacity != 1.0 else ""
        mx = -sx if mirror else sx
        self.body.append(f'<g transform="translate({cx:.2f},{cy:.2f}) rotate({angle:.2f}) scale({mx:.4f},{sy:.4f})"{op}>'
                         f'<image href="{href}" x="{-w / 2}" y="{-h / 2}" width="{w}" height="{h}"{flt}/></g>')

    def rect(self, x, y, w, h, fill, extra=""):
        self.body.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{fill}" {extra}/>')

    def label(self, x, y, text, size=13, colour="#2b2113", anchor="start"):
        self.body.append(f'<text x="{x}" y="{y}" font-family="DejaVu Sans" font-size="{size}" fill="{colour}" '
                         f'text-anchor="{anchor}">{text}</text>')

    def raw(self, text):
        self.body.append(text)


def all_pictures():
    return (list(STRUCT.values()) + list(ENV.values()) + [TILE] + UNITS + list(PART.values())
            + list(MAP.values()) + list(TROOPS.values()) + list(FX.values()) + [ICON])


def native_rows(sh, y0, width):
    """Every picture at its own size, once over grass and once over parchment."""
    sh.label(16, y0 + 20, "Every picture at its own size (file name below each)", 16)
    y = y0 + 32
    for bg in (GRASS, PARCHMENT):
        x, row_h = 16, 0
        rows = []
        for rel in all_pictures():
            _, w, h = sh.png(rel)
            dw, dh = (w, h) if max(w, h) <= 260 else (w * 260 / max(w, h), h * 260 / max(w, h))
            if x + dw > width - 16:
                rows.append(row_h)
                x, y, row_h = 16, y + row_h + 28, 0
            sh.rect(x - 4, y - 4, dw + 8, dh + 8, bg)
            href, _, _ = sh.png(rel)
            sh.raw(f'<image href="{href}" x="{x}" y="{y}" width="{dw:.1f}" height="{dh:.1f}"/>')
            sh.label(x, y + dh + 16, os.path.basename(rel).replace(".png", "")[-14:], 10)
            x += max(dw, 70) + 14
            row_h = max(row_h, dh)
        y += row_h + 40
    return y


def building_row(sh, y0):
    """The buildings at the city's 2.3 scale in each state the plot shows them in."""
    sh.label(16, y0 + 20, "Buildings at 2.3 x: built (gold mine tinted), under construction, free to build, locked", 16)
    y = y0 + 40
    sh.rect(0, y, 1400, 4 * 180, GRASS)
    states = [("built", 1.0, None), ("building", 0.65, None), ("free", 0.28, None), ("locked", 0.4, (0.5, 0.5, 0.55))]
    for r, (state, op, grey) in enumerate(states):
        for i, (t, rel) in enumerate(STRUCT.items()):
            cx, cy = 100 + i * 190, y + 90 + r * 180
            tint = grey or TINT.get(t, (1, 1, 1))
            sh.sprite(rel, cx + 8, cy + 60, 2.3, 1.15, tint=(0, 0, 0, 1), opacity=0.18)
            sh.sprite(rel, cx, cy, 2.3, tint=tint, opacity=op)
            if state == "built" and t in SMOKE:
                sh.sprite(PART["smoke_05"], cx + 4, cy - 80, 0.5, tint=(1, 1, 1, 0.5))
                sh.sprite(PART["smoke_05"], cx + 10, cy - 100, 0.35, tint=(1, 1, 1, 0.35))
            if t in FLAG:
                sh.raw(f'<line x1="{cx + 24}" y1="{cy - 82}" x2="{cx + 24}" y2="{cy - 40}" stroke="#3a2414" stroke-width="3"/>'
                       f'<polygon points="{cx + 26},{cy - 78} {cx + 60},{cy - 70} {cx + 26},{cy - 62}" fill="#d9452f"/>')
            if state == "building":
                for x in (-44, 44):
                    sh.raw(f'<line x1="{cx + x}" y1="{cy - 60}" x2="{cx + x}" y2="{cy + 50}" stroke="#7a5230" stroke-width="6"/>')
                for yy in (-40, 0, 40):
                    sh.raw(f'<line x1="{cx - 50}" y1="{cy + yy}" x2="{cx + 50}" y2="{cy + yy}" stroke="#a87a48" stroke-width="5"/>')
                sh.sprite(PART["dirt_02"], cx - 20, cy + 40, 0.5, tint=(0.8, 0.7, 0.5, 0.7))
                sh.sprite(PART["dirt_02"], cx + 25, cy + 30, 0.35, tint=(0.8, 0.7, 0.5, 0.5))
            if state == "built" and i == 0:
                sh.sprite(PART["star_05"], cx - 50, cy - 40, 0.5, tint=(1, 0.95, 0.5, 0.9))
                sh.sprite(PART["star_05"], cx + 55, cy - 20, 0.35, tint=(1, 0.95, 0.5, 0.9))
            if state == "free":
                sh.label(cx - 16, cy - 36 + 40, "+", 60, "#ffffff")
            if state == "built":
                sh.label(cx - 30, cy + 64, "Lv 3", 22, "#ffffff")
    return y + 4 * 180 + 10


def city_corner(sh, y0):
    """The centre of the city at the starting zoom, laid out like the city screen."""
    z = 0.6
    wx0, wy0, ww, wh = 60, 160, 1540, 1300
    sh.label(16, y0 + 20, "The city at zoom 0.6: ground, river, road, decoration, buildings, workers, clouds", 16)
    ox, oy = 16, y0 + 36
    W, H = ww * z, wh * z
    cid = "cityclip"
    sh.defs.append(f'<clipPath id="{cid}"><rect x="{ox}" y="{oy}" width="{W}" height="{H}"/></clipPath>')
    sh.raw(f'<g clip-path="url(#{cid})"><g transform="translate({ox - wx0 * z},{oy - wy0 * z}) scale({z})">')
    href, tw, th = sh.png(TILE)
    sh.defs.append(f'<pattern id="grass" patternUnits="userSpaceOnUse" width="{tw}" height="{th}">'
                   f'<image href="{href}" width="{tw}" height="{th}"/></pattern>')
    warm = sh.tint(1.0, 0.975, 0.92)
    sh.raw(f'<g filter="{warm}">')
    sh.rect(0, 0, 1600, 1520, "url(#grass)")
    pts = " ".join(f"{x},{y}" for x, y in RIVER)
    sh.raw(f'<polygon points="{pts}" fill="#5ab6d6"/>')
    sh.raw(f'<polygon points="{pts}" fill="#ffffff" opacity="0.12" transform="translate(-6,0)"/>')
    road = " ".join(f"{x},{y}" for x, y in ROAD)
    sh.raw(f'<polyline points="{road}" fill="none" stroke="#6b4a2b" stroke-opacity="0.5" stroke-width="54" stroke-linejoin="round"/>')
    sh.raw(f'<polyline points="{road}" fill="none" stroke="#caa468" stroke-width="46" stroke-linejoin="round" stroke-linecap="round"/>')
    for n, x, y, sc in DECOR:
        sh.sprite(ENV[n], x + 6, y + 22, sc, 0.4 * sc, tint=(0, 0, 0, 1), opacity=0.15)
        sh.sprite(ENV[n], x, y, sc)
    for t, rel in STRUCT.items():
        x, y = POS[t]
        sh.sprite(rel, x + 8, y + 60, 2.3, 1.15, tint=(0, 0, 0, 1), opacity=0.18)
        sh.sprite(rel, x, y, 2.3, tint=TINT.get(t))
        if t in FLAG:
            sh.raw(f'<line x1="{x + 24}" y1="{y - 82}" x2="{x + 24}" y2="{y - 40}" stroke="#3a2414" stroke-width="3"/>'
                   f'<polygon points="{x + 26},{y - 78} {x + 60},{y - 70} {x + 26},{y - 62}" fill="#d9452f"/>')
        if t in SMOKE:
            sh.sprite(PART["smoke_05"], x + 2, y - 78, 0.55, tint=(1, 1, 1, 0.5))
            sh.sprite(PART["smoke_05"], x + 8, y - 102, 0.4, tint=(1, 1, 1, 0.3))
        sh.label(x - 30, y + 64, "Lv 2", 22, "#ffffff")
    for rel, (x, y), mirror in zip(UNITS, [(670, 620), (590, 950), (1150, 770)], [False, True, False]):
        sh.sprite(rel, x, y, 1.4, mirror=mirror)
    sh.raw("</g>")
    for cx, cy in ((500, 420), (1150, 300)):
        for dx, dy in ((-40, 0), (0, -14), (40, 0), (10, 10)):
            sh.sprite(PART["circle_05"], cx - 30 + dx, cy + 260 + dy / 2, 1.8, 0.7, tint=(0, 0, 0, 1), opacity=0.07)
        for dx, dy in ((-40, 0), (0, -14), (40, 0), (10, 10)):
            sh.sprite(PART["circle_05"], cx + dx, cy + dy, 1.8, 1.4, opacity=0.85)
        sh.raw(f'<circle cx="{cx + 150}" cy="{cy}" r="40" fill="none" stroke="#ffffff" stroke-dasharray="6 6"/>')
    sh.raw("</g></g>")
    return oy + H + 20


def battle_row(sh, y0):
    """The replay: two armies tinted by side facing the middle, with effects."""
    sh.label(16, y0 + 20, "Battle replay at 0.9 (attacker blue on the right, defender red mirrored on the left), "
                          "flash 0.4, dust 0.2, arrows 0.12; march markers at 0.5 in gold", 16)
    y = y0 + 32
    sh.rect(0, y, 1400, 420, DARK)
    sh.rect(0, y + 230, 1400, 190, "#4a3b2a")
    cx, cy = 700, y + 200
    att, dfn = (0x5a / 255, 0xa9 / 255, 0xe6 / 255), (0xe0 / 255, 0x6c / 255, 0x5a / 255)
    kinds = ["01", "01", "01", "09", "09", "17", "17", "01", "09"]
    for i, k in enumerate(kinds):
        row, col = i % 3, i // 3
        for side, colour in ((1, att), (-1, dfn)):
            sh.sprite(TROOPS[k], cx + side * (360 - 46 * col), cy - 40 + 54 * row, 0.9, tint=colour,
                      mirror=side < 0)
    sh.sprite(FX["flash"], cx, cy, 0.4, tint=(1, 1, 0.75, 0.9))
    sh.sprite(FX["dust"], cx - 30, cy + 40, 0.25, tint=(0.75, 0.68, 0.55, 0.6))
    sh.sprite(FX["dust"], cx + 40, cy + 30, 0.18, tint=(0.75, 0.68, 0.55, 0.6))
    for i in range(4):
        sh.sprite(FX["arrow"], cx - 150 + i * 90, cy - 110 - (i % 2) * 20, 0.12, angle=-8 + i * 5)
    gold = (0xf2 / 255, 0xc1 / 255, 0x4e / 255)
    for j, (mx, my) in enumerate(((120, y + 330), (260, y + 330))):
        for i, (dx, dy) in enumerate(((-12, 0), (0, -6), (12, 0))):
            sh.sprite(TROOPS["01"], mx + dx * 2, my + dy * 2, 1.0, tint=gold, mirror=j == 1)
    sh.label(120, y + 390, "march markers at 2 x zoom", 12, "#f6ecd4", "middle")
    return y + 430


def camp_row(sh, y0):
    """A barbarian camp on a grass tile of the world map, at zoom 1 and 2."""
    sh.label(16, y0 + 20, "World map camp: fire at 0.09 (pulsing to 0.12), smoke at 0.05 to 0.12; zoom 1 and 2", 16)
    y = y0 + 32
    for k, z in enumerate((1.0, 2.0)):
        ox = 16 + k * 200
        s = 112 * z
        sh.rect(ox, y, s, s, "#6ab04c")
        cx, cy = ox + s / 2, y + s / 2
        sh.raw(f'<g transform="translate({cx},{cy}) scale({z})">'
               f'<polygon points="-40,12 -24,-12 -8,12" fill="#8a5a2b" stroke="#3a2414" stroke-width="1.5"/>'
               f'<polygon points="6,12 22,-12 38,12" fill="#8a5a2b" stroke="#3a2414" stroke-width="1.5"/>'
               f'<circle cx="0" cy="-34" r="7" fill="#f2e6c8"/></g>')
        sh.sprite(MAP["fire"], cx, cy - 2 * z, 0.09 * z, tint=(1, 0.8, 0.4))
        for i, (dx, dy, sc) in enumerate(((0, -20, 0.06), (4, -30, 0.09), (-3, -42, 0.12))):
            sh.sprite(MAP["smoke"], cx + dx * z, cy + dy * z, sc * z, tint=(0.85, 0.85, 0.85, 0.5))
    return y + 240


def main(root, out):
    sh = Sheet(root)
    width = 1400
    y = native_rows(sh, 0, width)
    y = building_row(sh, y)
    y = city_corner(sh, y)
    y = battle_row(sh, y)
    y = camp_row(sh, y)
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{int(y)}" viewBox="0 0 {width} {int(y)}">'
           f'<defs>{"".join(sh.defs)}</defs><rect width="100%" height="100%" fill="#e9dcbc"/>'
           + "".join(sh.body) + "</svg>")
    with open(out, "w", encoding="utf-8") as fh:
        fh.write(svg)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
