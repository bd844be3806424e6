#pragma once
#include <cstdint>
#include <vector>

#include "GCodePostFixture.h"

// A finishing job of a given number of moves for the example G-code post:
// rows of straight steps and quarter arcs about Z that turn up and down in
// turn, each row reached by a rapid and a ramp down, the rows shared out
// among toolpaths of three tools in turn, the first and last with flood
// coolant, the second with mist and the third with none, so that the tape
// holds tool and coolant changes, feed changes, lines and arcs in the
// proportions of a real job.
struct SGeneratedPostJob
{
    static constexpr int kToolpaths = 4;
    static constexpr int kCoolants[kToolpaths] = {2, 3, 0, 2};

    SGeneratedPostJob(SGCodePost& post, std::int64_t moves, std::int64_t rowMoves = 2000)
    {
        CEntityDatabase& database = post.logged.database;
        const std::int64_t rows = (moves + rowMoves - 1) / rowMoves;
        std::vector<std::vector<CEntityKey>> frags(kToolpaths);
        for (std::int64_t row = 0; row < rows; ++row) {
            const float y = static_cast<float>(row) * 0.7f;
            const float z = -0.25f * static_cast<float>(row % 5);
            auto& into = frags[static_cast<std::size_t>(row * kToolpaths / rows)];
            into.push_back(CreateTestFrag(database, Line({0, y, 20}, {0, y, z + 2}), 5073));
            into.push_back(CreateTestFrag(database, Line({0, y, z + 2}, {0, y, z}), 5078));
            into.push_back(CreateTestFrag(database, Row(y, z, rowMoves), 5076));
        }
        for (int t = 0; t < kToolpaths; ++t)
            toolpaths.push_back(post.Toolpath(frags[static_cast<std::size_t>(t)],
                                              post.LinkingPlan(), t % 3 + 1, kCoolants[t]));
    }

    // Straight steps of 0.13 mm with a quarter arc of radius 0.3 mm after
    // every fourth, turning up and down in turn.
    static STestPass Row(float y0, float z, std::int64_t moves)
    {
        STestPass pass;
        float x = 0;
        float y = y0;
        bool up = true;
        pass.points.push_back({x, y, z});
        pass.codes.push_back(0);
        for (std::int64_t move = 0; move < moves; ++move) {
            if (move % 5 == 4) {
                constexpr float r = 0.3f;
                const float cy = up ? y + r : y - r;
                pass.points.push_back({x, cy, z});
                pass.codes.push_back((up ? kAnticlockwiseArc : kClockwiseArc) |
                                     static_cast<std::uint64_t>(pass.points.size() - 1));
                x += r;
                y = cy;
                up = !up;
            } else {
                x += 0.13f;
            }
            pass.points.push_back({x, y, z});
            pass.codes.push_back(static_cast<std::uint64_t>(pass.points.size() - 1));
        }
        return pass;
    }

    std::vector<CEntityKey> toolpaths;
};
