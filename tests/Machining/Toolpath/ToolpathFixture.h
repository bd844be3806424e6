#pragma once
#include <cstdint>
#include <vector>

#include "Database/EntityStore.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"

// Segment data entries of the flag nibbles: 4 clockwise and 5 anticlockwise
// helical arcs, 6 the upper vertical-arc form.
inline constexpr std::uint64_t kClockwiseEntry = 0x4000000;
inline constexpr std::uint64_t kAnticlockwiseEntry = 0x5000000;
inline constexpr std::uint64_t kUpperVerticalEntry = 0x6000000;

// A database with committed toolpaths (boundary entities, the one toolpath
// class built so far) made from point and code lists, and frags over them.
struct SToolpathFixture
{
    // points holds the given array's form (planar or not); its points are
    // appended in order.
    CEntityKey AddToolpath(const std::vector<Cxyz<float>>& pointList,
                           const std::vector<std::vector<std::uint64_t>>& passCodes,
                           MsArray points = MsArray())
    {
        for (const Cxyz<float>& p : pointList)
            points.AppendPoint(p);
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessBoundary> toolpath(&captured.database, kTypeTessBoundary, key);
            toolpath->points = points;
            for (const std::vector<std::uint64_t>& codes : passCodes) {
                std::vector<CGridVal> values;
                for (const std::uint64_t code : codes)
                    values.push_back(CGridVal::FromCode(code));
                toolpath->passes.push_back(ToStoredGrid(TGridC(values.data(), values.size())));
            }
        }
        captured.database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A frag of a whole pass: from position 0 to the last position (closed
    // passes: round to position 0 again).
    CEntityKey AddWholePassFrag(CEntityKey toolpath, std::uint64_t pass = 0, bool reversed = false)
    {
        std::uint64_t count = 0;
        bool closedPass = false;
        {
            CEntityHolderR<CTessLinearBase> held(&captured.database, toolpath);
            count = held->passes[pass].count;
            closedPass = held->passes[pass].closed;
        }
        const FragPosition first{0, {}, 0};
        const FragPosition last{closedPass ? 0 : count - 1, {}, 2};
        CEntityKey key = kNoEntity;
        CreateFragOfToolpath(key, captured.database, toolpath, pass, true, first, true, last,
                             closedPass, reversed, closedPass);
        return key;
    }

    CEntityDatabase& Database() { return captured.database; }

    SCapturedLogDatabase captured;
};
