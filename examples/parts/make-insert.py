#!/usr/bin/env python3
"""Writes the example mould insert as IGES 5.3 (insert.igs) and binary STL (insert.stl).

The insert is a block 120 x 80 mm standing on z = 0 with a freeform top
between about 34 and 40 mm high, a pocket 60 x 40 mm with vertical walls,
corner radius 8 mm, a floor at z = 20 and a floor fillet of 3 mm, and four
through holes of diameter 8 mm at (+-50, +-30).

Run it from anywhere: it writes beside itself and checks its own output (the
STL is closed and consistently oriented, lies within the chord error of the
exact faces, and the approximated trimming curves lie on their faces), then
prints the figures the tests rely on.
"""

import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# The part. Lengths in mm.
X_HALF, Y_HALF = 60.0, 40.0
HOLES = [(50.0, 30.0), (-50.0, 30.0), (-50.0, -30.0), (50.0, -30.0)]
HOLE_RADIUS = 4.0
HOLE_LINE_TOP = 45.0  # the hole walls' generating line ends above the top
POCKET_X, POCKET_Y = 30.0, 20.0  # half sizes at the walls
CORNER_RADIUS = 8.0
FLOOR_Z = 20.0
FILLET_RADIUS = 3.0
WALL_BOTTOM_Z = FLOOR_Z + FILLET_RADIUS

# The STL keeps within this of the exact faces (the gouge test counts on it),
# with a margin for float storage.
CHORD_ERROR = 0.002
CHORD_TARGET = 0.0018
# Trimming curves that are not exact (the top's intersections with the hole
# and corner cylinders) are cubic fits that keep within this of the faces.
FIT_TOLERANCE = 1e-5

# Mesh sizes, chosen so that the chord error stays below CHORD_TARGET.
GRID = 1.0  # top grid spacing
BOTTOM_GRID = 2.0  # the bottom is flat: its grid only has to meet the walls
HOLE_SEGMENTS = 128  # per hole circle
ARC_SEGMENTS = 56  # per pocket corner quarter
FILLET_SEGMENTS = 32  # across the floor fillet
LINE_SPACING = 1.0  # along the straight pocket walls
HOLE_BOX = 6.0  # half size of the grid square left out round a hole
POCKET_BOX_X, POCKET_BOX_Y = 34.0, 24.0  # the grid rectangle left out round the pocket
# Blended loops between a hole or the pocket and its grid loop on the top.
HOLE_RINGS = 6
POCKET_RINGS = 10

# ---------------------------------------------------------------------------
# The freeform top: a bicubic B-spline over the block's outline whose control
# points stand at the Greville abscissae, so that u = x and v = y exactly.

DEGREE = 3


def clamped_knots(low, high, step):
    inner = []
    t = low + step
    while t < high - 1e-9:
        inner.append(t)
        t += step
    return [low] * (DEGREE + 1) + inner + [high] * (DEGREE + 1)


U_KNOTS = clamped_knots(-X_HALF, X_HALF, 10.0)
V_KNOTS = clamped_knots(-Y_HALF, Y_HALF, 10.0)


def greville(knots):
    n = len(knots) - DEGREE - 1
    return [sum(knots[i + 1:i + DEGREE + 1]) / DEGREE for i in range(n)]


U_NODES = greville(U_KNOTS)
V_NODES = greville(V_KNOTS)


def design_height(x, y):
    return (37.0 + 2.2 * math.cos(math.pi * x / 80.0) * math.cos(math.pi * y / 90.0) +
            0.8 * math.sin(math.pi * (x - 2.0 * y) / 90.0))


TOP_Z = [[round(design_height(x, y), 4) for x in U_NODES] for y in V_NODES]  # [j][i]


def basis(knots, t):
    """Span index s and the DEGREE + 1 basis values N[s - DEGREE .. s] at t."""
    n = len(knots) - DEGREE - 1
    if t >= knots[n]:
        s = n - 1
    else:
        s = DEGREE
        while not (knots[s] <= t < knots[s + 1]):
            s += 1
    left = [0.0] * (DEGREE + 1)
    right = [0.0] * (DEGREE + 1)
    values = [1.0] + [0.0] * DEGREE
    for j in range(1, DEGREE + 1):
        left[j] = t - knots[s + 1 - j]
        right[j] = knots[s + j] - t
        saved = 0.0
        for r in range(j):
            temp = values[r] / (right[r + 1] + left[j - r])
            values[r] = saved + right[r + 1] * temp
            saved = left[j - r] * temp
        values[j] = saved
    return s, values


def top_z(x, y):
    su, nu = basis(U_KNOTS, x)
    sv, nv = basis(V_KNOTS, y)
    z = 0.0
    for b in range(DEGREE + 1):
        row = TOP_Z[sv - DEGREE + b]
        z += nv[b] * sum(nu[a] * row[su - DEGREE + a] for a in range(DEGREE + 1))
    return z


def top_point(x, y):
    return (x, y, top_z(x, y))


# ---------------------------------------------------------------------------
# The pocket outline, counter-clockwise from (30, -12): straight walls and
# corner arcs. Each piece answers points and the outward normal (away from
# the pocket, into the material) at a fraction of it.

def pocket_pieces():
    cx, cy = POCKET_X - CORNER_RADIUS, POCKET_Y - CORNER_RADIUS
    return [
        ("line", (POCKET_X, -cy), (POCKET_X, cy), (1.0, 0.0)),
        ("arc", (cx, cy), 0.0, 90.0),
        ("line", (cx, POCKET_Y), (-cx, POCKET_Y), (0.0, 1.0)),
        ("arc", (-cx, cy), 90.0, 180.0),
        ("line", (-POCKET_X, cy), (-POCKET_X, -cy), (-1.0, 0.0)),
        ("arc", (-cx, -cy), 180.0, 270.0),
        ("line", (-cx, -POCKET_Y), (cx, -POCKET_Y), (0.0, -1.0)),
        ("arc", (cx, -cy), 270.0, 360.0),
    ]


def piece_point(piece, f, inset=0.0):
    """The outline point at fraction f, moved inwards by inset."""
    if piece[0] == "line":
        (x0, y0), (x1, y1), (nx, ny) = piece[1], piece[2], piece[3]
        return (x0 + (x1 - x0) * f - inset * nx, y0 + (y1 - y0) * f - inset * ny)
    (cx, cy), a0, a1 = piece[1], piece[2], piece[3]
    a = math.radians(a0 + (a1 - a0) * f)
    r = CORNER_RADIUS - inset
    return (cx + r * math.cos(a), cy + r * math.sin(a))


def piece_segments(piece):
    if piece[0] == "line":
        (x0, y0), (x1, y1) = piece[1], piece[2]
        return int(round(math.hypot(x1 - x0, y1 - y0) / LINE_SPACING))
    return ARC_SEGMENTS


def pocket_fractions():
    """(piece index, fraction) of every outline sample, once round."""
    samples = []
    for k, piece in enumerate(pocket_pieces()):
        n = piece_segments(piece)
        samples.extend((k, i / n) for i in range(n))
    return samples


# ---------------------------------------------------------------------------
# STL mesh: faces share their edge samples, so the mesh is closed.

def ray_to_box(angle, hx, hy):
    c, s = math.cos(angle), math.sin(angle)
    t = min(hx / abs(c) if abs(c) > 1e-12 else 1e30, hy / abs(s) if abs(s) > 1e-12 else 1e30)
    return (c * t, s * t)


def angle_of(p, centre):
    a = math.atan2(p[1] - centre[1], p[0] - centre[0])
    return a + 2 * math.pi if a < -1e-12 else max(a, 0.0)


def box_loop(cx, cy, hx, hy, step):
    """Grid points round the box, counter-clockwise from (cx + hx, cy)."""
    nx, ny = int(round(hx / step)), int(round(hy / step))
    pts = []
    for j in range(0, ny):
        pts.append((cx + hx, cy + j * step))
    for i in range(nx, -nx, -1):
        pts.append((cx + i * step, cy + hy))
    for j in range(ny, -ny, -1):
        pts.append((cx - hx, cy + j * step))
    for i in range(-nx, nx):
        pts.append((cx + i * step, cy - hy))
    for j in range(-ny, 0):
        pts.append((cx + hx, cy + j * step))
    return pts


def zipper(inner, outer, centre, up):
    """Triangles between two closed loops round centre, both counter-clockwise
    from angle 0; facing +z when up, else -z."""
    ai = [angle_of(p, centre) for p in inner] + [2 * math.pi]
    ao = [angle_of(p, centre) for p in outer] + [2 * math.pi]
    inner = inner + [inner[0]]
    outer = outer + [outer[0]]
    tris = []
    i = j = 0
    while i < len(inner) - 1 or j < len(outer) - 1:
        if j == len(outer) - 1 or (i < len(inner) - 1 and ai[i + 1] <= ao[j + 1]):
            t = (inner[i], outer[j], inner[i + 1])
            i += 1
        else:
            t = (inner[i], outer[j], outer[j + 1])
            j += 1
        tris.append(t if up else (t[0], t[2], t[1]))
    return tris


def quad(a, b, c, d, tris):
    """Two triangles of the quad a b c d (in turning order)."""
    tris.append((a, b, c))
    tris.append((a, c, d))


def ring_mesh(inner_xy, box, centre, height, up, ring_count):
    """Loops blended from the inner loop towards the box (half sizes) round
    centre; the grid loop then closes them by a zipper."""
    loops = [inner_xy]
    for k in range(1, ring_count):
        lam = k / ring_count
        loop = []
        for p in inner_xy:
            a = angle_of(p, centre)
            q = ray_to_box(a, *box)
            q = (centre[0] + q[0], centre[1] + q[1])
            loop.append((p[0] + lam * (q[0] - p[0]), p[1] + lam * (q[1] - p[1])))
        loops.append(loop)
    tris = []
    lift = lambda p: (p[0], p[1], height(p[0], p[1]))
    lifted = [[lift(p) for p in loop] for loop in loops]
    # The inner loop keeps its own points (they are on the walls' edges).
    for k in range(len(lifted) - 1):
        a, b = lifted[k], lifted[k + 1]
        n = len(a)
        for i in range(n):
            i1 = (i + 1) % n
            if up:
                quad(a[i], b[i], b[i1], a[i1], tris)
            else:
                quad(a[i], a[i1], b[i1], b[i], tris)
    return lifted[0], lifted[-1], tris


def cap_mesh(height, up, with_pocket, hole_loops, pocket_rim):
    """The top (up) or the bottom: a grid with the holes and the pocket left
    out and ringed."""
    step = GRID if up else BOTTOM_GRID
    nx, ny = int(round(2 * X_HALF / step)), int(round(2 * Y_HALF / step))
    xs = [-X_HALF + i * step for i in range(nx + 1)]
    ys = [-Y_HALF + j * step for j in range(ny + 1)]

    def left_out(x, y):
        for cx, cy in HOLES:
            if abs(x - cx) < HOLE_BOX and abs(y - cy) < HOLE_BOX:
                return True
        return with_pocket and abs(x) < POCKET_BOX_X and abs(y) < POCKET_BOX_Y

    grid = [[(x, y, height(x, y)) for x in xs] for y in ys]
    tris = []
    for j in range(ny):
        for i in range(nx):
            if left_out((xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2):
                continue
            a, b, c, d = grid[j][i], grid[j][i + 1], grid[j + 1][i + 1], grid[j + 1][i]
            if up:
                quad(a, b, c, d, tris)
            else:
                quad(a, d, c, b, tris)
    grid_point = {(round(p[0], 9), round(p[1], 9)): p for row in grid for p in row}

    def snap(loop):
        return [grid_point[(round(x, 9), round(y, 9))] for x, y in loop]

    for (cx, cy), circle in zip(HOLES, hole_loops):
        _, last, rings = ring_mesh([(p[0], p[1]) for p in circle], (HOLE_BOX, HOLE_BOX), (cx, cy),
                                   height, up, HOLE_RINGS if up else 1)
        tris += rings
        tris += zipper(last, snap(box_loop(cx, cy, HOLE_BOX, HOLE_BOX, step)), (cx, cy), up)
    if with_pocket:
        _, last, rings = ring_mesh([(p[0], p[1]) for p in pocket_rim],
                                   (POCKET_BOX_X, POCKET_BOX_Y), (0.0, 0.0), height, up,
                                   POCKET_RINGS)
        tris += rings
        tris += zipper(last, snap(box_loop(0.0, 0.0, POCKET_BOX_X, POCKET_BOX_Y, step)), (0.0, 0.0), up)
    edges = {
        "south": grid[0], "north": grid[ny],
        "west": [row[0] for row in grid], "east": [row[nx] for row in grid],
    }
    return tris, edges


def build_mesh():
    """Triangles of the whole part, each tagged with the face it lies on."""
    flat = lambda x, y: 0.0
    hole_angles = [2 * math.pi * i / HOLE_SEGMENTS for i in range(HOLE_SEGMENTS)]
    hole_tops, hole_bottoms = [], []
    for cx, cy in HOLES:
        ring = [(cx + HOLE_RADIUS * math.cos(a), cy + HOLE_RADIUS * math.sin(a)) for a in hole_angles]
        hole_tops.append([top_point(x, y) for x, y in ring])
        hole_bottoms.append([(x, y, 0.0) for x, y in ring])

    pieces = pocket_pieces()
    samples = pocket_fractions()
    # Start the loop at angle 0, the point (30, 0), as the zipper expects.
    start = next(i for i, (k, f) in enumerate(samples)
                 if abs(piece_point(pieces[k], f)[1]) < 1e-12 and k == 0)
    samples = samples[start:] + samples[:start]
    rim = [top_point(*piece_point(pieces[k], f)) for k, f in samples]

    top, top_edges = cap_mesh(top_z, True, True, hole_tops, rim)
    bottom, bottom_edges = cap_mesh(flat, False, False, hole_bottoms, None)
    faces = [("top", t) for t in top] + [("bottom", t) for t in bottom]

    # Side walls: strips between the top's and the bottom's edge points,
    # which run with +x or +y.
    for name, outward in (("south", (0, -1)), ("north", (0, 1)), ("west", (-1, 0)), ("east", (1, 0))):
        upper, lower = top_edges[name], bottom_edges[name]
        axis = 0 if outward[0] == 0 else 1
        along = [0.0, 0.0]
        along[axis] = 1.0
        flip = along[0] * outward[1] - along[1] * outward[0] >= 0
        i = j = 0
        while i < len(lower) - 1 or j < len(upper) - 1:
            if j == len(upper) - 1 or (i < len(lower) - 1 and
                                       lower[i + 1][axis] <= upper[j + 1][axis]):
                t = (lower[i], lower[i + 1], upper[j])
                i += 1
            else:
                t = (lower[i], upper[j + 1], upper[j])
                j += 1
            faces.append(("side", (t[0], t[2], t[1]) if flip else t))

    # Hole walls face the axis.
    for k in range(len(HOLES)):
        top_ring, bottom_ring = hole_tops[k], hole_bottoms[k]
        n = len(top_ring)
        for i in range(n):
            i1 = (i + 1) % n
            t = []
            quad(bottom_ring[i], top_ring[i], top_ring[i1], bottom_ring[i1], t)
            faces += [(("hole", k), x) for x in t]

    # Pocket walls, fillet rows and floor. Only the rim follows the top: below
    # it, straight pieces need their ends alone (and the loop's start).
    coarse = [i for i, (k, f) in enumerate(samples)
              if i == 0 or pieces[k][0] == "arc" or f == 0.0]
    rows = [[(rim[i][0], rim[i][1], WALL_BOTTOM_Z) for i in coarse]]
    for s in range(1, FILLET_SEGMENTS + 1):
        phi = (math.pi / 2) * s / FILLET_SEGMENTS
        inset = FILLET_RADIUS * (1 - math.cos(phi))
        z = WALL_BOTTOM_Z - FILLET_RADIUS * math.sin(phi)
        if s == FILLET_SEGMENTS:
            inset, z = FILLET_RADIUS, FLOOR_Z
        row = []
        for i in coarse:
            k, f = samples[i]
            x, y = piece_point(pieces[k], f, inset)
            row.append((x, y, z))
        rows.append(row)
    # The walls: from each bottom point a fan over the rim points up to the
    # next bottom point (one quad on the corner cylinders).
    n, m = len(rim), len(coarse)
    bottom = rows[0]
    for c in range(m):
        first, last = coarse[c], coarse[(c + 1) % m] if c + 1 < m else n
        piece = ("pocket", samples[first][0], True)
        for i in range(first, last):
            faces.append((piece, (rim[i], rim[(i + 1) % n], bottom[c])))
        faces.append((piece, (rim[last % n], bottom[(c + 1) % m], bottom[c])))
    for r in range(len(rows) - 1):
        upper, lower = rows[r], rows[r + 1]
        for c in range(m):
            c1 = (c + 1) % m
            t = []
            quad(upper[c], upper[c1], lower[c1], lower[c], t)
            faces += [(("pocket", samples[coarse[c]][0], False), x) for x in t]
    centre = (0.0, 0.0, FLOOR_Z)
    floor = rows[-1]
    for c in range(m):
        faces.append(("floor", (centre, floor[c], floor[(c + 1) % m])))
    return faces


def distance_to_face(face, p):
    """Distance from p to the exact surface under the face (a bound for the top)."""
    x, y, z = p
    if face == "top":
        return abs(z - top_z(x, y))
    if face in ("bottom", "side", "floor"):
        return 0.0  # planar faces: their triangles lie in them
    if face[0] == "hole":
        cx, cy = HOLES[face[1]]
        return abs(math.hypot(x - cx, y - cy) - HOLE_RADIUS)
    piece = pocket_pieces()[face[1]]
    wall = face[2]
    if piece[0] == "line":
        (x0, y0), (nx, ny) = piece[1], piece[3]
        d = (x - x0) * nx + (y - y0) * ny  # signed distance past the wall line
        if wall:
            return 0.0
        # The fillet: a cylinder along the wall line.
        return abs(math.hypot(d + FILLET_RADIUS, z - WALL_BOTTOM_Z) - FILLET_RADIUS)
    (cx, cy) = piece[1]
    rho = math.hypot(x - cx, y - cy)
    if wall:
        return abs(rho - CORNER_RADIUS)
    return abs(math.hypot(rho - (CORNER_RADIUS - FILLET_RADIUS), z - WALL_BOTTOM_Z) -
               FILLET_RADIUS)


def check_mesh(faces):
    tris = [t for _, t in faces]
    stored = [tuple(tuple(struct.unpack("<3f", struct.pack("<3f", *v))) for v in t) for t in tris]
    edges = {}
    for t in stored:
        for a, b in ((t[0], t[1]), (t[1], t[2]), (t[2], t[0])):
            if a == b:
                sys.exit("degenerate triangle %r" % (t,))
            edges[(a, b)] = edges.get((a, b), 0) + 1
    for (a, b), count in edges.items():
        if count != 1 or edges.get((b, a)) != 1:
            sys.exit("the mesh is not closed and oriented at edge %r %r" % (a, b))
    # Divergence theorem: the volume is positive when normals face out.
    volume = 0.0
    area = 0.0
    for a, b, c in tris:
        volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0
        u = [b[i] - a[i] for i in range(3)]
        v = [c[i] - a[i] for i in range(3)]
        n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        area += 0.5 * math.sqrt(sum(k * k for k in n))
    worst = 0.0
    weights = [(1 / 3, 1 / 3, 1 / 3), (0.5, 0.5, 0), (0, 0.5, 0.5), (0.5, 0, 0.5),
               (2 / 3, 1 / 6, 1 / 6), (1 / 6, 2 / 3, 1 / 6), (1 / 6, 1 / 6, 2 / 3)]
    for face, t in faces:
        for w in weights:
            p = tuple(w[0] * t[0][i] + w[1] * t[1][i] + w[2] * t[2][i] for i in range(3))
            worst = max(worst, distance_to_face(face, p))
    if worst > CHORD_TARGET:
        sys.exit("chord error %.5f mm exceeds %.4f mm" % (worst, CHORD_TARGET))
    return volume, area, worst


def write_stl(path, faces):
    with open(path, "wb") as out:
        header = b"Kavrel example mould insert, mm, chord error <= 0.002"
        out.write(header.ljust(80, b" "))
        out.write(struct.pack("<I", len(faces)))
        for _, (a, b, c) in faces:
            u = [b[i] - a[i] for i in range(3)]
            v = [c[i] - a[i] for i in range(3)]
            n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
            length = math.sqrt(sum(k * k for k in n)) or 1.0
            out.write(struct.pack("<12fH", *(k / length for k in n), *a, *b, *c, 0))


# ---------------------------------------------------------------------------
# IGES 5.3 writer: fixed 80-column records, one entity a directory pair.

def real(value):
    text = "%.12G" % value
    if text in ("0", "-0"):
        return "0."
    if "E" in text:
        mantissa, exponent = text.split("E")
        if "." not in mantissa:
            mantissa += "."
        return mantissa + "E" + exponent
    return text if "." in text else text + "."


def hollerith(text):
    return "%dH%s" % (len(text), text)


class IGESWriter:
    def __init__(self):
        self.entries = []  # (type, form, status, parameter tokens)

    def add(self, kind, tokens, form=0, status="00010000"):
        self.entries.append((kind, form, status, [str(kind)] + tokens))
        return 2 * len(self.entries) - 1

    def write(self, path, start_lines, global_tokens):
        def line(text, section, number):
            return "%-72s%s%7d\n" % (text, section, number)

        out = [line(t, "S", i + 1) for i, t in enumerate(start_lines)]
        glines = self._pack(global_tokens, 72)
        out += [line(t, "G", i + 1) for i, t in enumerate(glines)]
        directory, parameters = [], []
        for n, (kind, form, status, tokens) in enumerate(self.entries):
            de = 2 * n + 1
            plines = self._pack(tokens, 64)
            first = len(parameters) + 1
            for text in plines:
                parameters.append(line("%-64s%8d" % (text, de), "P", len(parameters) + 1))
            f = lambda v: "%8s" % v
            directory.append(line(f(kind) + f(first) + f(0) + f(0) + f(0) + f(0) + f(0) + f(0) +
                                  status, "D", de))
            directory.append(line(f(kind) + f(0) + f(0) + f(len(plines)) + f(form) + f("") +
                                  f("") + f("") + f(0), "D", de + 1))
        out += directory + parameters
        out.append(line("S%7dG%7dD%7dP%7d" % (len(start_lines), len(glines), len(directory),
                                              len(parameters)), "T", 1))
        with open(path, "w", newline="\n") as stream:
            stream.writelines(out)

    @staticmethod
    def _pack(tokens, width):
        """Whole tokens to a line, each followed by its delimiter."""
        lines, current = [], ""
        for k, token in enumerate(tokens):
            piece = token + (";" if k == len(tokens) - 1 else ",")
            if len(current) + len(piece) > width:
                lines.append(current)
                current = ""
            current += piece
        lines.append(current)
        return lines


class Curve:
    """A rational B-spline curve: degree, knots, weights, 3-D control points,
    parameter range."""

    def __init__(self, degree, knots, weights, points, start=None, end=None):
        self.degree, self.knots, self.weights, self.points = degree, knots, weights, points
        self.start = knots[degree] if start is None else start
        self.end = knots[-degree - 1] if end is None else end

    def reversed(self):
        total = self.knots[0] + self.knots[-1]
        return Curve(self.degree, [total - t for t in reversed(self.knots)],
                     list(reversed(self.weights)), list(reversed(self.points)),
                     total - self.end, total - self.start)

    def tokens(self, planar_normal=None):
        k = len(self.points) - 1
        rational = any(abs(w - 1.0) > 1e-15 for w in self.weights)
        planar = 1 if planar_normal else 0
        closed = 1 if all(abs(a - b) < 1e-12 for a, b in zip(self.points[0], self.points[-1])) else 0
        t = [str(k), str(self.degree), str(planar), str(closed), "0" if rational else "1", "0"]
        t += [real(v) for v in self.knots] + [real(w) for w in self.weights]
        for p in self.points:
            t += [real(c) for c in p]
        t += [real(self.start), real(self.end)]
        n = planar_normal or (0.0, 0.0, 1.0)
        t += [real(c) for c in n]
        return t


def line_curve(a, b):
    return Curve(1, [0.0, 0.0, 1.0, 1.0], [1.0, 1.0], [a, b])


W45 = math.sqrt(0.5)


def arc_curve(centre, radius, a0, a1, z=0.0, clockwise=False):
    """An exact arc of at most 90 degrees per piece, about +z; clockwise runs it
    the other way."""
    pieces = max(1, int(math.ceil((a1 - a0) / 90.0 - 1e-9)))
    step = (a1 - a0) / pieces
    knots = [0.0] * 3
    weights, points = [], []
    for i in range(pieces):
        s = math.radians(a0 + i * step)
        e = math.radians(a0 + (i + 1) * step)
        m = (s + e) / 2
        w = math.cos((e - s) / 2)
        p0 = (centre[0] + radius * math.cos(s), centre[1] + radius * math.sin(s), z)
        p1 = (centre[0] + radius / w * math.cos(m), centre[1] + radius / w * math.sin(m), z)
        if i == 0:
            points.append(p0)
            weights.append(1.0)
        points.append(p1)
        weights.append(w)
        p2 = (centre[0] + radius * math.cos(e), centre[1] + radius * math.sin(e), z)
        points.append(p2)
        weights.append(1.0)
        knots += [float(i + 1)] * 2
    knots = knots[:-2] + [float(pieces)] * 3
    curve = Curve(2, knots, weights, points)
    return curve.reversed() if clockwise else curve


def hermite_curve(position, derivative, t0, t1, segments):
    """A cubic through position(t) at the segment ends with the given
    derivatives: a piecewise Bezier with triple inner knots."""
    knots = [0.0] * 4
    points = []
    for i in range(segments):
        a = t0 + (t1 - t0) * i / segments
        b = t0 + (t1 - t0) * (i + 1) / segments
        h = (b - a) / 3.0
        pa, pb = position(a), position(b)
        da, db = derivative(a), derivative(b)
        if i == 0:
            points.append(pa)
        points.append(tuple(pa[c] + h * da[c] for c in range(3)))
        points.append(tuple(pb[c] - h * db[c] for c in range(3)))
        points.append(pb)
        knots += [float(i + 1)] * 3
    knots = knots[:-3] + [float(segments)] * 4
    curve = Curve(3, knots, [1.0] * len(points), points)
    return curve


def evaluate(curve, t):
    """Point of the rational curve at t (de Boor on homogeneous points)."""
    p, knots = curve.degree, curve.knots
    n = len(curve.points)
    s = p
    while s < n - 1 and t >= knots[s + 1]:
        s += 1
    d = [[curve.points[j][c] * curve.weights[j] for c in range(3)] + [curve.weights[j]]
         for j in range(s - p, s + 1)]
    for r in range(1, p + 1):
        for j in range(p, r - 1, -1):
            i = j + s - p
            alpha = (t - knots[i]) / (knots[i + p - r + 1] - knots[i])
            d[j] = [(1 - alpha) * d[j - 1][c] + alpha * d[j][c] for c in range(4)]
    return tuple(d[p][c] / d[p][3] for c in range(3))


def top_derivative(x, y, dx, dy):
    """The top's height change along (dx, dy), by central differences."""
    h = 1e-5
    return (top_z(x + h * dx, y + h * dy) - top_z(x - h * dx, y - h * dy)) / (2 * h)


def circle_on_top(centre, radius, a0, a1, segments):
    """The top's intersection with the vertical cylinder, as a cubic fit from
    angle a0 to a1 in degrees (a1 < a0 runs clockwise)."""
    cx, cy = centre

    def position(a):
        r = math.radians(a)
        return top_point(cx + radius * math.cos(r), cy + radius * math.sin(r))

    def derivative(a):
        r = math.radians(a)
        k = math.radians(1.0) * radius
        dx, dy = -math.sin(r), math.cos(r)
        x, y = cx + radius * math.cos(r), cy + radius * math.sin(r)
        return (k * dx, k * dy, k * top_derivative(x, y, dx, dy))

    curve = hermite_curve(position, derivative, a0, a1, segments)
    # Its parameter runs over [0, segments]: check it against the exact curve.
    worst = 0.0
    for i in range(segments * 8 + 1):
        t = segments * i / (segments * 8.0)
        p = evaluate(curve, t)
        worst = max(worst, abs(math.hypot(p[0] - cx, p[1] - cy) - radius),
                    abs(p[2] - top_z(p[0], p[1])))
    if worst > FIT_TOLERANCE:
        sys.exit("trimming curve fit %.2e mm off its faces" % worst)
    return curve


def hole_rim_in_parameters(centre, segments):
    """The top's intersection with a hole wall in the wall's parameters
    (height fraction of HOLE_LINE_TOP, angle in radians), as a cubic fit."""
    cx, cy = centre

    def position(a):
        x, y = cx + HOLE_RADIUS * math.cos(a), cy + HOLE_RADIUS * math.sin(a)
        return (top_z(x, y) / HOLE_LINE_TOP, a, 0.0)

    def derivative(a):
        dx, dy = -math.sin(a), math.cos(a)
        x, y = cx + HOLE_RADIUS * math.cos(a), cy + HOLE_RADIUS * math.sin(a)
        return (HOLE_RADIUS * top_derivative(x, y, dx, dy) / HOLE_LINE_TOP, 1.0, 0.0)

    curve = hermite_curve(position, derivative, 0.0, 2 * math.pi, segments)
    worst = 0.0
    for i in range(segments * 8 + 1):
        p = evaluate(curve, segments * i / (segments * 8.0))
        x, y = cx + HOLE_RADIUS * math.cos(p[1]), cy + HOLE_RADIUS * math.sin(p[1])
        worst = max(worst, abs(p[0] * HOLE_LINE_TOP - top_z(x, y)))
    if worst > FIT_TOLERANCE:
        sys.exit("hole trimming curve fit %.2e mm off the top" % worst)
    return curve


def iso_curve(along_x, fixed, low, high):
    """The top's exact iso-curve at x = fixed (along y) or y = fixed (along
    x), restricted to [low, high]."""
    if along_x:
        s, nv = basis(V_KNOTS, fixed)
        points = []
        for i, x in enumerate(U_NODES):
            z = sum(nv[b] * TOP_Z[s - DEGREE + b][i] for b in range(DEGREE + 1))
            points.append((x, fixed, z))
        return Curve(DEGREE, U_KNOTS, [1.0] * len(points), points, low, high)
    s, nu = basis(U_KNOTS, fixed)
    points = []
    for j, y in enumerate(V_NODES):
        z = sum(nu[a] * TOP_Z[j][s - DEGREE + a] for a in range(DEGREE + 1))
        points.append((fixed, y, z))
    return Curve(DEGREE, V_KNOTS, [1.0] * len(points), points, low, high)


def write_iges(path):
    w = IGESWriter()
    dependent_curve = "00010500"

    def curve(c):
        return w.add(126, c.tokens(), status=dependent_curve)

    def composite(curves):
        keys = [curve(c) for c in curves]
        return w.add(102, [str(len(keys))] + [str(k) for k in keys], status=dependent_curve)

    def on_surface(surface, uv, model, preference):
        b = composite(uv) if uv else 0
        c = composite(model)
        return w.add(142, ["0", str(surface), str(b), str(c), str(preference)],
                     status=dependent_curve)

    def trimmed(surface, outer, inner=()):
        tokens = [str(surface), "1" if outer else "0", str(len(inner)), str(outer or 0)]
        return w.add(144, tokens + [str(k) for k in inner], status="00000000")

    def point(p):
        return w.add(116, [real(c) for c in p])

    def direction(d):
        return w.add(123, [real(c) for c in d], status="00010200")

    def plane(at, normal):
        return w.add(190, [str(point(at)), str(direction(normal))])

    def cylinder(centre, radius):
        return w.add(192, [str(point((centre[0], centre[1], 0.0))),
                           str(direction((0.0, 0.0, 1.0))), real(radius)])

    def bspline_surface(du, dv, uknots, vknots, weights, points):
        """Control points and weights with u running fastest."""
        k1, k2 = len(uknots) - du - 2, len(vknots) - dv - 2
        rational = any(abs(x - 1.0) > 1e-15 for x in weights)
        t = [str(k1), str(k2), str(du), str(dv), "0", "0", "0" if rational else "1", "0", "0"]
        t += [real(v) for v in uknots] + [real(v) for v in vknots]
        t += [real(x) for x in weights]
        for p in points:
            t += [real(c) for c in p]
        t += [real(uknots[du]), real(uknots[-du - 1]), real(vknots[dv]), real(vknots[-dv - 1])]
        return w.add(128, t)

    def uv(c):
        return Curve(c.degree, c.knots, c.weights, [(p[0], p[1], 0.0) for p in c.points],
                     c.start, c.end)

    faces = 0
    # The top: natural outline, pocket and holes as inner loops (clockwise).
    top_points = [(U_NODES[i], V_NODES[j], TOP_Z[j][i])
                  for j in range(len(V_NODES)) for i in range(len(U_NODES))]
    top = bspline_surface(DEGREE, DEGREE, U_KNOTS, V_KNOTS, [1.0] * len(top_points), top_points)
    inner = []
    pieces = pocket_pieces()
    rim_model, rim_uv = [], []
    for piece in pieces:
        if piece[0] == "line":
            (x0, y0), (x1, y1) = piece[1], piece[2]
            if x0 == x1:
                model = iso_curve(False, x0, min(y0, y1), max(y0, y1))
            else:
                model = iso_curve(True, y0, min(x0, x1), max(x0, x1))
            if (x1 - x0) + (y1 - y0) < 0:
                model = model.reversed()
            flat = line_curve((x0, y0, 0.0), (x1, y1, 0.0))
        else:
            model = circle_on_top(piece[1], CORNER_RADIUS, piece[2], piece[3], 24)
            flat = arc_curve(piece[1], CORNER_RADIUS, piece[2], piece[3])
        rim_model.append(model)
        rim_uv.append(flat)
    inner.append(on_surface(top, [c.reversed() for c in reversed(rim_uv)],
                            [c.reversed() for c in reversed(rim_model)], 1))
    hole_rims = []
    for centre in HOLES:
        rim = circle_on_top(centre, HOLE_RADIUS, 360.0, 0.0, 48)
        hole_rims.append(rim)
        inner.append(on_surface(top, [arc_curve(centre, HOLE_RADIUS, 0.0, 360.0, clockwise=True)],
                                [rim], 1))
    trimmed(top, 0, inner)
    faces += 1

    # The bottom, seen from below: outline counter-clockwise about -z.
    bottom = plane((0.0, 0.0, 0.0), (0.0, 0.0, -1.0))
    corners = [(-X_HALF, -Y_HALF, 0.0), (-X_HALF, Y_HALF, 0.0), (X_HALF, Y_HALF, 0.0),
               (X_HALF, -Y_HALF, 0.0)]
    outline = on_surface(bottom, None,
                         [line_curve(corners[i], corners[(i + 1) % 4]) for i in range(4)], 2)
    holes = [on_surface(bottom, None, [arc_curve(c, HOLE_RADIUS, 0.0, 360.0)], 2) for c in HOLES]
    trimmed(bottom, outline, holes)
    faces += 1

    # Side walls, outward normals; the bottom edge runs along z x n.
    for normal in ((1.0, 0.0), (0.0, 1.0), (-1.0, 0.0), (0.0, -1.0)):
        nx, ny = normal
        dx, dy = -ny, nx
        hx, hy = X_HALF, Y_HALF
        # The wall's ends, first where the bottom edge starts.
        mid = (nx * hx, ny * hy)
        half = hy if nx else hx
        a = (mid[0] - dx * half, mid[1] - dy * half)
        b = (mid[0] + dx * half, mid[1] + dy * half)
        wall = plane((mid[0], mid[1], 0.0), (nx, ny, 0.0))
        if nx:
            rim = iso_curve(False, mid[0], -hy, hy)
        else:
            rim = iso_curve(True, mid[1], -hx, hx)
        # The rim runs with +x or +y; the top edge runs from b to a.
        if (b[0] - a[0]) + (b[1] - a[1]) > 0:
            rim = rim.reversed()
        loop = [line_curve((a[0], a[1], 0.0), (b[0], b[1], 0.0)),
                line_curve((b[0], b[1], 0.0), top_point(*b)), rim,
                line_curve(top_point(*a), (a[0], a[1], 0.0))]
        trimmed(wall, on_surface(wall, None, loop, 2))
        faces += 1

    # Hole walls: surfaces of revolution of a vertical line (u along it, 0
    # at z = 0 and 1 at HOLE_LINE_TOP; v the angle in radians), trimmed in
    # parameter space by one loop: up the seam, round the top, down the
    # seam, back round the bottom. In parameter space the loop spans a whole
    # turn, so the face reads as a whole cylinder.
    for centre, rim in zip(HOLES, hole_rims):
        cx, cy = centre
        axis = w.add(110, [real(v) for v in (cx, cy, 0.0, cx, cy, 1.0)])
        line = w.add(110, [real(v) for v in (cx + HOLE_RADIUS, cy, 0.0, cx + HOLE_RADIUS, cy,
                                             HOLE_LINE_TOP)])
        wall = w.add(120, [str(axis), str(line), real(0.0), real(2 * math.pi)])
        seam_bottom = (cx + HOLE_RADIUS, cy, 0.0)
        seam_top = top_point(cx + HOLE_RADIUS, cy)
        up = seam_top[2] / HOLE_LINE_TOP
        model = [line_curve(seam_bottom, seam_top), circle_on_top(centre, HOLE_RADIUS, 0.0, 360.0, 48),
                 line_curve(seam_top, seam_bottom),
                 arc_curve(centre, HOLE_RADIUS, 0.0, 360.0, clockwise=True)]
        flat = [line_curve((0.0, 0.0, 0.0), (up, 0.0, 0.0)), hole_rim_in_parameters(centre, 48),
                line_curve((up, 2 * math.pi, 0.0), (0.0, 2 * math.pi, 0.0)),
                line_curve((0.0, 2 * math.pi, 0.0), (0.0, 0.0, 0.0))]
        trimmed(wall, on_surface(wall, flat, model, 1))
        faces += 1

    # Pocket walls: planes facing into the pocket and corner cylinders, each
    # counter-clockwise about its surface's own normal.
    for piece, model in zip(pieces, rim_model):
        if piece[0] == "line":
            (x0, y0), (x1, y1), (nx, ny) = piece[1], piece[2], piece[3]
            wall = plane((x0, y0, WALL_BOTTOM_Z), (-nx, -ny, 0.0))
            low0, low1 = (x0, y0, WALL_BOTTOM_Z), (x1, y1, WALL_BOTTOM_Z)
            loop = [line_curve(low1, low0), line_curve(low0, top_point(x0, y0)),
                    model, line_curve(top_point(x1, y1), low1)]
        else:
            centre, a0, a1 = piece[1], piece[2], piece[3]
            wall = w.add(192, [str(point((centre[0], centre[1], 0.0))),
                               str(direction((0.0, 0.0, 1.0))), real(CORNER_RADIUS)])
            p0, p1 = piece_point(piece, 0.0), piece_point(piece, 1.0)
            loop = [arc_curve(centre, CORNER_RADIUS, a0, a1, WALL_BOTTOM_Z),
                    line_curve((p1[0], p1[1], WALL_BOTTOM_Z), top_point(*p1)), model.reversed(),
                    line_curve(top_point(*p0), (p0[0], p0[1], WALL_BOTTOM_Z))]
        trimmed(wall, on_surface(wall, None, loop, 2))
        faces += 1

    # Floor fillets, exact rational surfaces facing into the pocket: across
    # the fillet (u, quadratic) from the wall to the floor, along the outline (v).
    for piece in pieces:
        profile = [(0.0, WALL_BOTTOM_Z), (0.0, FLOOR_Z), (FILLET_RADIUS, FLOOR_Z)]  # (inset, z)
        pweights = [1.0, W45, 1.0]
        weights, points = [], []
        if piece[0] == "line":
            (x0, y0), (x1, y1), (nx, ny) = piece[1], piece[2], piece[3]
            for end in ((x0, y0), (x1, y1)):
                for (inset, z), pw in zip(profile, pweights):
                    points.append((end[0] - inset * nx, end[1] - inset * ny, z))
                    weights.append(pw)
            vknots = [0.0, 0.0, 1.0, 1.0]
        else:
            centre, a0, a1 = piece[1], piece[2], piece[3]
            around = arc_curve((0.0, 0.0), 1.0, a0, a1)
            for direction_point, aw in zip(around.points, around.weights):
                for (inset, z), pw in zip(profile, pweights):
                    r = CORNER_RADIUS - inset
                    points.append((centre[0] + r * direction_point[0],
                                   centre[1] + r * direction_point[1], z))
                    weights.append(pw * aw)
            vknots = [0.0, 0.0, 0.0, 1.0, 1.0, 1.0]
        uknots = [0.0, 0.0, 0.0, 1.0, 1.0, 1.0]
        surface = bspline_surface(2, len(vknots) // 2 - 1, uknots, vknots, weights, points)
        # Bounded by its own edges, given in both spaces: a fillet is then a
        # known part of a turn to whoever looks for cylinders.
        nu = 3
        nv = len(points) // nu
        row = lambda j: Curve(2, uknots, weights[j * nu:(j + 1) * nu], points[j * nu:(j + 1) * nu])
        column = lambda i: Curve(nv - 1, vknots, weights[i::nu], points[i::nu])
        corners = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0), (0.0, 1.0, 0.0)]
        flat = [line_curve(corners[k], corners[(k + 1) % 4]) for k in range(4)]
        model = [row(0), column(nu - 1), row(nv - 1).reversed(), column(0).reversed()]
        trimmed(surface, on_surface(surface, flat, model, 1))
        faces += 1

    # The floor, facing up, inside the fillets.
    floor = plane((0.0, 0.0, FLOOR_Z), (0.0, 0.0, 1.0))
    loop = []
    for piece in pieces:
        if piece[0] == "line":
            a, b = piece_point(piece, 0.0, FILLET_RADIUS), piece_point(piece, 1.0, FILLET_RADIUS)
            loop.append(line_curve((a[0], a[1], FLOOR_Z), (b[0], b[1], FLOOR_Z)))
        else:
            loop.append(arc_curve(piece[1], CORNER_RADIUS - FILLET_RADIUS, piece[2], piece[3],
                                  FLOOR_Z))
    trimmed(floor, on_surface(floor, None, loop, 2))
    faces += 1

    date = "20261217.000000"
    global_tokens = [
        "1H,", "1H;", hollerith("insert"), hollerith("insert.igs"),
        hollerith("Kavrel examples"), hollerith("make-insert.py 1.0"), "32", "38", "6", "308",
        "15", hollerith("insert"), "1.", "2", "2HMM", "1", "0.1", hollerith(date), "1.E-05",
        "200.", hollerith("Kavrel"), hollerith("Kavrel"), "11", "0", hollerith(date)]
    w.write(path, ["Example mould insert 120 x 80 x 40 mm: freeform top, pocket with",
                   "filleted floor, four through holes. Written by make-insert.py."],
            global_tokens)
    return faces


def main():
    faces = build_mesh()
    volume, area, worst = check_mesh(faces)
    write_stl(os.path.join(HERE, "insert.stl"), faces)
    count = write_iges(os.path.join(HERE, "insert.igs"))
    zs = [v[2] for _, t in faces for v in t]
    print("faces %d, triangles %d, area %.3f mm2, volume %.3f mm3" % (count, len(faces), area,
                                                                       volume))
    print("height %.4f to %.4f mm, chord error %.5f mm" % (min(v for v in zs if v > 30),
                                                          max(zs), worst))


if __name__ == "__main__":
    main()
