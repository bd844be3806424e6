#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "Core/ValueList.h"
#include "Geometry/Cxy.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Tessellation/TessLinear.h"

class CEntityDatabase;
class EvaBase;

// Pass kind codes of the level grids: the outer and inner boundary loops of a
// pocket. Every other kind is an open pass.
inline constexpr std::int32_t kOuterLoopKind = 30;
inline constexpr std::int32_t kInnerLoopKind = 31;
bool IsBoundaryLoopKind(std::int32_t passKind);

using LevelLink = std::pair<std::int32_t, std::int32_t>;         // two grid indices
using LevelRemap = std::pair<std::int32_t, std::int32_t>;        // old index, new (< 0 dropped)
using LevelPieces = std::vector<std::vector<FragPositionPair>>;  // per grid

// What the pocket writer asks of a level's boundary loops. The tool box set
// answers it in the engine; tests may answer it from polygons.
class ILevelLoopQueries
{
public:
    virtual ~ILevelLoopQueries() = default;
    // The loops grouped into pockets, each a list of indices into loops with
    // its outer loop first; every index appears once.
    virtual std::vector<std::vector<std::uint64_t>>
    FindPockets(const FMsArray& points, std::span<const FGridC> loops) const = 0;
    // For each XY point whether it lies inside the region the loops bound:
    // an odd number of crossings and a positive distance to the nearest loop.
    virtual std::vector<bool> AreInside(const FMsArray& points, std::span<const FGridC> loops,
                                        const std::vector<Cxy<double>>& at) const = 0;
};

// The tool box set's answers: a raw set over the loops, pocket finding on it
// and its interior measure.
const ILevelLoopQueries& ToolBoxLevelLoopQueries();

// One level's passes as the Z-level engine leaves them, and the writers that
// turn them into mill toolpaths with their frags: the whole level as one
// toolpath, or one toolpath per pocket. Everything lives on the creating
// thread's private heap; one thread.
class CLevelPasses
{
public:
    // Empty lists, both point arrays three-dimensional; the engine sets the
    // type and the rest.
    CLevelPasses() = default;

    // The pass grids over the pass points as one toolpath of the record's
    // type, committed unless keepOpen, numbered by the counter, which then
    // counts on. 0 with no grids.
    CEntityKey WriteToolpath(CEntityDatabase& database, std::int32_t& levelCounter, bool horizontal,
                             bool keepOpen);
    // The loop grids as one toolpath per pocket (one for the whole level
    // with fewer than two outer loops), each grid list aligned with the loop
    // grids and empty where the grid is another pocket's. placeOpenPasses
    // adds each open pass to the pocket whose region holds its first point;
    // with remapAndLink the links are renumbered first and the pass grids
    // are written as each pocket's linked second toolpath (its key also
    // into toolpathKeys). Committed toolpaths get their frags (into fragKeys
    // and allFragKeys): of their own grids, the kept pieces when given (one
    // list a loop grid), else every pass whole. Answers the keys written.
    EntityList WritePocketToolpaths(CEntityDatabase& database, std::int32_t& levelCounter,
                                    bool placeOpenPasses, bool remapAndLink, bool keepOpen,
                                    const LevelPieces* kept = nullptr,
                                    const ILevelLoopQueries& queries = ToolBoxLevelLoopQueries());

    CEntityKey toolpathKey = kNoEntity;  // the last toolpath written
    EntityList fragKeys;
    EntityList toolpathKeys;
    EntityList allFragKeys;
    std::shared_ptr<EvaBase> evaluator;  // the engine's segment set of the level
    TMsArray passPoints;
    std::vector<TGridC> passGrids;
    TMsArray loopPoints;
    std::vector<TGridC> loopGrids;  // boundary loops and open passes, by kind
    std::vector<LevelLink> links;
    std::int32_t toolpathType = 0;  // 5113, 5114 or 5115
    std::vector<LevelRemap> remap;
    float peakX = 0;  // the level's peak point, set by the engine
    float peakY = 0;
};

// A toolpath of the record's type over the points and grids, numbered
// levelNumber, released but not committed; 0 with no grids. The horizontal
// form keeps the links as its pass pairs and exists only for the
// horizontal-area family: any other type raises 5726.
CEntityKey CreateMillToolpath(const CLevelPasses& record, CEntityDatabase& database,
                              std::int32_t levelNumber, const FMsArray& points,
                              std::span<const FGridC> grids, std::span<const LevelLink> links,
                              bool horizontal);

// Records second as the companion of the toolpath (a horizontal-area kind,
// else 5726), gives it the companion's number, commits it and answers the
// frags made over it.
EntityList LinkSubToolpath(CEntityKey key, CEntityDatabase& database, CEntityKey second);

// The frags of a committed toolpath: from its pieces, one list a pass, when
// perGroup, else every pass cut at its vertex signals.
EntityList CreateToolpathFrags(CEntityDatabase& database, CEntityKey key, bool perGroup,
                               const LevelPieces& groups);
EntityList CreateGroupFrags(CEntityDatabase& database, CEntityKey key, const LevelPieces& groups);

// Appends each source grid, with its kind and closed flag, over copies of
// the points it names, in world coordinates, to the destination.
void AppendGridsWithPoints(TMsArray& points, std::vector<TGridC>& grids, const FMsArray& source,
                           std::span<const FGridC> sourceGrids);

// Renumbers the links through the remap entries; a link to a grid without an
// entry, or to a dropped grid, goes.
void RemapLinks(std::vector<LevelLink>& links, const std::vector<LevelRemap>& remap);

std::vector<FGridC> MakeGridViews(const std::vector<TGridC>& grids);
// The views with an empty one before every open pass.
std::vector<FGridC> MakeGridViewsWithSeparators(const std::vector<TGridC>& grids);
