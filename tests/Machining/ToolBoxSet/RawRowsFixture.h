#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Cxyz.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"

// Closed loops and open rows over one point array, as a raw set holds them;
// measured unbuilt and built at two cell sizes.
struct SRawRows
{
    void AddLoop(const std::vector<Cxyz<double>>& loop)
    {
        std::vector<CGridVal> codes;
        for (const Cxyz<double>& p : loop)
            codes.emplace_back(Add(p));
        codes.push_back(codes.front());
        AddRow(codes, true);
    }
    void AddRow(const std::vector<CGridVal>& codes, bool closed = false)
    {
        grids.emplace_back(codes.data(), codes.size());
        grids.back().closed = closed;
    }
    std::uint64_t Add(const Cxyz<double>& p)
    {
        points.AppendPoint(
            {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        return points.PointCount() - 1;
    }
    // cellSize 0: unbuilt.
    ToolBoxSetRaw& Set(float cellSize)
    {
        rows.clear();
        for (const TGridC& g : grids)
            rows.emplace_back(g);
        set = std::make_unique<ToolBoxSetRaw>(FMsArray(points), rows.data(),
                                              static_cast<std::uint32_t>(rows.size()), -1, true,
                                              identifiers, true);
        if (cellSize > 0)
            set->BuildToolBoxSetRoundEverything(false, cellSize, 0);
        EXPECT_EQ(set->built, cellSize > 0);
        return *set;
    }

    // Without identifiers the cells keep their lines sorted by height, as
    // an offset reference's do.
    bool identifiers = true;
    TMsArray points;
    std::vector<TGridC> grids;
    std::vector<FGridC> rows;
    std::unique_ptr<ToolBoxSetRaw> set;
};
