#!/usr/bin/env python3
"""Writes the example tool catalogue tools.tdb beside itself: the tools that
the main job machines the example insert with.

The catalogue file holds, little-endian and back to back: version 1, the
catalogue's name, its path, the next id, then the tools, holder segments and
cutters, each an id map (count, then id and record per entry). Strings are a
32-bit count of UTF-16 units and the units; lists a sorted flag, a count and
the values; every record opens with its version, 1.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGUE = "Examples"

END_MILL, BALL_NOSE = 1, 3

# name, tool number, cutter name, type, diameter, corner radius, flute length,
# teeth, spindle speed (rev/min), feed (mm/min), stepover, stepdown, ramp-down feed
TOOLS = [
    ("Flat end mill D10", 1, "Flat D10", END_MILL, 10.0, 0.0, 25.0, 3, 8000, 1200.0, 5.0, 2.0,
     300.0),
    ("Ball nose D6", 2, "Ball D6", BALL_NOSE, 6.0, 3.0, 25.0, 2, 12000, 1500.0, 0.5, 0.5, 400.0),
]

# Bodies and holders by tool number, each a profile of diameter and height
# pairs: the body from the flutes' top, the holder from the body's top. The
# ball nose reaches the floor of the insert's pocket, 19.3 mm below the top,
# on its 25 mm of flutes: its plain D6 neck goes on 15 mm above them, 40 mm
# above the tip, where a D20 shrink-fit holder takes it, clear of the top
# with the tip on the floor. The end mill has neither: its 25 mm of flutes
# clear the pocket.
BODIES = {2: [6.0, 0.0, 6.0, 15.0]}
HOLDERS = {2: ("Shrink fit D20", [20.0, 0.0, 20.0, 40.0])}


def integer(v):
    return struct.pack("<i", v)


def real(v):
    return struct.pack("<d", v)


def flag(v):
    return struct.pack("<B", 1 if v else 0)


def string(text):
    units = text.encode("utf-16-le")
    return struct.pack("<I", len(units) // 2) + units


def empty_list():
    return flag(False) + struct.pack("<I", 0)


def real_list(values):
    return flag(False) + struct.pack("<I", len(values)) + b"".join(real(v) for v in values)


def cutter(name, kind, diameter, corner, flutes, teeth, speed, feed, stepover, stepdown, ramp,
           body):
    return b"".join([
        integer(1), string(CATALOGUE), string(name), integer(-1),
        real(diameter), real(corner), real(0.0), real(flutes), real(0.0), real(0.0),
        real_list(body),  # empty: the body from the cutter's own sizes
        integer(teeth), integer(speed), integer(0), integer(kind),
        real(feed), real(stepover), real(stepdown), flag(True), real(ramp),
        string(""), string(""), flag(False)])


def holder(name, profile):
    # Name, profile, segment catalogues, segment ids, segments (none: the
    # profile is the whole holder).
    return (integer(1) + string(name) + real_list(profile) + empty_list() + empty_list() +
            struct.pack("<I", 0))


def main():
    path = os.path.join(HERE, "tools.tdb")
    tools = b""
    for tool_id, (name, number, *rest) in enumerate(TOOLS, start=1):
        cutter_name, kind, *sizes = rest
        tools += integer(tool_id) + b"".join([
            integer(1), string(CATALOGUE), integer(tool_id), string(name), integer(number),
            real(0.0), cutter(cutter_name, kind, *sizes, BODIES.get(number, [])),
            holder(*HOLDERS.get(number, ("", [])))])
    body = b"".join([
        integer(1), string(CATALOGUE), string("tools.tdb"), integer(len(TOOLS) + 1),
        struct.pack("<I", len(TOOLS)), tools,
        struct.pack("<I", 0),  # holder segments
        struct.pack("<I", 0),  # cutters: each tool carries its own
    ])
    with open(path, "wb") as out:
        out.write(body)


if __name__ == "__main__":
    main()
