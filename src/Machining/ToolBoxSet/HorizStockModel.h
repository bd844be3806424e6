#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "Core/HeapContainers.h"
#include "Core/Quaternion.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/HorizStockModelCreator.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"

class CCutter;
struct CFibreSet;
class CToolDropPos;
class CWeave;

// Remaining stock as horizontal slabs: each frag is a closed outline read at
// its own fixed height, and the stock at a level is the area inside that
// level's outlines; levels nest. The drop kernel finds the stock top under a
// cutter through it. A rotated model (tool axis other than +z) keeps a
// second, rotated frag set for the cell searches of the tilted drop and a
// tilted view of the cutter. Its lazily built tables and the stamps make it
// single-threaded.
class EvaToolBoxHorizStockModel : public EvaToolBoxFrags
{
public:
    // An axis with no z component logs "Converging hsmqrz to horizontal";
    // such a model answers no drops.
    EvaToolBoxHorizStockModel(CEntityDatabase& database, const EntityList& keys,
                              float chordTolerance, const Quaternion& rotation, std::int32_t level);
    ~EvaToolBoxHorizStockModel() override;

    // The drop kernel's preparation: the model's cells (flat arcs), the
    // rotated set's over the model's region turned into its frame, then the
    // per-cell trees, the row skip tables and the tilt profile.
    void Build(float cellSize, float margin, const CCutter& cutter);

    // Whether (x, y) lies inside the outlines of level L: by the cells (false
    // outside the grid) or by walking the level's frags. An unbuilt model
    // always answers by its frags.
    bool PointInLevel(double x, double y, std::int32_t level, bool byElements);
    // The caller has started a query (NextVisitStamp).
    bool RayCastLevel(double x, double y, std::int32_t level, std::int32_t column,
                      std::int32_t row);
    // The first line entry of the cell whose key equals z exactly, else -1.
    std::int32_t FindLevelEntry(std::int32_t cell, double z) const;
    void BuildCellTrees();
    void BuildTiltProfile(const CCutter& cutter);

    EvaToolBoxHorizStockModel* LevelModel() override { return this; }
    // The cell trees, row tables and tilt profile for the cutter; again only
    // when a different cutter comes.
    void PrepareLevels(const CCutter& cutter);
    // Radius and height above the tip of the cutter circle a tilt-profile
    // pair stands for: row 0 is the contact circle of the corner.
    std::pair<double, double> TiltCircle(std::int64_t row) const;
    // The uphill point, radius rho off the axis through (x, y), on the plane
    // of a level in the turned frame.
    Cxyz<double> UphillPointOnLevel(double x, double y, double rho, std::size_t level) const;

    // Adds to the fibres the stretches where the tilted cutter, its tip at
    // slice height z, reaches into a level: one of its tilt-profile circles
    // lies below the level's plane at a point inside the level's outlines.
    void SliceFibresTilted(CFibreSet& fibres, double z, const CCutter& cutter);

    Quaternion rotation{0, 0, 0, 1};
    EvaluatorHolder<EvaToolBoxFrags> innerSet;
    ToolBoxSet* searchSet = nullptr;
    double axisMatrix[9] = {};
    bool flipped = false;
    double axisX = 0, axisY = 0, axisZ = 0;
    double axisTilt = 0;
    double tiltDirX = 0, tiltDirY = 0;
    double tiltReach = 0, tiltLift = 0;
    TArray<std::pair<double, double>> tiltProfile;
    TArray<std::pair<double, std::int32_t>> levelOrder;  // (-height, frag index), ascending
    TArray<double> levels;                               // highest first
    TArray<std::int32_t> levelStarts;                    // plus the frag count
    TArray<TArray<std::int32_t>> cellTrees;
    // The upright slice's weave of the caller's layout.
    std::unique_ptr<CWeave> weave;
    bool weaveCopied = false;
    // The cutter the tables were prepared for.
    bool levelsPrepared = false;
    CCutter preparedCutter;
};

// The drop onto the model's levels element by element: the first level
// from the top, above the tip, whose outlines hold the axis raises the tip
// to it with an upright contact; a rotated model's tilted levels by their
// frags.
void DropOnStockModel(CToolDropPos& drop, EvaToolBoxHorizStockModel& model);

// The evaluator factory's direct creator of the model (installed at load).
std::unique_ptr<EvaBase> MakeHorizStockModel(CEntityDatabase& database, const EntityList& keys,
                                             float chordTolerance, const Quaternion& rotation,
                                             std::int32_t level);
