/*
 * Checks CToolpathFrag::TransformFrom, which makes a frag the moved copy of another and gives it a
 * toolpath of its own, along with two neighbouring rules: reading the first CExternalToolpath
 * version and finding a frag's effective toolpath. The transform tests commit a toolpath and a
 * frag, add a work plane and pass both keys to TransformedFrag. They then open the new frag and
 * follow its toolpathKey to the copied toolpath, since type, move class and shape have to agree on
 * both.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Database/EntityStore.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Support/TestToolpaths.h"
#include "Support/TestWorkPlanes.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
// The real part comes last, so this is no rotation. Passed for both orientations, it leaves the
// work plane as the one thing that moves the copy.
constexpr Quaternion kIdentity{0, 0, 0, 1};

STestPass MakePass(const std::vector<Cxyz<float>>& points, const std::vector<std::uint64_t>& codes)
{
    return {points, codes, {}, {}};
}

// Two lines, the second rising to z = 1, so a height lost in the transform would show at the end
// point.
const STestPass kLine = MakePass({{0, 0, 0}, {4, 0, 0}, {4, 4, 1}}, {0, 1, 2});

// A new frag made the transformed copy of source; answers its key.
CEntityKey TransformedFrag(CEntityDatabase& database, CEntityKey source, CEntityKey workPlane)
{
    CEntityKey key = kNoEntity;
    {
        // Held as the base class so that an entity of another kind still reaches TransformFrom,
        // whose own type check is under test.
        CEntityHolderR<CEntityBase> from(&database, source);
        CEntityHolderW<CToolpathFrag> frag(&database, kTypeToolpathFrag, key);
        frag->TransformFrom(*from.Get(), workPlane, kNoEntity, 0.01, 0.01, kIdentity, kIdentity);
    }
    // The inner block has released both holders by now. The new frag is committed after its holder
    // has let go of it, and callers can then open it by key.
    database.GetEntityStore().CommitEntity(key);
    return key;
}
}  // namespace

TEST(CToolpathFrag, TransformedCopyLiesOnANewToolpathOfTheSourceKind)
{
    struct Case
    {
        const char* name;
        std::int32_t sourceType;
        std::int32_t imageType;
        std::int32_t moveClass;
    };
    // The specific milling kinds all turn into the plain mill type with move class 2. An
    // unclassified toolpath keeps its type and has no move class, -1.
    const Case cases[] = {
        {"area clear", 5113, kTypeTessToolpathMill, 2},
        {"horizontal area", 5114, kTypeTessToolpathMill, 2},
        {"waterline", 5115, kTypeTessToolpathMill, 2},
        {"core roughing", 5117, kTypeTessToolpathMill, 2},
        {"Z imported", 5069, kTypeTessToolpathMill, 2},
        {"mill", kTypeTessToolpathMill, kTypeTessToolpathMill, 2},
        {"unclassified", kTypeTessToolpath, kTypeTessToolpath, -1},
    };
    CEntityDatabase database;
    // This plane shifts by 10 in x: (0, 0, 0) goes to (10, 0, 0) and (4, 4, 1) to (14, 4, 1).
    const CEntityKey plane = AddTestWorkPlane(database, {1, 10, 0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey source = CreateTestFrag(database, kLine, c.sourceType);
        CEntityHolderR<CToolpathFrag> frag(&database, TransformedFrag(database, source, plane));
        EXPECT_EQ(frag->toolpathType, c.imageType);
        EXPECT_EQ(frag->moveClass, c.moveClass);
        // The type is recorded twice, in the frag and by the store for the toolpath, and the two
        // must match.
        EXPECT_EQ(database.GetEntityStore().GetEntityType(frag->toolpathKey), c.imageType);
        CEntityHolderR<CTessToolpath> toolpath(&database, frag->toolpathKey);
        EXPECT_EQ(toolpath->passes.size(), 1u);
        EXPECT_EQ(frag->passIndex, 0u);
        // The start is stored with the index where the first segment ends, 1, although its point
        // is the beginning of the pass.
        EXPECT_EQ(frag->start.index, 1u);
        EXPECT_EQ(frag->start.point, (Cxyz<double>{10, 0, 0}));
        EXPECT_EQ(frag->end.index, 2u);
        EXPECT_EQ(frag->end.point, (Cxyz<double>{14, 4, 1}));
        EXPECT_FALSE(frag->closed);
        EXPECT_FALSE(frag->reversed);
        EXPECT_FALSE(frag->wraps);
        // The box has to move with the copy; one carried over from the source would begin at 0.
        EXPECT_FLOAT_EQ(frag->box.xmin, 10);
        EXPECT_FLOAT_EQ(frag->box.ymax, 4);
    }
}

TEST(CToolpathFrag, TransformedCopyOfAClosedFragIsClosed)
{
    CEntityDatabase database;
    const CEntityKey toolpath =
        CreateTestToolpath(database, MakePass({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {0, 1, 2, 0}));
    CEntityKey source = kNoEntity;
    // On a closed pass both ends are given as index 0, the seam, and closed and wraps are both
    // set.
    CreateFragOfToolpath(source, database, toolpath, 0, true, {0, {}, 0}, true, {0, {}, 2}, true,
                         false, true);
    const CEntityKey plane = AddTestWorkPlane(database, {});
    CEntityHolderR<CToolpathFrag> frag(&database, TransformedFrag(database, source, plane));
    EXPECT_TRUE(frag->closed);
    CEntityHolderR<CTessToolpath> image(&database, frag->toolpathKey);
    EXPECT_TRUE(image->passes.at(0).closed);
    // The copied pass comes back to its first point by index, so the seam does not add a fourth
    // point.
    EXPECT_EQ(image->points.PointCount(), 3u);
}

TEST(CToolpathFrag, TransformedCopyNeedsAFragAndAWorkPlane)
{
    CEntityDatabase database;
    const CEntityKey source = CreateTestFrag(database, kLine, kTypeTessToolpathMill);
    const CEntityKey plane = AddTestWorkPlane(database, {});
    // A work plane stands in for the source frag. The line number in the message is masked, so the
    // test does not depend on where in the source file the check stands.
    EXPECT_EQ(MaskedLine(FailureText([&] { TransformedFrag(database, plane, plane); }),
                         "Machining\\Toolpath\\ToolpathFrag"),
              "Record is not of the expected type. [exception thrown from "
              "Machining\\Toolpath\\ToolpathFrag, line N.]");
    // Here the source is right and the missing work plane is what fails, with a message from the
    // holder template and not from the frag.
    EXPECT_EQ(
        FailureText([&] { TransformedFrag(database, source, kNoEntity); }),
        "Record is not of expected type. [exception thrown from templates\\TypedDtbObjectPtrR, "
        "line 64.]");
}

TEST(CToolpathFrag, TransformedCopyOfABoundaryFragKeepsItsEdgeType)
{
    CEntityDatabase database;
    CEntityKey boundary = kNoEntity;
    {
        CEntityHolderW<CTessBoundary> held(&database, kTypeTessBoundary, boundary);
        // The points are made planar so that the test can tell whether the copy keeps that form.
        MsArray points(true, 0, 0, 0);
        for (const Cxyz<float>& p : {Cxyz<float>{0, 0, 0}, Cxyz<float>{4, 0, 0}})
            points.AppendPoint(p);
        const CGridVal codes[] = {CGridVal(0), CGridVal(1)};
        held->AppendPasses(points, ToStoredGrid(TGridC(codes, 2)));
        // Set on the toolpath and not on the frag, so the copy can only get it from the source
        // toolpath.
        held->perpendicular = false;
    }
    database.GetEntityStore().CommitEntity(boundary);
    CEntityKey source = kNoEntity;
    CreateFragOfToolpath(source, database, boundary, 0, true, {0, {}, 0}, true, {1, {}, 2}, false,
                         false, false);
    // This plane shifts by 3 in y, which takes the end (4, 0, 0) to (4, 3, 0).
    const CEntityKey plane = AddTestWorkPlane(database, {1, 0, 3, 0, 0});
    CEntityHolderR<CToolpathFrag> frag(&database, TransformedFrag(database, source, plane));
    EXPECT_EQ(frag->toolpathType, kTypeTessBoundary);
    CEntityHolderR<CTessBoundary> image(&database, frag->toolpathKey);
    EXPECT_FALSE(image->perpendicular);
    EXPECT_TRUE(image->points.planar);
    EXPECT_EQ(frag->end.point, (Cxyz<double>{4, 3, 0}));
}

TEST(CToolpathFrag, TransformedCopyOfAnExternalToolpathKeepsItsMoveClass)
{
    CEntityDatabase database;
    CEntityKey external = kNoEntity;
    {
        CEntityHolderW<CExternalToolpath> held(&database, kTypeExternalToolpath, external);
        MsArray points;
        for (const Cxyz<float>& p : {Cxyz<float>{0, 0, 5}, Cxyz<float>{0, 0, 1}})
            points.AppendPoint(p);
        const CGridVal codes[] = {CGridVal(0), CGridVal(1)};
        held->AppendPasses(points, ToStoredGrid(TGridC(codes, 2)));
        // An external toolpath carries its own move class. It is set before the frag is created,
        // because the frag picks it up at that point. The value 1 differs from both the milling
        // class 2 and the unset -1, so neither could pass for it.
        held->moveClass = 1;
    }
    database.GetEntityStore().CommitEntity(external);
    CEntityKey source = kNoEntity;
    CreateFragOfToolpath(source, database, external, 0, true, {0, {}, 0}, true, {1, {}, 2}, false,
                         false, false);
    {
        CEntityHolderR<CToolpathFrag> frag(&database, source);
        EXPECT_EQ(frag->moveClass, 1);
    }
    const CEntityKey plane = AddTestWorkPlane(database, {});
    CEntityHolderR<CToolpathFrag> frag(&database, TransformedFrag(database, source, plane));
    EXPECT_EQ(frag->toolpathType, kTypeExternalToolpath);
    EXPECT_EQ(frag->moveClass, 1);
    // The copied toolpath has to hold the class as well, or frags made on it later would not get
    // it.
    CEntityHolderR<CExternalToolpath> image(&database, frag->toolpathKey);
    EXPECT_EQ(image->moveClass, 1);
}

TEST(CExternalToolpath, FirstVersionReadsWithoutAMoveClass)
{
    CMemoryArchive archive;
    archive.WriteValue(std::int32_t{1});
    CTessToolpath().WriteTessToolpathPart(archive);
    // The first version ends with this integer. Load has to consume it, as the empty archive
    // shows, but must not take it for the move class, which stays -1.
    archive.WriteValue(std::int32_t{2});
    CExternalToolpath read;
    read.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(read.moveClass, -1);
    // Saving writes the current form, so the second read shows that an unset move class survives
    // there too.
    CMemoryArchive saved;
    read.Save(saved);
    CExternalToolpath again;
    again.Load(saved);
    EXPECT_EQ(again.moveClass, -1);
}

TEST(CToolpathFrag, EffectiveToolpathOfAHorizontalAreaFragIsItsCompanion)
{
    CEntityDatabase database;
    // Commits a one-line area clear toolpath with the given companion and a frag over it, and
    // answers both keys. The companion must exist first, so the toolpath without one is made
    // before the one that links to it.
    const auto addAreaClear = [&](CEntityKey companion) {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessToolpathAreaClear> held(&database, kTypeTessToolpathAreaClear, key);
            MsArray points;
            for (const Cxyz<float>& p : {Cxyz<float>{0, 0, 0}, Cxyz<float>{3, 0, 0}})
                points.AppendPoint(p);
            const CGridVal codes[] = {CGridVal(0), CGridVal(1)};
            held->AppendPasses(points, ToStoredGrid(TGridC(codes, 2)));
            held->companionKey = companion;
        }
        database.GetEntityStore().CommitEntity(key);
        CEntityKey frag = kNoEntity;
        CreateFragOfToolpath(frag, database, key, 0, true, {0, {}, 0}, true, {1, {}, 2}, false,
                             false, false);
        return std::pair{key, frag};
    };
    const auto [alone, aloneFrag] = addAreaClear(kNoEntity);
    const auto [linked, linkedFrag] = addAreaClear(alone);
    CEntityHolderR<CToolpathFrag> withCompanion(&database, linkedFrag);
    // The frag lies on the linked toolpath, yet the companion's key is answered. The last check
    // expects the same key for another reason: without a companion the frag's own toolpath counts.
    EXPECT_EQ(GetEffectiveToolpathKey(database, *withCompanion.Get()), alone);
    CEntityHolderR<CToolpathFrag> without(&database, aloneFrag);
    EXPECT_EQ(GetEffectiveToolpathKey(database, *without.Get()), alone);
    (void)linked;
}
