#pragma once

// The one chord-count rule of planar, vertical and helical arcs: how many equal
// chords follow an arc of the given radius and sweep (radians) so that no chord
// lies farther than the tolerance (chord height, mm) from the arc. At least 1.
// A tolerance that is not positive is the unset tolerance: the arc becomes the
// one chord from its start to its end. A NaN tolerance or sweep, a negative
// sweep, or a tolerance too small for the radius's precision (the chord angle
// rounds to 0) raises "Bad input data.".
int SegmentCountForArc(double radius, double sweep, double tolerance);
