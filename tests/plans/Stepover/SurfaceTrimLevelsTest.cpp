#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Support/PartGougeCheck.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "plans/Stepover/SurfaceTrimmer.h"
#include "plans/Stepover/SurfaceTrimming.h"

// Level by level the trimmer answers points and segments deep inside the
// loops of the level's slice without a drop. It must keep exactly what the
// drops alone keep: the same passes over a real part are trimmed both ways.

namespace {
namespace fs = std::filesystem;

const fs::path kInsert =
    fs::path(KAVREL_TEST_DATA).parent_path().parent_path() / "examples/parts/insert.stl";

// The grown ball pushed up from a pass point onto the part.
struct SBallContact final : ISurfaceContact
{
    EvaBoxSet* set = nullptr;
    const CCutter* cutters[2] = {nullptr, nullptr};
    double thickness[2] = {0, 0};
    bool InContact(const Cxyz<double>& p, int mode) override
    {
        const int m = mode == 1 ? 1 : 0;
        const double tip = p.z - thickness[m];
        return set->DropCutter(p.x, p.y, tip, *cutters[m]).tip.z > tip;
    }
};

// The insert's facets welded into one surface, in a box set built for the
// larger ball.
struct SInsert
{
    explicit SInsert(double radius)
    {
        std::vector<Cxyz<float>> vertices;
        std::vector<std::uint32_t> words;
        std::map<std::tuple<float, float, float>, std::uint32_t> index;
        for (const SPartTriangle& t : ReadPartTriangles(kInsert))
            for (const SCheckPoint& p : {t.a, t.b, t.c}) {
                const Cxyz<float> q{static_cast<float>(p.x), static_cast<float>(p.y),
                                    static_cast<float>(p.z)};
                const auto [at, added] =
                    index.try_emplace({q.x, q.y, q.z}, static_cast<std::uint32_t>(vertices.size()));
                if (added)
                    vertices.push_back(q);
                words.push_back(words.empty() ? FacetRunStart(kRunTriangleList, at->second)
                                              : at->second);
                box.Extend(q);
            }
        const CEntityKey surface = MakeTriangulatedSurface(database, vertices, {words});
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CTessSurfaceCollection> c(&database, kTypeTessSurfaceCollection,
                                                     collection);
            c->AddKey(surface);
        }
        database.GetEntityStore().CommitEntity(collection);
        FloatBox grown = box;
        grown.xmin -= 10, grown.xmax += 10, grown.ymin -= 10, grown.ymax += 10;
        grown.zmin -= 10, grown.zmax += 10;
        set = std::make_unique<EvaBoxSet>(database, collection, Quaternion{0, 0, 0, 1}, 0);
        set->BuildForCutter(grown.zmin, radius, radius, grown, 1.0f);
    }
    CEntityDatabase database;
    FloatBox box{};
    std::unique_ptr<EvaBoxSet> set;
};

struct SKept
{
    std::vector<std::vector<FragPositionPair>> pieces;
    std::uint64_t drops = 0;
    std::uint64_t levelAnswers = 0;
    std::uint64_t clearSegments = 0;
    bool loopsValid = false;
};

// Lines along x across the whole part and beyond, at each y, in one
// horizontal plane at height: every 1.5 mm a point.
void LevelLines(double height, TMsArray& points, std::vector<TGridC>& grids)
{
    points = TMsArray(true, 0, 0, height);
    grids.clear();
    for (const double y : {-47.0, -35.0, -20.0, -5.0, 0.0, 12.0, 33.0, 47.0}) {
        std::vector<CGridVal> codes;
        for (double x = -75; x <= 75; x += 1.5) {
            codes.push_back(CGridVal::FromCode(points.PointCount()));
            points.AppendPoint(
                {static_cast<float>(x), static_cast<float>(y), static_cast<float>(height)});
        }
        grids.emplace_back(codes.data(), codes.size());
    }
}
}  // namespace

// Ball 6 over the insert (block 120 x 80, top near 35 to 39, a pocket with
// its floor at 20): levels through the block and pocket, along the top and
// above everything, with and without the coarse pass. Each level's lines
// are trimmed by drops alone and level by level; the kept stretches agree
// to the tolerance, while the level answers spare drops.
TEST(SurfaceTrimmerLevels, KeepTheStretchesTheDropsAloneKeep)
{
    ASSERT_TRUE(fs::exists(kInsert)) << kInsert;
    for (const double defragment : {0.0, 0.5}) {
        SCOPED_TRACE(defragment);
        SInsert part(3 + defragment);
        CCutter normal, larger;
        normal.InitFromRadii(3, 3);
        larger.InitFromRadii(3 + defragment, 3 + defragment);
        SBallContact contact;
        contact.set = part.set.get();
        contact.cutters[0] = &normal;
        contact.cutters[1] = &larger;
        contact.thickness[1] = defragment;
        SSurfaceTrimSettings settings;
        settings.resolution = 0.5;
        settings.tolerance = 0.1;
        settings.defragmentThickness = defragment;
        settings.fragmentAllowance = 1;

        FloatBox region = part.box;
        region.xmin -= 25, region.xmax += 25, region.ymin -= 25, region.ymax += 25;
        const CEntityKey boundary = CreateBoxBoundary(part.database, region, false);
        EntityList keys(true);
        keys.Add(boundary);
        EvaToolBoxFrags regionSet(part.database, keys, IdentityOrientation(), 0);
        regionSet.BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
        const float margin = SurfaceTrimLevelMargin(3, defragment, 0.5);

        std::uint64_t plainDrops = 0, levelDrops = 0, answers = 0, clear = 0, kept = 0;
        for (const double height : {25.0, 30.0, 37.0, 45.0}) {
            SCOPED_TRACE(height);
            TMsArray points;
            std::vector<TGridC> grids;
            LevelLines(height, points, grids);
            auto trim = [&](bool perLevel) {
                CSurfaceTrimmer trimmer;
                trimmer.Setup(settings, &contact);
                if (perLevel)
                    trimmer.SetupLevels(LaySurfaceTrimLevels(
                        regionSet, 0.5f, margin, 3, part.box.zmax + 13, normal, larger, *part.set));
                LiveWorkUnit unit;
                SKept out;
                out.pieces = trimmer.Trim(FMsArray(points), grids, unit);
                out.drops = trimmer.dropTests;
                out.levelAnswers = trimmer.levelAnswers;
                out.clearSegments = trimmer.clearSegments;
                out.loopsValid = trimmer.LevelLoopsValid();
                return out;
            };
            const SKept plain = trim(false);
            const SKept levels = trim(true);
            EXPECT_TRUE(levels.loopsValid);
            ASSERT_EQ(levels.pieces.size(), plain.pieces.size());
            for (std::size_t g = 0; g < plain.pieces.size(); ++g) {
                SCOPED_TRACE(g);
                ASSERT_EQ(levels.pieces[g].size(), plain.pieces[g].size());
                for (std::size_t i = 0; i < plain.pieces[g].size(); ++i) {
                    const FragPositionPair& a = plain.pieces[g][i];
                    const FragPositionPair& b = levels.pieces[g][i];
                    EXPECT_LE(Length(a.first.point - b.first.point), settings.tolerance);
                    EXPECT_LE(Length(a.second.point - b.second.point), settings.tolerance);
                }
                kept += plain.pieces[g].size();
            }
            plainDrops += plain.drops;
            levelDrops += levels.drops;
            answers += levels.levelAnswers;
            clear += levels.clearSegments;
            EXPECT_LE(levels.drops, plain.drops);
        }
        // Something was kept and something trimmed, and the levels spared
        // drops: segments deep inside went unsampled, and with the coarse
        // pass its points deep inside were answered without one.
        EXPECT_GT(kept, 0u);
        EXPECT_GT(clear, 0u);
        EXPECT_LT(levelDrops, plainDrops);
        if (defragment > 0)
            EXPECT_GT(answers, 0u);
        else
            EXPECT_EQ(answers, 0u);
    }
}
