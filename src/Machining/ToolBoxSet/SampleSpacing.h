#pragma once
#include <cstdint>

#include "Geometry/Cxy.h"
#include "Core/Cxyz.h"
#include "Machining/Tools/CutterContact.h"

class CCutter;

// A cutter position with its contact, as the samplers of fibres, scan
// lines, pencil chains and link moves keep it.
struct SSpacingSample
{
    Cxyz<double> position;
    SCutterContact contact;
};

struct SSpacingSampleF
{
    Cxyz<float> position;
    SCutterContact contact;
};

// A position of a region profile between two loop points: where the cutter
// stands at the slice, its contact normal ((0, 0, 1) without a contact),
// whether the contact filter rejects it, and its parameter along the span
// (-1 off the span).
struct SHzpos
{
    double x = 0, y = 0, z = 0;
    Cxyz<float> normal{0, 0, 1};
    std::uint8_t rejected = 0;
    float parameter = -1;
};

// How deep a chord of the given length whose ends lie outside a ball of
// that radius can come into it: r - sqrt(r^2 - (c/2)^2). The free tip
// positions of a cutter are those outside the model grown by the cutter,
// and that set's boundary is rounded by at least the corner radius; so a
// chord between two positions that touch without cutting cuts no deeper
// than this. Infinite for a corner of no radius or a chord too long.
double ChordSagitta(double chord, double radius);

// How far a convex path from a to b can rise over its chord, in the
// vertical plane along the unit XY direction along, when its tangents at
// the ends are those the contact normals (into the cutter) give: the height
// of the triangle that the tangents make over the chord. Nothing when the
// path leaves a tangent below the chord at either end, as a convex path
// then stays under it; infinite when the tangents do not meet over it.
double TangentBulge(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<float>& normalA,
                    const Cxyz<float>& normalB, const Cxy<double>& along);
// TangentBulge of a path that may turn between its ends: one that leaves
// an end below the chord and the other above it, as over the top edge of a
// wall down to its foot, is convex on neither side, and the tangent below
// bounds nothing. The path still keeps to the chord's span along, so the
// vertical through that end takes that tangent's place: over a wall, the
// bulge is about as wide as the ends lie apart in XY. Nothing when the path
// leaves both ends below the chord.
double TurningTangentBulge(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<float>& normalA,
                           const Cxyz<float>& normalB, const Cxy<double>& along);

// Whether two neighbouring cutter samples lie too far apart, so that one
// goes between them, and where along a segment the next sample goes: by XY
// spacing, Z step, change of contact normal, steepness of the contact and
// the cusp the cutter would leave. A limit of -1 is switched off wherever
// it is read. A plain record that callers copy into their own state; the
// cutter is not owned. Any thread.
class SampleSpacingTest
{
public:
    // A cutter whose profile table the contact codes cannot address raises
    // "Bad input data.".
    SampleSpacingTest(double minimumSpacing, double maximumSpacing, double normalLimit,
                      double maximumZStep, const CCutter& cutter, double steepnessAngle,
                      double contactDistanceLimit);

    bool NeedsSplit(const SSpacingSample& a, const SSpacingSample& b) const;
    // Whether the cutter could come deeper than chordTolerance into the model
    // along the chord between two positions on it, as far as the chord's
    // length, the corner radius and the contact normals tell: false when it
    // is shorter in XY than the tolerance (the cutter along it then lies
    // within that distance sideways of one raised over its lower end). With
    // mayTurn, by TurningTangentBulge: the path may turn between the ends.
    bool ChordMayGouge(const SSpacingSample& a, const SSpacingSample& b,
                       bool mayTurn = false) const;
    bool NeedsSplitContacts(const SSpacingSampleF& a, const SSpacingSampleF& b) const;
    bool NeedsSplitOffset(const CCutter& offsetCutter, const Cxyz<float>& a, const Cxyz<float>& b,
                          const SSpacingSampleF& contactA, const SSpacingSampleF& contactB) const;
    // Whether a position is needed between two profile positions; with
    // range set, a pair of which one normal's z lies in [zlo, zhi] and the
    // other's not always is.
    bool NeedsProfileSplit(const SHzpos& p, const SHzpos& q, bool range, double zlo,
                           double zhi) const;
    bool ContactsDiffer(const SSpacingSampleF& a, const SSpacingSampleF& b) const;
    bool NormalsDiffer(const SSpacingSample& a, const SSpacingSample& b) const;
    // The squared height of the cusp between two positions dxy2 apart in XY
    // (squared) and dz in Z.
    double CuspHeight(double dxy2, double dz) const;
    // The fraction of the segment (direction not normalised, of the given
    // length) where the next sample after t0 goes, for a contact normal.
    double NextSampleFraction(double t0, double directionX, double directionY, double length,
                              const Cxyz<float>& normal) const;
    // The spacing that leaves the cusp limit on a slope of (cos, sin).
    double StepForCusp(double c, double s) const;

    double minimumSpacing;
    double cuspLimit = -1;
    double chordTolerance = -1;  // mm, off at -1
    double maximumSpacing;
    double normalLimit;
    double maximumZStep;
    std::int32_t profileFilter;
    std::uint8_t keepFlagged = 0;
    const CCutter* cutter;
    double steepnessCos = -1;
    double steepnessSinSquared = -1;
    double contactDistanceLimit = -1;
    double contactDistanceSquared = -1;
};
