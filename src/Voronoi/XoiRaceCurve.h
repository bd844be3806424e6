#pragma once
#include <cstdint>

#include "Geometry/Cxy.h"

class XoiDiagram;
struct PositionOffset;

// What a race curve needs of the toolpath it is written into: one pass of
// straight and arc moves at the toolpath's current height. Each flag tells
// whether the point is a contact point.
class IRaceCurveSink
{
public:
    virtual double Height() const = 0;
    virtual void BeginPass(const Cxy<double>& point, bool flag, std::int32_t passKind) = 0;
    virtual void AddPoint(const Cxy<double>& point, bool flag) = 0;
    // radius -1: the distance of the point from the centre.
    virtual void AddArcPoint(const Cxy<double>& point, const Cxy<double>& centre, double radius,
                             bool clockwise, bool suppressLongArcMark, bool flag) = 0;
    // Hands the pending last point of the pass to its segments.
    virtual void FinishPass() = 0;

protected:
    ~IRaceCurveSink() = default;
};

// Writes the loop of one record as one closed pass: straight moves along
// offset lines, arcs along offset circles and rounded corners, sized up to
// the record's Limit, merged where neighbours climb to a common vertex and
// made sharp again where an arc would be below the three minima. maxRadius
// -1 sets no maximum. A record whose loop crosses no edge is skipped with a
// warning line.
void MakeCyclicRaceCurve(const XoiDiagram& diagram, IRaceCurveSink& toolpath,
                         const PositionOffset& record, double minDeviation, double maxRadius,
                         double minRadius, double minChord, std::int32_t passKind, bool allContact);
