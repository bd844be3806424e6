#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Drilling/DrillingCyclePlan.h"
#include "plans/Framework/EntityHolders.h"

using PlungePoints = std::vector<Cxyz<double>>;

// The plunge of every drilling toolpath the cycle plan wrote: its points, in
// frag order.
inline std::vector<PlungePoints> ReadPlunges(CEntityDatabase& database, CEntityKey plan)
{
    std::vector<PlungePoints> out;
    CEntityHolderR<CPlanBase> read(&database, plan);
    CEntityHolderR<CMachiningPassesCollection> passes(
        &database, read->FindOutputKey(kParamCycleMachiningPasses));
    for (const CEntityKey member : passes->GetMembers().Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&database, member);
        EXPECT_EQ(database.GetEntityStore().GetEntityType(frag->toolpathKey), 5089);
        CEntityHolderR<CTessLinearBase> toolpath(&database, frag->toolpathKey);
        // The plunge returns to where it started: its frag is the whole pass.
        FGridC view(toolpath->passes.at(frag->passIndex));
        PlungePoints points;
        for (std::uint64_t p = 0; p < view.count; ++p) {
            const Cxyz<float> q = toolpath->points.Point(GetGridPoint(view, p).PointIndex());
            points.push_back({q.x, q.y, q.z});
        }
        out.push_back(points);
    }
    return out;
}

// Down from the top over (x, y) to the end and back.
inline void ExpectPlunge(const PlungePoints& points, double x, double y, double top, double end)
{
    ASSERT_EQ(points.size(), 3u) << ::testing::PrintToString(points);
    const Cxyz<double> expected[] = {{x, y, top}, {x, y, end}, {x, y, top}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-4) << i;
        EXPECT_NEAR(points[i].z, expected[i].z, 1e-4) << i;
    }
}
