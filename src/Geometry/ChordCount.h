#pragma once

// The one chord-count rule of planar, vertical and helical arcs: how many equal
// chords follow an arc of the given radius and sweep (radians) so that no chord
// lies farther than the tolerance (chord height, mm) from the arc. At least 1.
// A tolerance that is not positive, or so small against the radius that the
// chord angle vanishes, raises "Bad input data.".
int SegmentCountForArc(double radius, double sweep, double tolerance);
