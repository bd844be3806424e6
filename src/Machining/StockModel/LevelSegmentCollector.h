#pragma once
#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
#include "Machining/ToolBoxSet/SegmentVisitor.h"

class ToolBoxSet;

// Collects the heights at which a tool box set's segments run level: a
// straight segment or chord whose ends have the same height adds it once
// (not again while it equals the last one added), within [MinZ, MaxZ];
// any other counts as sloped. Arcs go in as chords within 0.1 mm. A plain
// record walked by one thread.
class CLevelSegmentCollector
{
public:
    static constexpr double kChordTolerance = 0.1;  // mm

    // The level rule for a segment whose ends stand at z0 and z1.
    void AddLevel(float z0, float z1);
    // An arc in a vertical plane, upper (clockwise flag set) or lower half;
    // a radius of 0 or less, or one that is not a number, is its chord.
    void AddArc(bool clockwise, const Cxyz<float>& start, const Cxyz<float>& centre,
                const Cxyz<float>& end);

    // The walks' visitor operations.
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag&);
    void Helix(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    void VerticalArc(bool upper, const Cxyz<double>& start, const Cxyz<double>& centre,
                     const Cxyz<double>& end, const SSegmentTag&);
    void VerticalChord(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag)
    {
        Line(start, end, tag);
    }

    // Walks every element of the set with the offset of its corner radius.
    void CollectSet(ToolBoxSet& set);

    std::vector<float> Levels;
    std::vector<float> OffsetLevels;
    float LastLevel = 0;
    std::uint8_t HasLevel = 0;
    float LevelOffset = 0;
    std::int32_t SegmentCount = 0;
    std::int32_t SlopedCount = 0;
    float MinZ = 0, MaxZ = 0;
};

// The Z levels of a 2D stock model, highest first: from top down to bottom
// at least minStep apart (but the last) and at most maxStep, taking the
// heights of flat moves first, then those raised by the corner radius, then
// steps of maxStep. levels and offsetLevels come from a collector whose
// Levels began with bottom and top.
std::vector<float> ChooseStockZLevels(std::vector<float> levels, std::vector<float> offsetLevels,
                                      float top, float minStep, float maxStep);
