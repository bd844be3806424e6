#pragma once
#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Geometry/FloatBox.h"
#include "Machining/ToolBoxSet/SegmentVisitor.h"

class CCutter;
class ToolBoxSet;

// The result of a chop: how low a tip-up cutter at (x, y) stands under a set
// of segments, the point that set it and the contact vector (the point's
// horizontal offset from the axis and a vertical part by profile zone).
class CSChopL
{
public:
    virtual ~CSChopL() = default;

    double x = 0, y = 0;
    double height = 0;  // only ever lowered
    Cxyz<double> contact{};
    Cxyz<double> vector{0, 0, 1.0};
};

// The chop query: the least, over every point of the segments within the
// cutter's reach, of the point's z plus the profile height at its
// horizontal distance from (x, y), starting from a given height. Over a
// tool box set's cells or handed bare segments and arcs; a visitor of the
// tool box set's walks. A plain record on the caller's stack; one thread.
class CToolChopPos : public CSChopL
{
public:
    // A cutter whose profile table the contact codes cannot address raises
    // "Bad input data.", as does a non-finite position or start height.
    CToolChopPos(double x, double y, double startHeight, const CCutter& cutter,
                 double arcTolerance);

    // Over the cells within reach of (x, y), or element by element (with
    // the rotation) when the set has none. Each segment is chopped once.
    void ChopToolBoxSet(ToolBoxSet& set, const Quaternion& rotation);

    void ChopPoint(const Cxyz<double>& point);
    void ChopSegment(const Cxyz<double>& start, const Cxyz<double>& end);
    // A flat arc whose z runs linearly from start to end, as chords.
    void ChopArc(const Cxyz<float>& start, const Cxyz<float>& centre, const Cxyz<float>& end,
                 bool clockwise, double tolerance);
    // An arc in a vertical plane, upper or lower half, as chords.
    void Chop3DArc(bool upper, const Cxyz<double>& start, const Cxyz<double>& centre,
                   const Cxyz<double>& end, double tolerance);

    // The tool box set walks' operations.
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    void VerticalArc(bool upper, const Cxyz<double>& start, const Cxyz<double>& centre,
                     const Cxyz<double>& end, const SSegmentTag& tag);
    // A built set's chord of a vertical arc.
    void VerticalChord(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    bool AcceptsFrag(const FloatBox& range) const;

    // The profile height at squared distance d2, -1 beyond the reach: the
    // least a point at that distance can add to its z.
    double ProfileBound(double d2) const;
    double Reach() const { return m_reach; }

    const CCutter* cutter;
    FloatBox box;  // the reach around (x, y), z up to the start height
    double arcTolerance;

private:
    struct SZone
    {
        double offset;
        Cxyz<double> vector;
    };
    // The profile zone at horizontal offset (dx, dy) from the axis; the
    // caller has checked the reach.
    SZone ZoneAt(double dx, double dy, double d2) const;
    bool Take(const Cxyz<double>& point, const SZone& zone);
    // The least height over the parameters [a, b] of P + s D, all within
    // reach and all in one zone family (inner or cone); best and its point
    // lowered in place.
    void MinimiseInner(const Cxyz<double>& p, const Cxyz<double>& d, double a, double b,
                       double& best, double& bestS) const;
    // Halves [lo, hi] towards where falling(s) turns false, then considers
    // both ends of what is left.
    template <class Falling>
    void Bisect(double lo, double hi, Falling&& falling, const Cxyz<double>& p,
                const Cxyz<double>& d, double& best, double& bestS) const;
    void MinimiseCone(const Cxyz<double>& p, const Cxyz<double>& d, double t, double c, double a,
                      double b, double& best, double& bestS) const;
    void Consider(const Cxyz<double>& p, const Cxyz<double>& d, double s, double& best,
                  double& bestS) const;
    double HeightAt(const Cxyz<double>& p, const Cxyz<double>& d, double s) const;

    double m_r0 = 0, m_z0 = 0, m_r1 = 0, m_z1 = 0;
    bool m_cone = false;
    double m_reach = 0;
    double m_reachSquared = 0;
    double m_innerSquared = 0;  // r0^2 with a cone, the reach^2 without
};
