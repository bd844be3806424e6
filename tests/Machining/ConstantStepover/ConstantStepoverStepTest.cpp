#include "Machining/ConstantStepover/ConstantStepoverStep.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Machining/PlungeScan/PlungeScanFixtures.h"
#include "Support/LogCapture.h"

namespace {
// Stepover 2 at resolution 0.5: segment radius 5, endpoint tolerance 0.002
// and smallest step 0.001.
PlungeScanSettings StepSettings()
{
    return MakePlungeScanSettings(2, 0.5, 1, 0.5, 0.001, 0.002, -1, -1, -1, 0.5, 140);
}

// A loop of cut ends, one one-point piece each, every start linked to the
// next piece's start; the link out of end `broken` is missing.
struct SEndLoop
{
    SEndLoop(const std::vector<Cxy<double>>& at, int broken = -1)
    {
        for (const Cxy<double>& p : at) {
            BetweenScanPieces& piece = pieces.emplace_back();
            piece.push_back(Sample(p.x, p.y, 0, 0, true));
            piece.start = MakeScanEnd(ScanEndCut);
            piece.finish = MakeScanEnd(ScanEndCut);
        }
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (static_cast<int>(k) == broken)
                continue;
            pieces[k].start.partner = &pieces[(k + 1) % pieces.size()];
            pieces[k].start.partnerIsStart = true;
        }
    }
    PlungeProfile Profile(std::uint32_t flags)
    {
        PlungeProfile profile;
        profile.flags = flags;
        profile.piece = &pieces.front();
        profile.atStart = true;
        return profile;
    }
    std::deque<BetweenScanPieces> pieces;
};

// count ends outside the square by 1, the one at `inside` at its centre.
std::vector<Cxy<double>> EndsOutsideBut(int count, int inside)
{
    std::vector<Cxy<double>> at(static_cast<std::size_t>(count), Cxy<double>{11, 0});
    if (inside >= 0)
        at[static_cast<std::size_t>(inside)] = {0, 0};
    return at;
}
}  // namespace

// The outside test of a group traced with crossings: the largest interior
// distance over at most 19 linked ends of its first profile, a broken link
// ending the walk; a group with an island survives a failed measure.
TEST(ConstantStepoverOutsideTest, MeasuresAtMostNineteenLinkedEnds)
{
    struct SCase
    {
        const char* name;
        std::vector<Cxy<double>> ends;
        int broken;
        std::uint32_t flags;
        bool island;
        bool passes;
        std::size_t warnings;
    };
    const SCase cases[] = {
        {"inside", EndsOutsideBut(4, 0), -1, PlungeProfile::kHasInnerEnd, false, true, 0},
        {"outside", EndsOutsideBut(4, -1), -1, PlungeProfile::kHasInnerEnd, false, false, 1},
        {"outside with an island", EndsOutsideBut(4, -1), -1, PlungeProfile::kHasInnerEnd, true,
         true, 2},
        {"touching the border", EndsOutsideBut(4, 0), -1,
         PlungeProfile::kHasInnerEnd | PlungeProfile::kHasBorderEnd, false, false, 0},
        {"inside at the 19th end", EndsOutsideBut(25, 18), -1, PlungeProfile::kHasInnerEnd, false,
         true, 0},
        {"inside at the 20th end", EndsOutsideBut(25, 19), -1, PlungeProfile::kHasInnerEnd, false,
         false, 1},
        {"inside past a broken link", EndsOutsideBut(25, 10), 5, PlungeProfile::kHasInnerEnd, false,
         false, 1},
    };
    const SPolylineReference square(SquareOutline(-10, 10));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SCapturedLogDatabase log;
        SEndLoop loop(c.ends, c.broken);
        PlungeProfiles profiles{loop.Profile(c.flags)};
        TArray<std::int32_t> group{0};
        if (c.island) {
            profiles.push_back(loop.Profile(c.flags));
            group.push_back(1);
        }
        EXPECT_EQ(PassesOutsideTest(group, profiles, StepSettings(), *square.set, &log.database),
                  c.passes);
        EXPECT_EQ(log.window.Texts().size(), c.warnings);
    }
}

// A pass that lies on its reference within the endpoint tolerance has not
// moved; one a stepover away has.
TEST(ConstantStepoverRepeatTest, PassOnItsReferenceRepeatsIt)
{
    const SPolylineReference square(SquareOutline(-10, 10));
    struct SCase
    {
        float half;
        bool repeats;
    };
    for (const SCase& c : {SCase{10, true}, SCase{10.001f, true}, SCase{8, false}}) {
        SCOPED_TRACE(c.half);
        TMsArray points;
        for (const Cxyz<float>& p : SquareOutline(-c.half, c.half))
            points.AppendPoint(p);
        EXPECT_EQ(PassRepeatsReference(points, StepSettings(), *square.set), c.repeats);
    }
    EXPECT_FALSE(PassRepeatsReference(TMsArray(), StepSettings(), *square.set));
}
