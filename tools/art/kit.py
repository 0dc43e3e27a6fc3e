"""Building blocks shared by the city pictures: houses seen from the front and
slightly above, windows, doors, logs, stone blocks, crates, barrels."""

import math

from svg import (DARK, GOLD, OUT, PLANK, ROCK, STONE, WOOD, blob_d, circle_d,
                 ellipse_d, f, poly_d, rect_d)


def house(s, x0, x1, yb, h, dx, dy, rh, wall, roof, o=2.0, side_wall=None,
          shingles=True, eave_shadow=True, ridge=None):
    """A house with a gable roof whose ridge runs left to right. The front wall
    faces the viewer, the right wall and its gable recede up and to the right
    (in the shade, since light comes from the top left), and the front slope
    of the roof is seen from above. Returns the key points for decoration."""
    side_wall = side_wall or wall
    top = yb - h
    apex = (x1 + dx / 2, top - dy / 2 - rh)
    # Right wall with its gable end.
    side = [(x1, yb), (x1 + dx, yb - dy), (x1 + dx, yb - dy - h), apex, (x1, top)]
    s.part(poly_d(side), side_wall[2],
           tones=[(poly_d([(x1, top), (x1 + dx, top - dy), apex]), side_wall[2]),
                  (poly_d([(x1, yb), (x1 + dx, yb - dy), (x1 + dx, yb - dy - 2.5), (x1, yb - 2.5)]),
                   OUT, 0.25)])
    # Front wall: the base tone, lit on the left, a darker foot.
    front = rect_d(x0, top, x1 - x0, h)
    tones = [(rect_d(x0, top, (x1 - x0) * 0.18, h), wall[0]),
             (rect_d(x0, yb - 2.5, x1 - x0, 2.5), wall[2])]
    if eave_shadow:
        tones.append((rect_d(x0, top, x1 - x0, 3), OUT, 0.28))
    s.part(front, wall[1], tones=tones)
    # Front slope of the roof.
    a = (x0 - o, top + 1.2)
    b = (x1 + o * 0.4, top + 1.2)
    c = (apex[0] + o * 0.4, apex[1])
    d = (x0 - o + dx / 2, apex[1])
    roof_d = poly_d([a, b, c, d])
    height = a[1] - d[1]
    rt = [(poly_d([d, c, (c[0] + (b[0] - c[0]) * 0.38, c[1] + height * 0.38),
                   (d[0] + (a[0] - d[0]) * 0.38, d[1] + height * 0.38)]), roof[0]),
          (poly_d([(a[0], a[1] - 2.2), (b[0], b[1] - 2.2), b, a]), roof[2])]
    if shingles:
        rows = max(2, int(height / 4.5))
        for i in range(1, rows):
            t = i / rows
            yl = d[1] + height * t
            xl = d[0] + (a[0] - d[0]) * t
            xr = c[0] + (b[0] - c[0]) * t
            rt.append((poly_d([(xl, yl), (xr, yl), (xr, yl + 0.7), (xl, yl + 0.7)]), roof[2], 0.55))
    s.part(roof_d, roof[1], tones=rt)
    # The far slope's edge over the gable.
    e = (x1 + dx + o * 0.4, top - dy + 1.2)
    s.stroked_line([c, e], roof[2], 1.6, outline_extra=1.6)
    if ridge:
        s.stroked_line([d, c], ridge, 1.4, outline_extra=1.6)
    return {"apex": apex, "ridge_l": d, "ridge_r": c, "eave_l": a, "eave_r": b, "top": top}


def window(s, x, y, w=5.0, h=6.0, frame=WOOD, glow=None, arch=True):
    """A window opening with a wooden frame and a cross bar."""
    if arch:
        d = (f"M{f(x)},{f(y + h)} V{f(y + w / 2)} A{f(w / 2)},{f(w / 2)} 0 0 1 {f(x + w)},{f(y + w / 2)} "
             f"V{f(y + h)} Z")
    else:
        d = rect_d(x, y, w, h)
    s.part(d, glow or DARK, width=1.1)
    s.line([(x + w / 2, y + 0.8), (x + w / 2, y + h)], frame[1], 0.8)
    s.line([(x + 0.4, y + h * 0.55), (x + w - 0.4, y + h * 0.55)], frame[1], 0.8)
    s.line([(x - 0.6, y + h + 0.4), (x + w + 0.6, y + h + 0.4)], frame[0], 1.2)


def door(s, x, y, w, h, wood=PLANK, arch=True):
    """A plank door, arched at the top, with an iron ring."""
    if arch:
        d = (f"M{f(x)},{f(y + h)} V{f(y + w / 2)} A{f(w / 2)},{f(w / 2)} 0 0 1 {f(x + w)},{f(y + w / 2)} "
             f"V{f(y + h)} Z")
    else:
        d = rect_d(x, y, w, h)
    tones = [(rect_d(x, y, w * 0.3, h), wood[0])]
    for i in range(1, 3):
        tones.append((rect_d(x + w * i / 3 - 0.3, y, 0.6, h), wood[2]))
    s.part(d, wood[1], tones=tones, width=1.3)
    s.fill(circle_d(x + w * 0.72, y + h * 0.6, 0.7), OUT)


def log_end(s, cx, cy, r, wood=WOOD):
    """The cut end of a log: bark ring, pale wood and growth rings."""
    s.part(circle_d(cx, cy, r), wood[2], width=1.1)
    s.fill(circle_d(cx - r * 0.08, cy - r * 0.08, r * 0.72), "#f0c68a")
    s.fill(circle_d(cx - r * 0.08, cy - r * 0.08, r * 0.42), "none")
    s.add(f'<circle cx="{f(cx - r * 0.08)}" cy="{f(cy - r * 0.08)}" r="{f(r * 0.4)}" fill="none" '
          f'stroke="{wood[1]}" stroke-width="0.6"/>')


def log_side(s, x0, x1, cy, r, wood=WOOD):
    """A log lying left to right, seen from the side, its cut end to the left."""
    d = rect_d(x0, cy - r, x1 - x0, 2 * r)
    s.part(d, wood[1], tones=[(rect_d(x0, cy - r, x1 - x0, r * 0.7), wood[0]),
                              (rect_d(x0, cy + r * 0.45, x1 - x0, r), wood[2])], width=1.1)
    log_end(s, x0, cy, r, wood)


def block(s, x, y, w, h, dx, dy, stone=STONE, width=1.2):
    """A cut stone block: front face, lit top face, shaded right face."""
    s.part(poly_d([(x, y), (x + dx, y - dy), (x + w + dx, y - dy), (x + w, y)]), stone[0], width=width)
    s.part(poly_d([(x + w, y), (x + w + dx, y - dy), (x + w + dx, y + h - dy), (x + w, y + h)]),
           stone[2], width=width)
    s.part(rect_d(x, y, w, h), stone[1], tones=[(rect_d(x, y, w * 0.25, h), stone[0], 0.6)], width=width)


def crate(s, x, y, w, dx, dy, wood=WOOD):
    """A wooden crate with cross bracing."""
    block(s, x, y, w, w, dx, dy, stone=wood)
    s.line([(x + 0.8, y + 0.8), (x + w - 0.8, y + w - 0.8)], wood[2], 0.9)
    s.line([(x + w - 0.8, y + 0.8), (x + 0.8, y + w - 0.8)], wood[2], 0.9)


def barrel(s, cx, yb, w, h, wood=WOOD):
    """A standing barrel with two iron hoops, its lid seen from above."""
    x = cx - w / 2
    body = (f"M{f(x)},{f(yb - h + 1.5)} Q{f(x - 1.2)},{f(yb - h / 2)} {f(x)},{f(yb - 1)} "
            f"Q{f(cx)},{f(yb + 1.2)} {f(x + w)},{f(yb - 1)} Q{f(x + w + 1.2)},{f(yb - h / 2)} "
            f"{f(x + w)},{f(yb - h + 1.5)} Z")
    s.part(body, wood[1], tones=[(rect_d(x - 2, yb - h, w * 0.35 + 2, h + 2), wood[0]),
                                 (rect_d(x + w * 0.72, yb - h, w, h + 2), wood[2]),
                                 (rect_d(x - 2, yb - h * 0.75, w + 4, 1.1), "#5b5550"),
                                 (rect_d(x - 2, yb - h * 0.3, w + 4, 1.1), "#5b5550")], width=1.2)
    s.part(ellipse_d(cx, yb - h + 1.5, w / 2, 1.6), wood[0], width=1.0)


def sack(s, cx, yb, w, h, cloth=("#f3e2bd", "#d8bf8e", "#a88d5e")):
    """A tied grain sack."""
    d = (f"M{f(cx - w / 2)},{f(yb)} Q{f(cx - w / 2 - 1)},{f(yb - h * 0.7)} {f(cx - 1)},{f(yb - h)} "
         f"L{f(cx + 1)},{f(yb - h)} Q{f(cx + w / 2 + 1)},{f(yb - h * 0.7)} {f(cx + w / 2)},{f(yb)} Z")
    s.part(d, cloth[1], tones=[(rect_d(cx - w, yb - h, w * 0.8, h), cloth[0]),
                               (rect_d(cx + w * 0.2, yb - h, w, h), cloth[2])], width=1.1)
    s.line([(cx - 1.8, yb - h + 1.6), (cx + 1.8, yb - h + 1.6)], OUT, 0.8)


def flag_pole_socket(s, x, y):
    """A small finial where the game plants its pennant pole."""
    s.part(circle_d(x, y, 1.6), GOLD[1], tones=[(circle_d(x - 0.6, y - 0.6, 0.8), GOLD[0])], width=1.0)


def chimney(s, x, y_top, w, y_bottom, stone=STONE):
    """A stone chimney with a cap; the game's smoke rises from its top."""
    s.part(rect_d(x, y_top, w, y_bottom - y_top), stone[1],
           tones=[(rect_d(x, y_top, w * 0.35, y_bottom - y_top), stone[0]),
                  (rect_d(x + w * 0.7, y_top, w, y_bottom - y_top), stone[2])], width=1.2)
    s.part(rect_d(x - 1, y_top - 1.5, w + 2, 2.2), stone[2], width=1.1)
    s.fill(rect_d(x + 1, y_top - 1.2, w - 2, 1.2), OUT)


def stones_texture(s, x, y, w, h, stone=STONE, rows=3, seed=1):
    """Mortar lines of coursed masonry over a stone face."""
    rh = h / rows
    for r in range(rows):
        yy = y + rh * (r + 1)
        if r < rows - 1:
            s.line([(x + 0.6, yy), (x + w - 0.6, yy)], stone[2], 0.6, opacity=0.8)
        off = (r + seed) % 2 * 0.5
        n = max(1, int(w / 6))
        for i in range(n):
            xx = x + (i + off + 0.5) * w / n
            if x + 0.8 < xx < x + w - 0.8:
                s.line([(xx, y + rh * r + 0.3), (xx, yy - 0.3)], stone[2], 0.6, opacity=0.8)


def rock(s, cx, cy, r, col=ROCK, seed=0, squash=0.75):
    """A rounded boulder lit from the top left."""
    d = blob_d(cx, cy, r, 3 + seed % 2, wobble=0.16, phase=0.5 + seed, squash=squash)
    s.part(d, col[1], tones=[(ellipse_d(cx - r * 0.35, cy - r * 0.35 * squash, r * 0.7, r * 0.5 * squash), col[0]),
                             (ellipse_d(cx + r * 0.55, cy + r * 0.55 * squash, r * 0.9, r * 0.75 * squash), col[2])])


def planks(s, x, y, w, h, wood=PLANK, vertical=True, n=None):
    """Board lines over a wooden face."""
    if vertical:
        n = n or max(2, int(w / 3.5))
        for i in range(1, n):
            xx = x + w * i / n
            s.line([(xx, y + 0.4), (xx, y + h - 0.4)], wood[2], 0.6, opacity=0.9)
    else:
        n = n or max(2, int(h / 3.5))
        for i in range(1, n):
            yy = y + h * i / n
            s.line([(x + 0.4, yy), (x + w - 0.4, yy)], wood[2], 0.6, opacity=0.9)


def timber(s, x, y, w, h, wood=WOOD, cross=True):
    """Half-timbering: beams over a plastered face."""
    s.line([(x, y + 0.6), (x + w, y + 0.6)], wood[2], 1.4)
    s.line([(x, y + h - 0.6), (x + w, y + h - 0.6)], wood[2], 1.4)
    if cross:
        s.line([(x + 1, y + 1), (x + w - 1, y + h - 1)], wood[2], 1.2)
        s.line([(x + w - 1, y + 1), (x + 1, y + h - 1)], wood[2], 1.2)


def ground_patch(s, cx, cy, rx, ry, colour="#b7985f", opacity=0.55):
    """Trodden earth under a building, softer than the building itself."""
    s.fill(ellipse_d(cx, cy, rx, ry), colour, opacity)


def box(s, x, y, w, h, dx, dy, mat, top_mat=None, width=None):
    """A block seen from the front and slightly above: front face, the lit top
    face and the shaded right face. Returns the top face's corners."""
    top_mat = top_mat or mat
    tl, tr = (x, y), (x + w, y)
    bl, br = (x + dx, y - dy), (x + w + dx, y - dy)
    s.part(poly_d([tr, br, (br[0], br[1] + h), (x + w, y + h)]), mat[2], width=width)
    s.part(poly_d([tl, bl, br, tr]), top_mat[0], width=width)
    s.part(rect_d(x, y, w, h), mat[1], tones=[(rect_d(x, y, w * 0.22, h), mat[0]),
                                             (rect_d(x, y + h - 2.5, w, 2.5), mat[2])], width=width)
    return tl, tr, bl, br


def battlements(s, x, y, w, dx, dy, mat, n, merlon_h=3.0):
    """Crenellations along the front and right edges of a flat top at y."""
    step = w / (2 * n - 1)
    for i in range(n):
        mx = x + i * 2 * step
        box(s, mx, y - merlon_h, step, merlon_h, min(dx, 1.6), min(dy, 1.2), mat, width=1.0)


def cone_tower(s, cx, yb, r, h, mat, roof, roof_h, ry=None):
    """A round tower with a conical roof; returns the roof's apex."""
    ry = ry if ry is not None else r * 0.35
    top = yb - h
    body = (f"M{f(cx - r)},{f(top)} V{f(yb)} A{f(r)},{f(ry)} 0 0 0 {f(cx + r)},{f(yb)} V{f(top)} Z")
    s.part(body, mat[1], tones=[(rect_d(cx - r, top, r * 0.55, h + ry), mat[0]),
                                (rect_d(cx + r * 0.35, top, r, h + ry), mat[2])])
    apex = (cx, top - roof_h)
    cone = (f"M{f(cx - r - 1.5)},{f(top)} A{f(r + 1.5)},{f(ry + 0.6)} 0 0 0 {f(cx + r + 1.5)},{f(top)} "
            f"L{f(apex[0])},{f(apex[1])} Z")
    s.part(cone, roof[1], tones=[(poly_d([(cx - r - 2, top + ry + 1), (cx - r - 2, top), apex,
                                         (cx - r * 0.2, top + ry + 1)]), roof[0]),
                                (poly_d([(cx + r * 0.45, top + ry + 1), apex, (cx + r + 2, top),
                                         (cx + r + 2, top + ry + 1)]), roof[2])])
    return apex


__all__ = [n for n in dir() if not n.startswith("_")] + ["math"]
