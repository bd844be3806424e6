/*
 * Sets up pockets for the Voronoi tests and records the moves that a race curve writes.
 * RegularPolygon gives a loop of known inradius, SOffsetPocket takes such loops through the
 * Voronoi build, the offset labelling and the region's diagram in that order, and CRecordingSink
 * stores what it is sent, pass by pass, for a test to read back.
 */
#pragma once
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Voronoi/VoronoiTestSupport.h"
#include "Voronoi/XoiDiagram.h"
#include "Voronoi/XoiPositionOffsets.h"
#include "Voronoi/XoiRaceCurve.h"

// A regular polygon about the centre, anticlockwise (clockwise for an island).
inline Loop2 RegularPolygon(const Cxy<double>& centre, double inradius, int sides,
                            bool island = false)
{
    Loop2 loop;
    // The inradius reaches the middle of a side, so the corners lie further out: a square of
    // inradius 10 has them at 10 / cos 45 = 14.14. At least three sides are needed, as the cosine
    // for two is practically zero.
    const double r = inradius / std::cos(std::numbers::pi / sides);
    for (int i = 0; i < sides; ++i) {
        const double a = std::numbers::pi / 2 + 2 * std::numbers::pi * i / sides;
        loop.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    if (island)
        std::reverse(loop.begin(), loop.end());
    return loop;
}

// The Voronoi diagram of a pocket, labelled at an offset, with the offset
// diagram of one of its regions.
struct SOffsetPocket
{
    SOffsetPocket(const std::vector<Loop2>& loops, double offset, double avoidBottleneck = 0.5,
                  int region = 0)
        : pocket(loops), voronoi(MakeDiagram())
    {
        // When the build fails the constructor returns early with regions at 0 and diagram null,
        // so check built before using diagram.
        built = pocket.Build(voronoi);
        if (!built)
            return;
        regions = LabelOffsetRegions(voronoi, offset);
        diagram = std::make_unique<XoiDiagram>(1e-6, 1e-4, avoidBottleneck);
        BuildXoiDiagram(*diagram, voronoi, region, offset);
    }

    SPocket pocket;
    VoiDiagram voronoi;
    bool built = false;
    int regions = 0;
    std::unique_ptr<XoiDiagram> diagram;
};

// Keeps every move a race curve writes.
class CRecordingSink : public IRaceCurveSink
{
public:
    struct SMove
    {
        char kind;  // 'b' begin, 'l' line, 'a' arc
        Cxy<double> point;
        Cxy<double> centre;
        double radius;
        bool clockwise;
        bool flag;
    };
    struct SPass
    {
        std::int32_t kind;
        std::vector<SMove> moves;
        bool finished = false;
    };

    double Height() const override { return height; }
    void BeginPass(const Cxy<double>& p, bool flag, std::int32_t kind) override
    {
        passes.push_back({kind, {{'b', p, {0, 0}, 0, false, flag}}});
    }
    void AddPoint(const Cxy<double>& p, bool flag) override
    {
        // Needs an earlier BeginPass, since back() on an empty vector is undefined.
        passes.back().moves.push_back({'l', p, {0, 0}, 0, false, flag});
    }
    void AddArcPoint(const Cxy<double>& p, const Cxy<double>& centre, double radius, bool clockwise,
                     bool, bool flag) override
    {
        passes.back().moves.push_back({'a', p, centre, radius, clockwise, flag});
    }
    void FinishPass() override { passes.back().finished = true; }

    double height = 0;
    std::vector<SPass> passes;
};
