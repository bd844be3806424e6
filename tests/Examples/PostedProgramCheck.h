#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/PartGougeCheck.h"

// Plays a posted program back and checks it against the part by brute force:
// it reads to its end, cuts at all, no feed comes deeper into the part than
// the tools allow and no rapid enters it.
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
