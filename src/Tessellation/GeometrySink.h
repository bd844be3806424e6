#pragma once
#include <cstdint>

#include "Core/Cxyz.h"

// What the geometry output of the tessellated evaluators writes into: points
// one at a time, each with a 64-bit tag that the writer chooses (a toolpath
// frag tags each point with the grid index of the segment it ends). The sink
// decides what the points become; it is used by one thread.
class CGeometrySink
{
public:
    virtual ~CGeometrySink() = default;
    virtual void AddPoint(const Cxyz<double>& point, std::uint64_t tag) = 0;
};

// Arcs handed to a geometry sink as the points of the polyline that follows
// them within kChordTolerance (in at most 256 chords), every point with the
// one tag. The start is
// added only for the first segment of a run (notFirst clear), so that
// consecutive segments share their joints; the end is always added, exactly.
class PolylineSink
{
public:
    static constexpr double kChordTolerance = 0.001;  // mm

    // About a vertical axis, clockwise seen from above when the flag is set;
    // the height runs linearly with the angle from the start's to the end's.
    static void AddHelix(CGeometrySink& sink, bool clockwise, const Cxyz<double>& start,
                         const Cxyz<double>& centre, const Cxyz<double>& end, bool notFirst,
                         std::uint64_t tag);
    // In the vertical plane through the chord, over the top of its circle
    // when upper is set, below the centre's height otherwise.
    static void AddVerticalArc(CGeometrySink& sink, bool upper, const Cxyz<double>& start,
                               const Cxyz<double>& centre, const Cxyz<double>& end, bool notFirst,
                               std::uint64_t tag);
};
