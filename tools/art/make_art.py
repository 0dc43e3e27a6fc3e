#!/usr/bin/env python3
"""Writes every SVG source of the game's pictures into tools/art/.

The SVG files are the sources that tools/render_art.sh turns into the PNG
files the game loads; this script only spares writing them by hand, so
that one palette and one way of shading hold for every picture.
Run: python3 tools/art/make_art.py [name ...]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from buildings import BUILDINGS  # noqa: E402
from environment import ENVIRONMENT  # noqa: E402
from figures import FIGURES  # noqa: E402
from effects import EFFECTS  # noqa: E402
from icons import ICONS  # noqa: E402

PICTURES = {}
PICTURES.update(BUILDINGS)
PICTURES.update(ENVIRONMENT)
PICTURES.update(FIGURES)
PICTURES.update(EFFECTS)
PICTURES.update(ICONS)


def main(names):
    here = os.path.dirname(os.path.abspath(__file__))
    for name, make in sorted(PICTURES.items()):
        if names and name not in names:
            continue
        with open(os.path.join(here, name + ".svg"), "w", encoding="utf-8") as out:
            out.write(make().text())


if __name__ == "__main__":
    main(sys.argv[1:])
