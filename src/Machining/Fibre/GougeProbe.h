#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"

class CCutter;

// What the gouge probe needs of the triangle box set of the surfaces under
// test: a reference height of its cell grid, its extent, its preparation
// for a cutter over a box, and the drop of a tool. The cell grid and
// triangle box set answer it.
class IGougeBoxSet
{
public:
    virtual ~IGougeBoxSet() = default;
    virtual double ReferenceHeight() const = 0;
    // validity, xmin, xmax, ymin, ymax, zmin, zmax
    virtual void Extent(float (&extent)[7]) const = 0;
    virtual void Prepare(const CCutter& cutter, const float (&box)[7], float distance) = 0;
    // The tip height at which the tool, lowered at (x, y) from startTip,
    // comes to rest (startTip when it meets nothing).
    virtual double Drop(const CCutter& tool, double x, double y, double startTip) const = 0;
};

// The toolpath checker's test of one position against the surfaces that
// must not be cut: whether dropping the tool there would lift it, and by
// how much. Made by the checker for one set of surfaces and a tool shape;
// used on the checker's thread.
class CGougeProbe
{
public:
    // The box is grown by the tool's widest radius and set in height about
    // the box set's reference; the box set is prepared for a cutter of the
    // tool shape's radii.
    CGougeProbe(std::shared_ptr<IGougeBoxSet> boxSet, CEntityKey surfaces, const CCutter& toolShape,
                double distance, const float (&box)[7], double offset);

    // (0, 0) without a gouge; kind 1 when both tools lift alike, 2 when they
    // differ, with the larger lift as depth.
    std::pair<std::uint8_t, double> Probe(const Cxyz<double>& position, const CCutter& first,
                                          const CCutter& second, double offsetB) const;

    CEntityKey surfaces;
    double cornerRadius = 0;
    double radius = 0;
    double distance = 0;
    std::shared_ptr<IGougeBoxSet> boxSet;
    float box[7] = {0, 0, 0, 0, 0, 0, 0};
    double offset = 0;  // between toolpath positions and the tool tip
};
