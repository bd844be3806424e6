#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/PartGougeCheck.h"

// Plays a posted program back and checks it against the part by brute force:
// it reads to its end, cuts at all, no feed comes deeper into the part than
// the tools allow, no rapid comes within 0.01 mm of it (grown by the stock
// left) and every approach stops above the cut and feeds in.
inline void ExpectProgramClearOfThePart(const std::filesystem::path& tape,
                                        const std::filesystem::path& toolTable,
                                        const std::filesystem::path& partMesh,
                                        const CheckToolTable& tools)
{
    ASSERT_TRUE(std::filesystem::exists(tape)) << tape;
    const SInterpretedProgram program = InterpretProgram(tape, toolTable);
    EXPECT_EQ(program.errors, "");
    std::size_t feeds = 0;
    for (const SCanonMove& move : program.moves)
        feeds += move.kind != ECanonMoveKind::kTraverse;
    EXPECT_GT(feeds, 0u);
    const std::vector<SPartTriangle> part = ReadPartTriangles(partMesh);
    const SGougeReport gouges = CheckGouges(program.moves, part, tools);
    EXPECT_TRUE(gouges.Passed()) << gouges.Describe();
    const SGougeReport rapids = CheckRapids(program.moves, part, tools);
    EXPECT_TRUE(rapids.Passed()) << rapids.Describe();
}

// How far area clearance may stray from the stock it leaves: the larger of
// its tolerance and a third of that stock, never coarser than 0.5 mm.
inline double AreaClearanceMachiningTolerance(double tolerance, double thickness)
{
    return std::min(0.5, std::max(tolerance, thickness / 3));
}

// The summary of a job finished with tool 2, the ball nose D6, and posted
// once: it cut, wrote its program and gave both plans back.
inline void ExpectBallNoseJobSummary(const std::string& out, const std::string& context)
{
    EXPECT_NE(out.find("summary: tool 2 (diameter 6, corner radius 3), "), std::string::npos)
        << context;
    EXPECT_NE(out.find("NC file:"), std::string::npos) << context;
    EXPECT_NE(out.find("results: 2"), std::string::npos) << context;
    EXPECT_EQ(out.find("cutting length 0 "), std::string::npos) << context;
}

// Every feed move of a played-back program ends at height z, within
// tolerance, and there are more than ten of them; a feed straight up, which
// leaves the cut before the retract, is none of them.
inline void ExpectFeedsAtHeight(const SInterpretedProgram& canon, double z, double tolerance)
{
    EXPECT_TRUE(canon.errors.empty()) << canon.errors;
    std::size_t feeds = 0;
    for (const SCanonMove& move : canon.moves) {
        if (move.kind != ECanonMoveKind::kFeed)
            continue;
        if (move.end.x == move.start.x && move.end.y == move.start.y && move.end.z > move.start.z)
            continue;
        ++feeds;
        EXPECT_NEAR(move.end.z, z, tolerance) << ProgramPlace(move);
    }
    EXPECT_GT(feeds, 10u);
}
