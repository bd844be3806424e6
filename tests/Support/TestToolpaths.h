#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Geometry/FloatBox.h"
#include "Geometry/GridC.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"

// A toolpath class of the tests' own, so that toolpaths of any geometry can
// be stored while the toolpath kinds themselves are not needed; frags still
// record the kind they stand for.
inline constexpr std::int32_t kTypeTestToolpath = 9971;

// Segment data entries of the point codes: the flag nibble 4 and 5 helical
// arcs turning clockwise and anticlockwise, 6 the upper vertical arc form,
// their low bits the centre's point index.
inline constexpr std::uint64_t kClockwiseArc = 0x4000000;
inline constexpr std::uint64_t kAnticlockwiseArc = 0x5000000;
inline constexpr std::uint64_t kUpperVerticalArc = 0x6000000;

class CTestToolpath : public CTessToolpath
{
public:
    CTestToolpath() : CTessToolpath(kTypeTestToolpath) {}
};

inline void RegisterTestToolpathType()
{
    static const bool registered = CDatabaseFactory::Instance().Register(
        kTypeTestToolpath,
        {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CTestToolpath>(); }, 0, 0,
         12});
    (void)registered;
}

// One pass of a toolpath: its points, its codes and optional tool axes (one
// per point). A height makes the point array planar in the horizontal plane
// at that height.
struct STestPass
{
    std::vector<Cxyz<float>> points;
    std::vector<std::uint64_t> codes;
    std::vector<Cxyz<float>> axes{};
    std::optional<double> flatHeight{};
};

// The codes of a grid, position by position.
inline std::vector<std::uint64_t> CodesOf(const GridC& grid)
{
    FGridC view(grid);
    std::vector<std::uint64_t> codes;
    for (std::uint64_t p = 0; p < view.count; ++p)
        codes.push_back(GetGridPoint(view, p).code);
    return codes;
}

// Stores and commits a toolpath of one pass and answers its key.
inline CEntityKey CreateTestToolpath(CEntityDatabase& database, const STestPass& pass)
{
    RegisterTestToolpathType();
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTestToolpath> toolpath(&database, kTypeTestToolpath, key);
        MsArray points(pass.flatHeight.has_value(), 0, 0, pass.flatHeight.value_or(0));
        for (const Cxyz<float>& p : pass.points)
            points.AppendPoint(p);
        std::vector<CGridVal> values;
        for (const std::uint64_t code : pass.codes)
            values.push_back(CGridVal::FromCode(code));
        toolpath->AppendPasses(points, ToStoredGrid(TGridC(values.data(), values.size())));
        for (const Cxyz<float>& a : pass.axes)
            toolpath->toolAxes.AppendPoint(a);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// A frag over the whole pass, standing for a toolpath of the given kind: it
// takes that kind's move class as frags of such a toolpath do.
inline CEntityKey CreateWholePassFrag(CEntityDatabase& database, CEntityKey toolpathKey,
                                      std::int32_t toolpathType, bool reversed = false)
{
    std::uint64_t last = 0;
    {
        CEntityHolderR<CTessLinearBase> toolpath(&database, toolpathKey);
        last = toolpath->passes.front().count - 1;
    }
    CEntityKey key = kNoEntity;
    CreateFragOfToolpath(key, database, toolpathKey, 0, true, FragPosition{0, {}, 0}, true,
                         FragPosition{last, {}, 2}, false, reversed, false);
    {
        CEntityHolderW<CToolpathFrag> frag;
        frag.Attach(&database, key);
        frag->toolpathType = toolpathType;
        frag->moveClass = FeedrateIndexOfToolpathType(toolpathType);
    }
    return key;
}

// A toolpath of the pass with one whole-pass frag.
inline CEntityKey CreateTestFrag(CEntityDatabase& database, const STestPass& pass,
                                 std::int32_t toolpathType, bool reversed = false)
{
    return CreateWholePassFrag(database, CreateTestToolpath(database, pass), toolpathType,
                               reversed);
}

// A frag over a new committed toolpath of a real toolpath kind from a to b,
// so that the store answers that kind for the frag's toolpath.
inline CEntityKey CreateKindFrag(CEntityDatabase& database, Cxyz<float> a, Cxyz<float> b,
                                 std::int32_t type)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessToolpath> toolpath(&database, static_cast<std::uint32_t>(type), key);
        MsArray points(false, 0, 0, 0);
        points.AppendPoint(a);
        points.AppendPoint(b);
        std::vector<CGridVal> values{CGridVal::FromCode(0), CGridVal::FromCode(1)};
        toolpath->AppendPasses(points, ToStoredGrid(TGridC(values.data(), values.size())));
    }
    database.GetEntityStore().CommitEntity(key);
    return CreateWholePassFrag(database, key, type);
}

// A committed passes collection (or toolpath collection) of the frags, in
// their order, with rotation angles in radians.
inline CEntityKey CreatePassesCollection(CEntityDatabase& database,
                                         const std::vector<CEntityKey>& frags, double a = 0,
                                         double b = 0, double c = 0,
                                         std::int32_t type = kTypeMachiningPassesCollection)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CMachiningPassesCollection> collection(&database, type, key);
        EntityList members(false);
        for (const CEntityKey frag : frags)
            members.Add(frag);
        collection->AddKeys(members);
        collection->SetRotation(a, b, c);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
