#pragma once
#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"
#include "Machining/ToolBoxSet/SegmentVisitor.h"

// Code bits of the raw rows the tool box set tests build.
inline constexpr std::uint64_t kClockwise = 0x4000000;
inline constexpr std::uint64_t kAnticlockwise = 0x5000000;
inline constexpr std::uint64_t kUpperVertical = 0x6000000;
inline constexpr std::uint64_t kSkippable = 0x40000000;

// Rows of codes over one point array, to be held while a raw set refers to them.
struct SRows
{
    explicit SRows(const std::vector<Cxyz<float>>& pointList)
    {
        for (const Cxyz<float>& p : pointList)
            points.AppendPoint(p);
    }
    void AddRow(const std::vector<std::uint64_t>& codes)
    {
        TGridC grid;
        for (const std::uint64_t code : codes)
            grid.AppendExplicit(CGridVal::FromCode(code));
        grids.push_back(grid);
    }
    std::vector<FGridC> Views() const
    {
        std::vector<FGridC> views;
        for (const TGridC& g : grids)
            views.emplace_back(g);
        return views;
    }

    TMsArray points;
    std::vector<TGridC> grids;
};

// What the walks hand a visitor, one record a call.
struct SCall
{
    char kind;  // 'L' line, 'H' helix, 'V' vertical arc, 'C' vertical chord
    Cxyz<double> start, centre, end;
    bool sense;
    std::int64_t id;
};

struct RecordingVisitor
{
    void Line(const Cxyz<double>& s, const Cxyz<double>& e, const SSegmentTag& tag)
    {
        calls.push_back({'L', s, {}, e, false, tag.id});
    }
    void Helix(bool sense, const Cxyz<double>& s, const Cxyz<double>& c, const Cxyz<double>& e,
               const SSegmentTag& tag)
    {
        calls.push_back({'H', s, c, e, sense, tag.id});
    }
    void VerticalArc(bool sense, const Cxyz<double>& s, const Cxyz<double>& c,
                     const Cxyz<double>& e, const SSegmentTag& tag)
    {
        calls.push_back({'V', s, c, e, sense, tag.id});
    }
    std::vector<SCall> calls;
};
