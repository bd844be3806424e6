/*
 * Checks which kind of link the orderer puts in front of a frag, together with the ramp height and
 * lead pieces stored in that entry. Each test fills in the fixture's linker settings, makes frags
 * on test toolpaths, runs an orderer over them and reads back its sequence. In that sequence entry
 * i leads to frag i, and one more entry closes the run, so two frags give three entries. Settings
 * have to be in place before Order is called, because it runs the orderer to its end before
 * returning.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "Machining/FragOrder/FragOrderFixture.h"

namespace {
// An open pass of two points, so its grid positions are 0 and 1. The z of 0 is separate from the
// toolpath height, which is passed to Toolpath or FragsOf.
SOrderPass Line(float x0, float y0, float x1, float y1)
{
    return {{{x0, y0, 0}, {x1, y1, 0}}};
}

// The frag of a pass between two grid positions.
CEntityKey Piece(SOrderFixture& f, CEntityKey toolpath, std::uint64_t from, std::uint64_t to)
{
    CEntityKey key = kNoEntity;
    // The pass index is fixed at 0, so the toolpath's first pass must hold both positions. The
    // closing flags stay false even on a closed pass, unlike in the fixture's Frag, because a
    // piece covers just part of the round.
    CreateFragOfToolpath(key, f.database, toolpath, 0, true, FragPosition{from, {}, 0}, true,
                         FragPosition{to, {}, 2}, false, false, false);
    return key;
}
}  // namespace

// Compares the whole list of kinds, so a missing or extra entry fails as well as a wrong kind.
TEST(FragOrderer, EntryKindOfEachLink)
{
    struct Case
    {
        const char* name;
        // Makes the frags in order and adjusts the settings.
        std::function<std::vector<CEntityKey>(SOrderFixture&)> make;
        // As the case names use them: 1 stays on the surface, 2 is an ordinary link, 3 a surface
        // ramp, 4 a link without ramp and 5 a ramped one. The end entry is 2 in all the cases.
        std::vector<std::int32_t> kinds;  // of the frags' entries, then the end entry
    };
    const Case cases[] = {
        {"first frag: ordinary link",
         [](SOrderFixture& f) { return f.FragsOf({Line(0, 0, 10, 0)}); },
         {2, 2}},
        {"first frag with profile ramps: ramped",
         [](SOrderFixture& f) {
             f.settings.EnableZProfileRamp = true;
             return f.FragsOf({Line(0, 0, 10, 0)});
         },
         {5, 2}},
        {"one area-clearance pass, passes edited: no ramp",
         [](SOrderFixture& f) {
             // Replaces the 1 set by the loop below, which calls make after its own defaults.
             f.settings.PassesKind = 2;
             f.settings.TrimToSurfaces = true;
             // Both pieces lie on one pass and meet at (5, 0), grid position 1.
             const CEntityKey t = f.Toolpath({{{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}}},
                                             kTypeTessToolpathAreaClear, 0.0);
             return std::vector<CEntityKey>{Piece(f, t, 0, 1), Piece(f, t, 1, 2)};
         },
         {2, 4, 2}},
        {"area-clearance passes of two toolpaths: ramped",
         [](SOrderFixture& f) {
             f.settings.PassesKind = 2;
             // The same meeting point (5, 0) as in the case before, but now the frags belong to
             // different toolpaths.
             const CEntityKey a = f.Toolpath({Line(0, 0, 5, 0)}, kTypeTessToolpathAreaClear, 0.0);
             const CEntityKey b = f.Toolpath({Line(5, 0, 9, 0)}, kTypeTessToolpathAreaClear, 0.0);
             return std::vector<CEntityKey>{Piece(f, a, 0, 1), Piece(f, b, 0, 1)};
         },
         {2, 5, 2}},
        {"horizontal area, no ramp offset: ordinary link",
         [](SOrderFixture& f) {
             f.settings.PassesKind = 3;
             // Two FragsOf calls make two toolpaths. The second line starts at (5, 1), a distance
             // of 1 from the end of the first.
             std::vector<CEntityKey> frags =
                 f.FragsOf({Line(0, 0, 5, 0)}, kTypeTessToolpathHorizontalArea, 0.0);
             frags.push_back(
                 f.FragsOf({Line(5, 1, 0, 1)}, kTypeTessToolpathHorizontalArea, 0.0)[0]);
             return frags;
         },
         {2, 2, 2}},
        {"horizontal area with a ramp offset: ramped",
         [](SOrderFixture& f) {
             f.settings.PassesKind = 3;
             // The one difference from the case before; it turns the middle entry from 2 into 5.
             f.settings.LinkRampHeightOffset = 1;
             std::vector<CEntityKey> frags =
                 f.FragsOf({Line(0, 0, 5, 0)}, kTypeTessToolpathHorizontalArea, 0.0);
             frags.push_back(
                 f.FragsOf({Line(5, 1, 0, 1)}, kTypeTessToolpathHorizontalArea, 0.0)[0]);
             return frags;
         },
         {2, 5, 2}},
        {"near enough to stay on the surface",
         [](SOrderFixture& f) {
             // The first line ends at (10, 0) and the second starts at (10, 1): a gap of 1, within
             // the limit of 2.
             f.settings.LinkMaxStayOnSurface = 2;
             return f.FragsOf({Line(0, 0, 10, 0), Line(10, 1, 0, 1)});
         },
         {2, 1, 2}},
        {"surface ramps of another style stay on the surface",
         [](SOrderFixture& f) {
             f.settings.LinkMaxStayOnSurface = 2;
             // The style flag decides here: the slope of 0.5 is the same as in the surface ramp
             // case below, yet no ramp is made.
             f.settings.SurfaceRampStyleIs1 = false;
             f.settings.SurfaceRampTanAngle = 0.5;
             return f.FragsOf({Line(0, 0, 10, 0), Line(10, 1, 0, 1)});
         },
         {2, 1, 2}},
        {"surface ramp",
         [](SOrderFixture& f) {
             f.settings.LinkMaxStayOnSurface = 2;
             f.settings.SurfaceRampStyleIs1 = true;
             f.settings.SurfaceRampTanAngle = 0.5;
             return f.FragsOf({Line(0, 0, 10, 0), Line(10, 1, 0, 1)});
         },
         {2, 3, 2}},
        // An angle difference of 100 % leaves no slope: no ramp, no division.
        {"surface ramp without slope stays on the surface",
         [](SOrderFixture& f) {
             f.settings.LinkMaxStayOnSurface = 2;
             f.settings.SurfaceRampStyleIs1 = true;
             f.settings.SurfaceRampTanAngle = 0;
             f.settings.SurfaceRampLength = std::numeric_limits<double>::infinity();
             return f.FragsOf({Line(0, 0, 10, 0), Line(10, 1, 0, 1)});
         },
         {2, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case, so that no setting or toolpath number carries over from the case
        // before.
        SOrderFixture f;
        f.settings.PassesKind = 1;
        f.settings.LinkOrderingType = 0;
        f.settings.LinkHeadNorthwards = true;
        // Must come after the defaults and before Order, as make may override the settings that
        // the run reads.
        const std::vector<CEntityKey> frags = c.make(f);
        const auto orderer = f.Order(frags);
        EXPECT_EQ(KindsOf(orderer->Sequence()), c.kinds);
    }
}

// Uses the settings of the surface ramp case above, where the middle entry has kind 3.
TEST(FragOrderer, SurfaceRampEntryNamesBothFrags)
{
    SOrderFixture f;
    f.settings.PassesKind = 1;
    f.settings.LinkOrderingType = 0;
    f.settings.LinkHeadNorthwards = true;
    f.settings.LinkMaxStayOnSurface = 2;
    f.settings.SurfaceRampStyleIs1 = true;
    f.settings.SurfaceRampTanAngle = 0.5;
    const std::vector<CEntityKey> frags = f.FragsOf({Line(0, 0, 10, 0), Line(10, 1, 0, 1)});
    const auto orderer = f.Order(frags);
    // Entry 1 is the link between the two frags; entry 0 leads to the first.
    const OrderedFragEntry& ramp = orderer->Sequence()[1];
    EXPECT_EQ(ramp.previous, frags[0]);
    EXPECT_EQ(ramp.next, frags[1]);
    // Open frags are not trimmed.
    EXPECT_EQ(ramp.trimmedPrevious, kNoEntity);
    EXPECT_EQ(ramp.trimmedNext, kNoEntity);
}

TEST(FragOrderer, RampHeightOfAFirstFrag)
{
    // No neighbour in the adjacency: the frag's level, the ramp offset and
    // one step above it.
    SOrderFixture f;
    f.settings.PassesKind = 1;
    f.settings.LinkOrderingType = 0;
    f.settings.EnableZProfileRamp = true;
    f.settings.RampHeightOffset = 1.5;
    f.settings.RampStep = 2;
    const auto orderer = f.Order(f.FragsOf({Line(0, 0, 10, 0)}, 0, 7.0));
    // 7 for the level, 1.5 for the offset and 2 for the step make 10.5. The level is the height
    // given to FragsOf, not the points' z of 0.
    EXPECT_DOUBLE_EQ(orderer->Sequence()[0].height, 10.5);
}

TEST(FragOrderer, LeadsLongerThanTheRestOfThePassMakeNoPieces)
{
    // Two open frags on a closed area-clearance pass 16 round: the first
    // leaves 12 of the pass, room for leads of 5 either way; the second
    // leaves 4, too little. Its entry carries the first frag's pending lead
    // piece, and nothing is left pending after it.
    SOrderFixture f;
    f.settings.PassesKind = 2;
    f.settings.LinkOrderingType = 0;
    f.settings.LinkHeadNorthwards = true;
    f.settings.LinkVerticalLeadInRadius = 5;
    f.settings.LinkVerticalLeadOutRadius = 5;
    // A square of side 4. The fixture repeats the first point at the end of a closed pass, so
    // position 4 is (0, 0) again and the piece from 1 to 4 covers three sides, a length of 12.
    const CEntityKey t = f.Toolpath({{{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, true}},
                                    kTypeTessToolpathAreaClear, 0.0);
    const auto orderer = f.Order({Piece(f, t, 0, 1), Piece(f, t, 1, 4)});
    const std::vector<OrderedFragEntry>& entries = orderer->Sequence();
    // Stops the test here on a wrong size, since the checks below index three entries.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].leadOutFrag, kNoEntity);
    EXPECT_NE(entries[0].leadInFrag, kNoEntity);
    // A frag's lead-out piece is stored in the entry after it, so this one belongs to the first
    // frag.
    EXPECT_NE(entries[1].leadOutFrag, kNoEntity);
    EXPECT_EQ(entries[1].leadInFrag, kNoEntity);
    EXPECT_EQ(entries[2].leadOutFrag, kNoEntity);
}

// The piece covers x from 5 to 10 and leaves 5 of the pass in front of it. That would be long
// enough for leads of 1, so it is the open pass that rules the pieces out.
TEST(FragOrderer, LeadsOnAnOpenPassMakeNoPieces)
{
    SOrderFixture f;
    f.settings.PassesKind = 2;
    f.settings.LinkOrderingType = 0;
    f.settings.LinkHeadNorthwards = true;
    f.settings.LinkVerticalLeadInRadius = 1;
    f.settings.LinkVerticalLeadOutRadius = 1;
    const CEntityKey t =
        f.Toolpath({{{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}}}, kTypeTessToolpathAreaClear, 0.0);
    const auto orderer = f.Order({Piece(f, t, 1, 2)});
    EXPECT_EQ(orderer->Sequence()[0].leadInFrag, kNoEntity);
    EXPECT_EQ(orderer->Sequence()[1].leadOutFrag, kNoEntity);
}
