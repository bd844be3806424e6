/*
 * Exercises CToolpathFrag, a stretch of one toolpath pass between two positions, through creating,
 * copying, saving and loading it. Tests that need a toolpath commit one through SToolpathFixture,
 * lay a frag over it with one of the Create functions and open the result by its key. A position
 * holds the index at which its segment ends, a point and a code: 0 for a start, 2 for an end, 1
 * for a place between and 3 for unset. Records of older versions are written by hand, value by
 * value, in the order in which Load reads them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Machining/Toolpath/ToolpathFixture.h"

namespace {
// Compared as a whole, so a change to the wording in Load has to be made here too. A version that
// is too old is refused with the same words as one that is too new.
constexpr const char* kNewerVersion =
    "This archive was created with a newer version of the software or is corrupt. Some or all of "
    "the archive has not been read.";

// Corners of a 4 by 4 square. With the codes {0, 1, 2, 3, 0} the pass is closed, and position 1
// ends at (4, 0), 2 at (4, 4), 3 at (0, 4) and 4 back at (0, 0). A point on the side from (4, 0)
// to (4, 4) thus has index 2.
const std::vector<Cxyz<float>> kSquare = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};

// Leaves out the box, which ExpectSameBox compares, so a test that cares about both has to call
// both.
void ExpectSameFields(const CToolpathFrag& a, const CToolpathFrag& b)
{
    EXPECT_EQ(a.toolpathType, b.toolpathType);
    EXPECT_EQ(a.toolpathKey, b.toolpathKey);
    EXPECT_EQ(a.closed, b.closed);
    EXPECT_EQ(a.reversed, b.reversed);
    EXPECT_EQ(a.wraps, b.wraps);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.passIndex, b.passIndex);
    EXPECT_EQ(a.moveClass, b.moveClass);
}

void ExpectSameBox(const FloatBox& a, const FloatBox& b)
{
    // The limits are compared without a tolerance, so this suits boxes that should hold identical
    // values, as after a save and load or a double copy.
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.xmin, b.xmin);
    EXPECT_EQ(a.xmax, b.xmax);
    EXPECT_EQ(a.ymin, b.ymin);
    EXPECT_EQ(a.ymax, b.ymax);
    EXPECT_EQ(a.zmin, b.zmin);
    EXPECT_EQ(a.zmax, b.zmax);
}

// The frag's record up to its positions, in the form of the older versions.
void WriteOlderHead(CMemoryArchive& archive, std::int32_t version, const CToolpathFrag& frag)
{
    // The version has to come first, since it decides how Load reads the rest. The geometry part
    // is that of a new frag, so nothing of the given frag's box gets into the record.
    archive.WriteValue(version);
    CToolpathFrag().WriteTessGeometryPart(archive);
    // Version 2 has one more integer here. Without it each value after it would be read four bytes
    // out of place.
    if (version == 2)
        archive.WriteValue(std::int32_t{0});
    archive.WriteKey(frag.toolpathKey);
    archive.WriteValue(std::int32_t{frag.closed}).WriteValue(std::int32_t{frag.reversed});
    archive.WriteValue(std::int32_t{frag.wraps});
}

void WriteOldPosition(CMemoryArchive& archive, std::uint64_t pass, const FragPosition& p)
{
    // In version 3 each position names its own pass, so the start and the end can lie on different
    // ones. Version 2 records use WriteFragPosition instead, which is given no pass.
    archive.WriteValue(pass).WriteValue(p.index);
    archive.WriteValue(p.point.x).WriteValue(p.point.y).WriteValue(p.point.z).WriteValue(p.code);
}
}  // namespace

TEST(CToolpathFrag, NewFragHoldsTheUnsetValues)
{
    const CToolpathFrag frag;
    EXPECT_EQ(frag.toolpathType, 0);
    EXPECT_EQ(frag.toolpathKey, kNoEntity);
    EXPECT_FALSE(frag.closed || frag.reversed || frag.wraps);
    EXPECT_EQ(frag.start, (FragPosition{FragPosition::kUnsetIndex, {0, 0, 0}, 3}));
    EXPECT_EQ(frag.end, (FragPosition{FragPosition::kUnsetIndex, {0, 0, 0}, 3}));
    EXPECT_EQ(frag.passIndex, 0u);
    // -1 is also what FeedrateIndexOfToolpathType answers for a type without a move class.
    EXPECT_EQ(frag.moveClass, -1);
}

TEST(CToolpathFrag, SavedFragReadsBackWithEveryFieldAndItsBox)
{
    SToolpathFixture f;
    const CEntityKey path = f.AddToolpath(kSquare, {{0, 1, 2}, {0, 1, 2, 3, 0}});
    CEntityKey key = kNoEntity;
    // The false before each position keeps the given point; with true the point is taken from the
    // toolpath. Pass 1, reversed and wraps all differ from the values of a new frag, so a field
    // that Load dropped would show.
    CreateFragOfToolpath(key, f.Database(), path, 1, false, {3, {2, 4, 0}, 1}, false,
                         {2, {4, 1, 0}, 1}, false, true, true);
    CEntityHolderR<CToolpathFrag> written(&f.Database(), key);
    CMemoryArchive archive;
    written->Save(archive);
    CToolpathFrag read;
    read.Load(archive);
    // An empty archive shows that Load reads as much as Save writes; a field missing on one side
    // could otherwise go unnoticed.
    EXPECT_EQ(archive.BytesLeft(), 0u);
    ExpectSameFields(read, *written);
    ExpectSameBox(read.box, written->box);
    EXPECT_EQ(written->moveClass, 2);
    EXPECT_EQ(written->toolpathType, kTypeTessBoundary);
    // Round the seam: from (2, 4) over (0, 4), (0, 0) and (4, 0) to (4, 1).
    EXPECT_EQ(written->box.count, 5);
    EXPECT_EQ(written->box.xmin, 0);
    EXPECT_EQ(written->box.ymax, 4);
}

TEST(CToolpathFrag, OlderVersionsAreRead)
{
    SToolpathFixture f;
    const CEntityKey path = f.AddToolpath(kSquare, {{0, 1, 2, 3}});
    CToolpathFrag frag;
    frag.toolpathKey = path;
    frag.closed = false;
    frag.reversed = true;
    frag.wraps = false;
    const FragPosition a{1, {0, 0, 0}, 0};
    const FragPosition b{3, {0, 4, 0}, 2};

    CMemoryArchive v3;
    WriteOlderHead(v3, 3, frag);
    WriteOldPosition(v3, 0, a);
    WriteOldPosition(v3, 0, b);
    // Of the three closing integers the second comes back as toolpathType and the third as
    // moveClass. The toolpath is really a boundary, not 5076, so the recorded type is kept rather
    // than looked up.
    v3.WriteValue(std::int32_t{99}).WriteValue(std::int32_t{5076}).WriteValue(std::int32_t{2});
    CToolpathFrag read3;
    read3.Load(v3);
    EXPECT_EQ(v3.BytesLeft(), 0u);
    EXPECT_EQ(read3.start, a);
    EXPECT_EQ(read3.end, b);
    EXPECT_TRUE(read3.reversed);
    EXPECT_EQ(read3.toolpathType, 5076);
    EXPECT_EQ(read3.moveClass, 2);

    // This archive knows the database, because a version 2 record yields no toolpath type and Load
    // takes it from the toolpath itself.
    CMemoryArchive v2(&f.Database());
    WriteOlderHead(v2, 2, frag);
    WriteFragPosition(v2, a);
    WriteFragPosition(v2, b);
    // These three values turn up in none of the fields checked below: passIndex stays 0 and
    // moveClass -1.
    v2.WriteValue(std::int32_t{1}).WriteValue(std::int32_t{2}).WriteValue(std::int32_t{3});
    CToolpathFrag read2;
    read2.Load(v2);
    EXPECT_EQ(v2.BytesLeft(), 0u);
    EXPECT_EQ(read2.start, a);
    EXPECT_EQ(read2.toolpathType, kTypeTessBoundary);
    EXPECT_EQ(read2.passIndex, 0u);
    EXPECT_EQ(read2.moveClass, -1);

    // Only the version is written, so the refusal has to come before anything more is read.
    for (const std::int32_t version : {1, 5}) {
        SCOPED_TRACE(version);
        CMemoryArchive other;
        other.WriteValue(version);
        CToolpathFrag refused;
        EXPECT_EQ(FailureText([&] { refused.Load(other); }), kNewerVersion);
    }
}

TEST(CToolpathFrag, VersionThreeFragOverTwoPassesMovesOntoTheirJoin)
{
    SToolpathFixture f;
    // The passes share point 2: the first ends on it and the second starts from it.
    const CEntityKey path =
        f.AddToolpath({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1, 2}, {2, 3}});
    CToolpathFrag frag;
    frag.toolpathKey = path;
    // Load adds a joined toolpath, so the archive needs a database to put it in.
    CMemoryArchive v3(&f.Database());
    WriteOlderHead(v3, 3, frag);
    WriteOldPosition(v3, 0, {0, {0, 0, 0}, 0});
    WriteOldPosition(v3, 1, {1, {3, 0, 0}, 2});
    v3.WriteValue(std::int32_t{0})
        .WriteValue(std::int32_t{kTypeTessBoundary})
        .WriteValue(std::int32_t{2});
    CToolpathFrag read;
    read.Load(v3);
    ASSERT_NE(read.toolpathKey, path);
    CEntityHolderR<CTessLinearBase> merged(&f.Database(), read.toolpathKey);
    ASSERT_EQ(merged->passes.size(), 1u);
    // 3 + 2 entries with the shared one counted once. Index 1 of the second pass follows index 2,
    // the last of the first pass, so the end moves to 3. The start index 0 becomes 1, the end of
    // the first segment.
    EXPECT_EQ(merged->passes[0].count, 4u);
    EXPECT_EQ(read.passIndex, 0u);
    EXPECT_EQ(read.start, (FragPosition{1, {0, 0, 0}, 0}));
    EXPECT_EQ(read.end, (FragPosition{3, {3, 0, 0}, 2}));
}

TEST(CToolpathFrag, IndexZeroIsStoredAsTheFirstSegmentsEnd)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint64_t> codes;
        std::uint64_t index;
    };
    // In the arc case entry 1 is the centre, so the first segment ends at index 2 and not at 1.
    // The start point remains (2, 0, 0) in both cases; just the index moves on.
    const Case cases[] = {
        {"line first", {0, 1, 2}, 1},
        {"arc first", {0, kAnticlockwiseEntry | 1, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SToolpathFixture f;
        const CEntityKey path = f.AddToolpath({{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}}, {c.codes});
        CEntityKey key = kNoEntity;
        CreateFragOfToolpath(key, f.Database(), path, 0, true, {0, {}, 3}, true, {2, {}, 3}, false,
                             false, false);
        CEntityHolderR<CToolpathFrag> frag(&f.Database(), key);
        EXPECT_EQ(frag->start.index, c.index);
        EXPECT_EQ(frag->start.point, (Cxyz<double>{2, 0, 0}));
        EXPECT_EQ(frag->start.code, 0);
        EXPECT_EQ(frag->end.code, 2);
        CEntityKey range = kNoEntity;
        // A range cut from a frag follows the same rule for a start given as index 0.
        CreateToolpathFragRange(range, f.Database(), key, {0, {2, 0, 0}, 0}, {2, {-2, 0, 0}, 2},
                                false, true);
        EXPECT_EQ(CEntityHolderR<CToolpathFrag>(&f.Database(), range)->start.index, c.index);
    }
}

TEST(CToolpathFrag, BoxOfAHalfTurnHoldsItsExtreme)
{
    SToolpathFixture f;
    // The turn runs from (2, 0) over (0, 2) to (-2, 0). All three listed points have y = 0, so a
    // box of the points alone would miss the top; ymin stays 0 because the lower half is not
    // travelled.
    const CEntityKey path =
        f.AddToolpath({{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}}, {{0, kAnticlockwiseEntry | 1, 2}});
    CEntityHolderR<CToolpathFrag> frag(&f.Database(), f.AddWholePassFrag(path));
    EXPECT_EQ(frag->box.ymax, 2);
    EXPECT_EQ(frag->box.ymin, 0);
}

TEST(CToolpathFrag, PositionNearAHelixEndSnapsOntoIt)
{
    SToolpathFixture f;
    const CEntityKey path =
        f.AddToolpath({{2, 0, 0}, {0, 0, 0}, {-2, 0, 1}}, {{0, kClockwiseEntry | 1, 2}});
    CEntityKey key = kNoEntity;
    // Both positions lie on the one helix segment, which ends at index 2. The given points are
    // 0.0002 and 0.0001 off its ends, and the frag takes the ends instead.
    CreateFragOfToolpath(key, f.Database(), path, 0, false, {2, {2.0002, 0, 0}, 0}, false,
                         {2, {-2, 0.0001, 1}, 2}, false, false, false);
    CEntityHolderR<CToolpathFrag> frag(&f.Database(), key);
    EXPECT_EQ(frag->start.point, (Cxyz<double>{2, 0, 0}));
    EXPECT_EQ(frag->end.point, (Cxyz<double>{-2, 0, 1}));
}

TEST(CToolpathFrag, CopiesOfAFrag)
{
    SToolpathFixture f;
    const CEntityKey path = f.AddToolpath(kSquare, {{0, 1, 2, 3, 0}});
    const CEntityKey source = f.AddWholePassFrag(path);
    CEntityKey once = kNoEntity;
    CEntityKey twice = kNoEntity;
    // Each copy runs the opposite way to its source, so one copy is reversed and a copy of that
    // copy has the fields of the first frag again, under a key of its own.
    CreateToolpathFrag(once, f.Database(), source);
    CreateToolpathFrag(twice, f.Database(), once);
    CEntityHolderR<CToolpathFrag> a(&f.Database(), source);
    CEntityHolderR<CToolpathFrag> b(&f.Database(), once);
    CEntityHolderR<CToolpathFrag> c(&f.Database(), twice);
    EXPECT_TRUE(b->reversed);
    ExpectSameFields(*c, *a);
    ExpectSameBox(c->box, a->box);
    EXPECT_NE(twice, source);

    CEntityKey point = kNoEntity;
    // The frag starts and ends on the same spot. Both ends get the position passed in, but its
    // code 1 is replaced by 0 and 2.
    CreateFragAtPosition(point, f.Database(), source, {2, {4, 2, 0}, 1});
    CEntityHolderR<CToolpathFrag> p(&f.Database(), point);
    EXPECT_EQ(p->start, (FragPosition{2, {4, 2, 0}, 0}));
    EXPECT_EQ(p->end, (FragPosition{2, {4, 2, 0}, 2}));
    EXPECT_EQ(p->toolpathKey, path);

    // The source has to be a frag; the key of its toolpath is refused.
    EXPECT_EQ(FailureText([&] { CreateToolpathFrag(once, f.Database(), path); }),
              "Record is not of the expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrR, line 111.]");
}

TEST(CToolpathFrag, RangeWrapsWhenItsStartLiesAfterItsEnd)
{
    SToolpathFixture f;
    const CEntityKey path = f.AddToolpath(kSquare, {{0, 1, 2, 3, 0}});
    const CEntityKey source = f.AddWholePassFrag(path);
    struct Case
    {
        const char* name;
        FragPosition a, b;
        bool computeWrap;
        bool wraps;
    };
    // With computeWrap set, the order of a and b decides. On the same index the place along the
    // segment counts: (4, 3) lies past (4, 1) on side 2, so the range goes round the seam. The
    // last two rows leave the decision to the seam rule of the source, which is closed and wraps.
    const Case cases[] = {
        {"a before b", {1, {1, 0, 0}, 1}, {3, {2, 4, 0}, 1}, true, false},
        {"b before a", {3, {2, 4, 0}, 1}, {1, {1, 0, 0}, 1}, true, true},
        {"one segment, b before a", {2, {4, 3, 0}, 1}, {2, {4, 1, 0}, 1}, true, true},
        {"seam rule of a wrapping source", {3, {2, 4, 0}, 1}, {1, {1, 0, 0}, 1}, false, true},
        {"seam rule, in order", {1, {1, 0, 0}, 1}, {3, {2, 4, 0}, 1}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityKey key = kNoEntity;
        CreateToolpathFragRange(key, f.Database(), source, c.a, c.b, false, c.computeWrap);
        CEntityHolderR<CToolpathFrag> frag(&f.Database(), key);
        EXPECT_EQ(frag->wraps, c.wraps);
        // A range is open even when its source is closed.
        EXPECT_FALSE(frag->closed);
        EXPECT_EQ(frag->start.code, 0);
        EXPECT_EQ(frag->end.code, 2);
    }
    CEntityKey reversed = kNoEntity;
    // Reversing swaps the ends, so the frag starts at b, (2, 4), and not at a.
    CreateToolpathFragRange(reversed, f.Database(), source, {1, {1, 0, 0}, 1}, {3, {2, 4, 0}, 1},
                            true, true);
    CEntityHolderR<CToolpathFrag> frag(&f.Database(), reversed);
    EXPECT_TRUE(frag->reversed);
    EXPECT_EQ(frag->start.point, (Cxyz<double>{2, 4, 0}));
}

TEST(CToolpathFrag, EffectiveToolpathOfAnOrdinaryFragIsItsOwn)
{
    SToolpathFixture f;
    const CEntityKey path = f.AddToolpath(kSquare, {{0, 1, 2}});
    CEntityHolderR<CToolpathFrag> frag(&f.Database(), f.AddWholePassFrag(path));
    EXPECT_EQ(GetEffectiveToolpathKey(f.Database(), *frag), path);
}

TEST(CToolpathFrag, FeedrateIndexOfToolpathTypes)
{
    // The same numbers serve as moveClass in a frag. Types without an entry, such as 5118 and
    // 5074, give -1.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {5037, 0}, {5072, 0}, {5073, 0}, {5078, 1}, {5076, 2},  {5036, 2},
        {5088, 2}, {5089, 2}, {5250, 2}, {5077, 3}, {5118, -1}, {5074, -1}};
    for (const auto& [type, moveClass] : cases) {
        SCOPED_TRACE(type);
        EXPECT_EQ(FeedrateIndexOfToolpathType(type), moveClass);
    }
}

TEST(CToolpathFrag, OlderRecordsOfToolpathsNotYetLoadedKeepWhatTheyRecorded)
{
    SToolpathFixture f;
    CToolpathFrag frag;
    // No entity in this database has this key.
    frag.toolpathKey = 777777;
    CMemoryArchive v3(&f.Database());
    WriteOlderHead(v3, 3, frag);
    WriteOldPosition(v3, 0, {1, {0, 0, 0}, 0});
    // The positions name passes 0 and 1, which leads to a joined toolpath when the toolpath can be
    // read. Here it cannot, so the key stays as recorded and passIndex takes the pass of the end
    // position, 1.
    WriteOldPosition(v3, 1, {1, {3, 0, 0}, 2});
    v3.WriteValue(std::int32_t{0}).WriteValue(std::int32_t{5076}).WriteValue(std::int32_t{2});
    CToolpathFrag read3;
    read3.Load(v3);
    EXPECT_EQ(read3.toolpathKey, 777777u);
    EXPECT_EQ(read3.passIndex, 1u);

    CMemoryArchive v2(&f.Database());
    WriteOlderHead(v2, 2, frag);
    WriteFragPosition(v2, {1, {0, 0, 0}, 0});
    WriteFragPosition(v2, {2, {1, 0, 0}, 2});
    v2.WriteValue(std::int32_t{1}).WriteValue(std::int32_t{2}).WriteValue(std::int32_t{3});
    CToolpathFrag read2;
    read2.Load(v2);
    // There is no toolpath to take the type from, so it stays at 0 while the key is kept.
    EXPECT_EQ(read2.toolpathType, 0);
    EXPECT_EQ(read2.toolpathKey, 777777u);
}

TEST(CToolpathFrag, ReferencedKeysHoldItsToolpath)
{
    SToolpathFixture f;
    const CEntityKey toolpath = f.AddToolpath(kSquare, {{0, 1, 2, 3, 0}});
    CEntityHolderW<CToolpathFrag> frag;
    // Attach opens the frag that already exists, whereas the constructor that takes a type makes a
    // new entity.
    frag.Attach(&f.Database(), f.AddWholePassFrag(toolpath));
    EntityList keys(true);
    frag->GetReferencedKeys(keys);
    EXPECT_EQ(keys.Elements(), std::vector<CEntityKey>{toolpath});
    // A frag not yet on a toolpath refers to nothing.
    CToolpathFrag empty;
    EntityList none(true);
    empty.GetReferencedKeys(none);
    EXPECT_TRUE(none.IsEmpty());
}
