/*
 * Judges the levels of an imported passes plan in two stages. First each level is checked alone:
 * without constant Z levels it may hold only ordinary passes, with them its loops must be closed,
 * horizontal and properly nested. Then the adjacency is walked from its first levels down, to see
 * that following levels lie within the ones before and never rise. A fault in a single level fails
 * the verification, while a fault in the adjacency only logs a warning. Both stages read levels
 * through SLevel and share its loop measure.
 */
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Geometry/GridC.h"
#include "Machining/Linker/EvaFragAdjacency.h"
#include "Machining/Toolpath/HorizontalLoopFinish.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Utility/EvaImportedPassesPlan.h"
#include "plans/Utility/MachiningUtilityPlans.h"

using namespace MachParam;
using namespace UtilityParam;

namespace {
// Without constant Z levels a pass of any kind but the first fails the level. With them only the
// two loop kinds are judged, and other passes count just as points that must lie on the right side
// of the loops.
constexpr std::int32_t kOrdinaryPass = 25;
constexpr std::int32_t kExteriorLoop = 30;
constexpr std::int32_t kInteriorLoop = 31;

// One level read for the checks: its points, its passes and the interior
// measure over them.
struct SLevel
{
    MsArray points;
    std::vector<GridC> passes;
    std::vector<FGridC> views;
    std::unique_ptr<ILoopInteriorMeasure> measure;

    // Points and passes are copied out, so the level stays usable after the holder on the entity
    // has closed.
    SLevel(CEntityDatabase& database, CEntityKey key)
    {
        CEntityHolderR<CTessLinearBase> level(&database, key);
        points = level->points;
        passes = level->passes;
    }

    bool IsHorizontal() const
    {
        // Descend compares points.offset as a height, which makes sense only for a plane that is
        // not tilted.
        return points.planar && points.directionCos == 0 && points.directionSin == 0;
    }

    ILoopInteriorMeasure& Measure()
    {
        // The measure is built on the first call and kept, so points and passes must not change
        // afterwards.
        if (!measure) {
            for (const GridC& pass : passes)
                views.emplace_back(pass);
            measure = MakeLoopInteriorMeasure(FMsArray(points), views);
        }
        return *measure;
    }

    Cxy<double> Midpoint(std::size_t pass) const
    {
        return LoopHalfwayPoint(passes, pass, FMsArray(points));
    }

    // Positive inside the region the level's loops bound: inside its
    // exterior loops and outside its interior ones.
    double RegionDistance(const Cxy<double>& point)
    {
        // The smallest signed distance decides, with the sign turned for interior loops. A point 5
        // inside the exterior loop and 2 inside an interior one gives min(5, -2) = -2, so it lies
        // outside the region; 3 clear of the interior loop it gives min(5, 3) = 3. This relies on
        // a single exterior loop, which IsConstantZLevelSound requires: with two loops side by
        // side, a point inside one would still come out negative.
        double distance = 1e300;
        bool any = false;
        for (std::size_t i = 0; i < passes.size(); ++i) {
            const std::int32_t kind = passes[i].passKind;
            if (kind != kExteriorLoop && kind != kInteriorLoop)
                continue;
            const double d = Measure().MeasureGridInteriorDistance2D(i, point);
            distance = std::min(distance, kind == kExteriorLoop ? d : -d);
            any = true;
        }
        // A level without loops bounds no region, so every point counts as far outside and no loop
        // can nest in it.
        return any ? distance : -1e300;
    }
};

// The checks of one level alone, with constant Z levels.
bool IsConstantZLevelSound(SLevel& level)
{
    if (!level.IsHorizontal())
        return false;
    std::size_t exteriors = 0;
    for (std::size_t i = 0; i < level.passes.size(); ++i) {
        const std::int32_t kind = level.passes[i].passKind;
        if (kind != kExteriorLoop && kind != kInteriorLoop)
            continue;
        if (kind == kExteriorLoop)
            ++exteriors;
        if (!level.passes[i].closed)
            return false;
        for (std::size_t j = 0; j < level.passes.size(); ++j) {
            if (j == i)
                continue;
            // One halfway point stands for the whole of the other pass. On the edge of an exterior
            // loop (d = 0) it still passes, but on the edge of an interior loop it fails, as it
            // must be strictly outside.
            const double d = level.Measure().MeasureGridInteriorDistance2D(i, level.Midpoint(j));
            if (kind == kExteriorLoop ? d < 0 : d >= 0)
                return false;
        }
    }
    // A level with no exterior loop fails just as one with two or more does.
    return exteriors == 1;
}

// The adjacency walks from one first level; a level met again on the way
// down ends that branch, so that a file whose pairs turn in a circle
// cannot keep the walk going for ever.
class CLevelWalk
{
public:
    CLevelWalk(CEntityDatabase& database, const EvaFragAdjacency& adjacency, double epsilon)
        : m_database(database), m_adjacency(adjacency), m_epsilon(epsilon)
    {
    }

    // Each loop of a following level must have its halfway point inside this level's region, or
    // outside it by no more than epsilon: with 0.01, a distance of -0.005 passes and -0.02 fails.
    // A false result leaves its keys in path, so the set must be cleared before it serves another
    // walk.
    bool Nested(CEntityKey key, std::set<CEntityKey>& path)
    {
        if (!path.insert(key).second)
            return true;
        SLevel& level = Level(key);
        for (const CEntityKey next : m_adjacency.NextSet(key).Elements()) {
            SLevel& following = Level(next);
            for (std::size_t i = 0; i < following.passes.size(); ++i) {
                const std::int32_t kind = following.passes[i].passKind;
                if (kind != kExteriorLoop && kind != kInteriorLoop)
                    continue;
                if (level.RegionDistance(following.Midpoint(i)) < -m_epsilon)
                    return false;
            }
            if (!Nested(next, path))
                return false;
        }
        // Taken off again on the way back, so that path holds only the current branch and a level
        // shared by two branches is walked under both.
        path.erase(key);
        return true;
    }

    bool Descend(CEntityKey key, std::set<CEntityKey>& path)
    {
        if (!path.insert(key).second)
            return true;
        // Heights are compared as floats so that tiny differences in the doubles do not count as a
        // rise: 10 and 10.00000001 become equal, and equal heights pass.
        const auto height = static_cast<float>(Level(key).points.offset);
        for (const CEntityKey next : m_adjacency.NextSet(key).Elements()) {
            if (static_cast<float>(Level(next).points.offset) > height)
                return false;
            if (!Descend(next, path))
                return false;
        }
        path.erase(key);
        return true;
    }

private:
    // Each level is read once and then shared by both walks. The references stay valid while the
    // recursion adds more levels, because each level lies behind its own pointer in the map.
    SLevel& Level(CEntityKey key)
    {
        auto found = m_levels.find(key);
        if (found == m_levels.end())
            found = m_levels.emplace(key, std::make_unique<SLevel>(m_database, key)).first;
        return *found->second;
    }

    CEntityDatabase& m_database;
    const EvaFragAdjacency& m_adjacency;
    double m_epsilon;
    std::map<CEntityKey, std::unique_ptr<SLevel>> m_levels;
};
}  // namespace

bool EvaImportedPassesPlan::VerifyImportedPasses(const EntityList& levels, LiveWorkUnit& unit)
{
    const bool constantZ = GetBoolParameter(PassesConstantZLevels);
    {
        LiveWorkUnit child(unit, 0.5f);
        const std::size_t n = levels.Size();
        std::size_t done = 0;
        for (const CEntityKey key : levels.Elements()) {
            // The level lives for one turn of the loop, so only one is held in memory at a time
            // during this stage.
            SLevel level(Database(), key);
            if (!constantZ) {
                for (const GridC& pass : level.passes)
                    if (pass.passKind != kOrdinaryPass)
                        return false;
            } else if (!IsConstantZLevelSound(level)) {
                return false;
            }
            child.SetProgress(static_cast<float>(++done) / static_cast<float>(n));
        }
    }
    {
        LiveWorkUnit child(unit, 1.0f);
        if (!VerifyLevelAdjacency(levels, child))
            CLogFilePtr(kLogWarning, GetDatabase()).AppendText("Failed to verify adjacency map");
    }
    unit.SetProgress(1.0f);
    return true;
}

bool EvaImportedPassesPlan::VerifyLevelAdjacency(const EntityList& levels, LiveWorkUnit& unit)
{
    // Only constant Z levels have a nesting and an order of heights to check; other passes count
    // as sound, as do passes without an adjacency.
    if (!GetBoolParameter(PassesConstantZLevels))
        return true;
    CEntityKey adjacencyKey = kNoEntity;
    {
        CEntityHolderR<CMachiningPassesCollection> passes(&Database(),
                                                          GetPlan().FindOutputKey(MachiningPasses));
        adjacencyKey = passes->fragAdjacencyKey;
    }
    if (adjacencyKey == kNoEntity)
        return true;
    EvaFragAdjacency adjacency(Database(), adjacencyKey, 0);
    adjacency.SetToolpaths(levels);
    EntityList firsts;
    adjacency.KeepFirst(levels, firsts);

    CLevelWalk walk(Database(), adjacency, GetRealParameter(StockBoundaryEpsilon));
    bool sound = true;
    const std::size_t n = firsts.Size();
    std::size_t done = 0;
    // A failure does not end the loop: the remaining first levels are still walked and the
    // progress runs to its end.
    for (const CEntityKey first : firsts.Elements()) {
        std::set<CEntityKey> path;
        // A first level whose chain is not nested fails the map as well: it
        // is not passed over unnoticed.
        if (!walk.Nested(first, path)) {
            sound = false;
        } else {
            path.clear();
            if (!walk.Descend(first, path))
                sound = false;
        }
        unit.SetProgress(static_cast<float>(++done) / static_cast<float>(n));
    }
    unit.SetProgress(1.0f);
    return sound;
}
