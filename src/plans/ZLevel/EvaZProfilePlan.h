#pragma once
#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Cxy.h"
#include "Geometry/FloatBox.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/Fibre/ZProfileWeave.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/ZLevel/CurveTrimmer.h"
#include "Machining/ZLevel/LevelPasses.h"
#include "Machining/ZLevel/OffsetComponent.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"

class CException;
class LiveWorkUnit;
class ZBandProfile;

// The record of one region at one level: its passes, written toolpaths and
// links, as the pocket step fills it and the level writers write it.
using SZLevelToolpath = CLevelPasses;
using ZLevelToolpaths = std::vector<SZLevelToolpath>;
using ZLevelKeyPairs = std::vector<std::pair<CEntityKey, CEntityKey>>;

// One pending level of a Z-level run: the level's weave with the regions of
// its slice and what the pocket step and the writers record per region, and
// the records of the level above that this part carries down.
class CZLevelWeave : public CZProfileWeave
{
public:
    CZLevelWeave() = default;
    using CZProfileWeave::CZProfileWeave;

    // Elements, regions and the per-region lists; the bookkeeping stays.
    void ClearLevelData();

    // Each region the references of its loops, outer loop first: the loop's
    // number, which its intervals' loop marks carry, and one of its
    // elements.
    std::vector<WeaveLoopGroup> Regions;
    std::vector<bool> KilledRegions;
    std::vector<bool> FailedRegions;
    bool ProfileFailed = false;
    std::vector<ZLevelToolpaths> RegionToolpaths;
    ZLevelToolpaths UpperToolpaths;
    float PartSize = 0;
    // Per crossing of the slice: a real contact, as the region profile
    // judges it.
    std::vector<bool> ValidElements;
};

using ZLevelQueue = std::list<CZLevelWeave>;

// What the engine reads of the level parameters when it steps a level; the
// stepping rules in one place so that they can be checked without a model.
struct SZLevelStepping
{
    double posZLo = 0;
    double posZHi = 0;
    double stepdown = 0;
    std::int32_t evenLastSteps = 0;
    double inflexionTolerance = 0;
};

// A facet of the surfaces that faces up no steeper than the inflexion
// gradient: its height and its box in plan.
struct SModelFloor
{
    double height = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The proposed next level below a (the level just machined) and whether it
// is the last; first is the weave's first step. Ends at posZLo and never
// returns to a level above a.
struct SProposedLevel
{
    double z = 0;
    bool last = false;
};
SProposedLevel ProposeLevel(const SZLevelStepping& stepping, double a, bool first);

// The settings block of the profile handed to the pocket step.
struct SZProfileSettings
{
    double chordTolerance = 0;
    double angle = 0;
    double minSegmentLength = 0;
    double value4 = 0;
    double value5 = 0;
    double value6 = 0;
    double value7 = 0;
    double value8 = 0;
};

// The cap on the levels one weave may take, and on the tolerance attempts
// of a pocket: parameters come from macros and archives.
inline constexpr std::int32_t kMaxZLevelsPerWeave = 100000;
inline constexpr std::int32_t kMaxAdaptiveBisections = 64;

// True when every loop is fit for the Voronoi diagram: a closed, simple,
// clockwise outer boundary and closed, simple, anticlockwise islands.
// Whether every crossing of the weave still names the interval end it was
// made from: an interval of its fibre whose crossing fibre index at that end
// is the crossing's.
bool CrossingsMatchIntervals(const CZProfileWeave& weave);

// The weave's XY box fitted to the extent of its fibre intervals, grown by
// the spacing and the radius; unchanged when a family holds no interval.
void FitBoxToIntervals(CZLevelWeave& weave, double radius);

bool AllPolygonsChecked(const FMsArray& points, const std::vector<FGridC>& loops);

// The index of the upper record whose outline holds the point, else -1.
std::int32_t FindInsideUpperToolpath(double x, double y, const ZLevelToolpaths& upper,
                                     const std::vector<FloatBox>& boxes,
                                     const std::vector<std::int32_t>& found, bool skipBoxes,
                                     bool interiorness, double& value);

// The Z-level engine behind the waterline, area clearance, horizontal area,
// core roughing and zig-zag roughing plans: steps levels from the top down,
// slices the model into each level's weave, profiles and pockets every
// region, writes each level's toolpaths linked to the level above and
// splits the level into one pending part per region. One run on the plan's
// worker thread.
class EvaZProfilePlan : public EvaMachiningBasePlan, public IOffsetComponentPlan
{
public:
    EvaZProfilePlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaZProfilePlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override = 0;
    // A clearing kind whose tool found room at no level below the top of
    // the surfaces names the tool and the boundaries; else the base's.
    void ExplainEmptyOutputs() override;
    // Once per level before its toolpaths are written, when ZigZag is set.
    virtual void BeginLevelToolpaths() {}
    // For each written level toolpath when ZigZag is set: outPoints holds
    // the points and outGrids the passes the views show, and new passes are
    // appended to both.
    virtual void ReworkPasses(const FMsArray& points, std::span<const FGridC> grids,
                              TMsArray& outPoints, std::vector<TGridC>& outGrids,
                              std::vector<LevelLink>& pairs, LevelPieces& pieces)
    {
        (void)points, (void)grids, (void)outPoints, (void)outGrids, (void)pairs, (void)pieces;
    }

    // The driver, the preparation of a run and its finishing step.
    bool ComputeLevels(LiveWorkUnit& unit);
    bool PrepareLevels(bool adaptive, LiveWorkUnit& unit);
    bool FinishOutput(LiveWorkUnit& unit);
    // Runs the driver, then releases and commits the passes collection.
    bool EvaluateAndCommitPasses(LiveWorkUnit& unit);

    // Levels.
    float NextLevel(LiveWorkUnit& unit);
    void StepLevel(LiveWorkUnit& unit);
    bool StepStockShaft(double height, LiveWorkUnit& unit);
    // The flat-area profiles of the probe weave into the first flat-area
    // toolpath (horizontal area); false when none was made.
    bool BuildFlatAreaProfiles(bool single, double limit, double height);

    // The loops of the weave's slice traced into regions, one per loop
    // group, with their per-region lists and the loop passes.
    void BuildLevelRegions(CZLevelWeave& weave);
    // Called with each level's weave once its loops are built, before they
    // are traced into regions; a seam for checks of the traced loops.
    virtual void LevelWoven(CZLevelWeave& weave) { (void)weave; }
    // A level whose computation raised: named in a warning with its height,
    // its records dropped so that nothing is written for it, and its weave
    // kept for the next level unless this was its last or it did not move.
    struct SLevelStart
    {
        bool first = false;
        double levelZ = 0;
    };
    void AbandonLevel(const SLevelStart& before, const CException& failure);
    // Records whether a level below the top of the surfaces had room for
    // the tool's centre.
    void NoteLevelRoom(const CZLevelWeave& level);
    // Warns when levels lie further apart than the flutes are long.
    void WarnOfStepsPastFlutes(double deepestStep);
    // Of the stock over a level, how much the trim to the protected
    // surfaces may leave for the level below: none but where they are a
    // stock model and the tool meets them shrunk.
    double StockTrimLeavesOverLevel();
    // Warns of a floor that the lowest level, proposed at proposed, lifted
    // by at most lift and placed at level below the level above, lies too
    // near under to be moved over it.
    void WarnOfFlatAboveLowestLevel(const CZLevelWeave& weave, double proposed, double level,
                                    double above, double lift);
    // Warns of the floors in the weave's reach that the step from the level
    // above down to level passes, each once a run.
    void WarnOfFlatsBetweenLevels(const CZLevelWeave& weave, double level, double above);
    // The pending level that NextLevel steps next.
    ZLevelQueue::iterator ChooseLevel();

    // Split.
    bool SplitLevel(bool keep, LiveWorkUnit& unit);
    std::int32_t AddProfileAreaBoxSet(const ZLevelToolpaths& records, double height);

    // Region profile.
    void BuildRegionProfile(const SZProfileSettings& settings, LiveWorkUnit& unit);
    void MarkRestElements(const CCutter& reference, double perturbation, double defragThickness);
    // Refines the span from loop element x to its successor y of the current
    // weave with side-profile positions where the spacing limits ask for
    // them; answers whether positions were examined.
    bool SubdivideProfileSpan(std::int32_t x, std::int32_t y);

    // Pockets.
    void DoPockets(std::int32_t mode, LiveWorkUnit& unit);
    bool PocketRegion(std::int32_t mode, LiveWorkUnit& unit);

    // Level toolpaths.
    void WriteLevelToolpaths(bool direct, LiveWorkUnit& unit);
    // The pairs are (toolpath, upper toolpath) keys for the frag adjacency.
    void TrimAgainstUpperToolpath(SZLevelToolpath& record, CEntityKey* upperKey, bool simultaneous,
                                  EntityList& fragKeys, ZLevelKeyPairs& pairs, bool& carryOn,
                                  LiveWorkUnit& unit);
    // The record's passes as toolpaths: the undercut trimmer's copy when
    // trimmed, else the working passes, cut to the protected surfaces when
    // simultaneous. Their frags go into frags; answers the keys written (0
    // for a record without passes written whole).
    EntityList WriteRecordToolpaths(SZLevelToolpath& record, bool trimmed, bool simultaneous,
                                    EntityList& frags, LiveWorkUnit& unit);
    void BuildLevelToolpathSegmentSet(SZLevelToolpath& record);

    // Upper toolpaths.
    void DoFindUpperToolpaths(const SZLevelToolpath& record, const ZLevelToolpaths& upper,
                              std::vector<std::int32_t>& result);
    void FindToolpathPointIsInside(const SZLevelToolpath& record,
                                   const std::vector<FloatBox>& boxes, const ZLevelToolpaths& upper,
                                   std::vector<std::int32_t>& result, double sideOffset,
                                   bool interiorness);

    // Trimming and rework.
    void TrimLevelToolpath(SZLevelToolpath& record, bool copy, LevelPieces& pieces,
                           LiveWorkUnit& unit);
    void TrimWrittenToolpath(SZLevelToolpath& record, LevelPieces& pieces, LiveWorkUnit& unit);
    void ReworkWrittenToolpath(SZLevelToolpath& record, std::vector<LevelLink>& pairs,
                               LevelPieces& pieces);

    // Where the tool's holder or body, meeting the part, held a waterline's
    // or a roughing's levels further off the walls than its flutes alone
    // would have stood: the most, where, and over how much of the passes,
    // told once the run is over; the other kinds go to the base.
    void WarnOfPassesHeldUp(const EntityList& frags) override;
    void TellRunFindings() override;
    // The most a level was held off the walls (0: nowhere), the tip there
    // and where the flutes alone would have come in to, in the tool's frame;
    // the box and the length of the held passes; the last sample, which
    // gives the next its course and joins held samples.
    struct SHeldOff
    {
        double most = 0;
        Cxyz<double> at{0, 0, 0};
        Cxy<double> reach{0, 0};
        double length = 0;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Cxyz<double> last{0, 0, 0};
        bool haveLast = false;
        bool lastHeld = false;
    };
    SHeldOff HeldOff;
    // A contact of a level's loop that the judging of contacts left out:
    // the weave's point, the contact's normal across, and whether it starts
    // a run of such contacts along its loop.
    struct SLeftOutContact
    {
        Cxy<double> point;
        Cxy<double> normal;
        bool starts = false;
    };
    // Whether a run keeps to the contacts of its flutes with a holder or
    // body wider than them: then the levels leave out, without a word,
    // where only the holder or body meets the part.
    bool TellsLevelsLeftOut();
    // Of the contacts a level at z left out, those where the flutes alone
    // would have come nearer the wall than the whole tool stands: the most,
    // where, and over how much of the levels, told once the run is over.
    void NoteLevelLeftOut(const std::vector<SLeftOutContact>& left, double z);
    SHeldOff LeftOut;
    // The heights of a roughing's levels below the surfaces' top, kept for
    // a tool with a holder or body wider than its flutes: where on them the
    // flutes alone would clear the part and the whole tool fits nowhere near,
    // told once the run is over. The area of such places, the one farthest
    // from where the whole tool fits, how far, and their box.
    std::vector<double> LevelsBelowTop;
    struct SAreaLeftOut
    {
        double area = 0;
        double most = 0;
        Cxyz<double> at{0, 0, 0};
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    SAreaLeftOut AreaLeftOut;
    void FindAreasLeftOut();
    // The flutes alone, the height from which only they stand beside the
    // part, the furthest the whole tool reaches past them, the tolerance;
    // nothing where no part of the tool is wider than its flutes.
    struct SHoldOffTestParts
    {
        const CCutter* flutesAlone = nullptr;
        double above = 0, farthest = 0, tolerance = 0;
    };
    std::optional<SHoldOffTestParts> HoldOffTestParts();

    // What the offsets of a pocket component read of the engine.
    bool DeclaresParameter(std::int32_t id) const override;
    double RealParameter(std::int32_t id) const override;
    bool BoolParameter(std::int32_t id) const override;
    double EngineValue(std::int32_t id) const override;
    bool ZigZag() const override { return ZigZagKind; }
    CPipeThinToolpath& OutputPasses() override { return flatAreaPasses[1]; }
    const CPipeThinSettings& OutputSettings() const override { return flatAreaSettings; }

    // The stepping values of the plan, read once.
    SZLevelStepping Stepping();
    void WarnOfManyLevels();
    // The weave CurrentLevel designates; the queue's end raises
    // "Generic algorithm failure.".
    CZLevelWeave& Current();
    bool HasCurrentLevel() const { return CurrentLevel != LevelQueue.end(); }

    // Kind flags: ClearsAreas selects pocket mode 2 (else 0); ZigZagKind
    // enables the two hooks.
    bool ClearsAreas = false;
    bool ZigZagKind = false;

    // The highest of the levels below the top of the surfaces (minus
    // infinity while none was), and whether any of them had a region for
    // the tool's centre.
    double HighestLevelBelowTop = -std::numeric_limits<double>::infinity();
    bool RoomBelowTop = false;
    // The tool's heights on the flats already warned of as left above the
    // lowest level: every part of a split level reaches that level.
    std::vector<double> FlatsAboveLowestLevel;
    // The same of the floors between two levels.
    std::vector<double> FlatsBetweenLevels;
    // The floors of the surfaces, collected at the first step.
    std::vector<SModelFloor> ModelFloors;
    bool ModelFloorsCollected = false;
    // A point of the last region whose diagram could not be built, for the
    // warning that gives the region up.
    Cxy<double> FailedRegionAt{0, 0};
    double VorProfileFlatRad = 0;
    bool WeaveResolveAmbiguous = false;
    bool WeaveSubdivision = false;
    // Spacing limits of the side-profile refinement: minimum XY distance,
    // cusp limit, far XY distance and normal (3D) limit; -1 is off.
    double ProfileSpacing[4] = {0, -1, -1, -1};
    double ProfileSmoothingMinArcChordLength = 0;
    double ProfileSmoothingMinDeviation = 0;
    double ProfileSmoothingMinRadius = 0;
    double PosZLo = 0;
    double PosZHi = 0;
    bool StockShaftMode = false;
    double ShaftHeight = 0;
    std::vector<EvaluatorHolder<EvaToolBoxFrags>> StockShaftBoxSets;
    double StockHeight = 0;
    std::vector<EvaluatorHolder<EvaToolBoxTotalProfileArea>> ProfileAreaBoxSets;
    ZLevelQueue LevelQueue;
    CWeave PreviousWeave;
    CWeave ProbeWeave;
    ZLevelQueue::iterator CurrentLevel;
    std::int32_t CurrentRegion = 0;
    CPipeThinToolpath VoronoiInput;
    bool HolderCheck = false;
    std::int32_t ToolpathCounter = 0;
    // Calls of the undercut trimmer over the run.
    std::int32_t TrimCounter = 0;
    UndercutFailure UndercutResult;
    CPipeThinToolpath flatAreaPasses[2];
    CPipeThinSettings flatAreaSettings;

    // The cutter the levels are sliced with: the plan's cutter less the flat
    // radius of the Voronoi offsets.
    CCutter offsetCutter;
    // The plan's tool box set over the model's toolpath and boundary
    // geometry; null until PrepareLevels.
    ToolBoxSet* levelBoxSet = nullptr;
    // Highest facet of the model, as the triangle box set holds it.
    float modelTop = 0;

protected:
    // The heights of flat features around the current weave's box between
    // lo and hi; null when inflexion avoidance is off.
    std::unique_ptr<ZBandProfile> CollectInflexionHeights(const CZLevelWeave& weave, double lo,
                                                          double hi);
    // The heights of the facets around the weave's box within the window
    // (level heights when absolute, else relative to the thickness).
    std::unique_ptr<ZBandProfile> CollectBandHeights(const CWeave& weave, const SInterval& window,
                                                     double margin, double gradient, bool absolute);
    void SliceWeave(CWeave& weave, double sliceZ, LiveWorkUnit& unit);
};

// Waterline passes: profiles only.
class EvaWaterlinePassesPlan : public EvaZProfilePlan
{
public:
    EvaWaterlinePassesPlan(CEntityDatabase& database, CEntityKey planKey);
    bool Evaluate(LiveWorkUnit* workUnit) override;
};

// Area clearance: offset passes fill each region.
class EvaAreaClearancePlan : public EvaZProfilePlan
{
public:
    EvaAreaClearancePlan(CEntityDatabase& database, CEntityKey planKey);
    bool Evaluate(LiveWorkUnit* workUnit) override;
};

// Horizontal area clearance: area clearance at the flat levels of the model.
class EvaHorizontalAreaClearancePlan : public EvaAreaClearancePlan
{
public:
    EvaHorizontalAreaClearancePlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaHorizontalAreaClearancePlan() override;
    bool Evaluate(LiveWorkUnit* workUnit) override;

    // The flat bands of the model between PosZLo and PosZHi whose shallow
    // triangles cover at least HorizontalFlatAreaSize squared, highest
    // first, as level heights; each band is logged.
    void DetectFlatLevels();
    // The next flat band of the pending weave with the smallest part; false
    // when that weave has passed its last band and has left the queue.
    bool NextFlatLevel(LiveWorkUnit& unit);
    // Links each flat record's toolpath to the level's area-clearance
    // toolpath that holds its peak point deepest inside. A flat with no such
    // toolpath above it is written unlinked with a warning.
    void LinkFlatRecords(ZLevelToolpaths& flats, CZLevelWeave& level);
    // Turns the probe weave, sliced just below the flat, into the flat area:
    // inverted to the side free below the flat, pushed off the walls by
    // HorizontalWallEdgeOffsetOut and moved against the flat's own edges by
    // HorizontalTipEdgeOffsetIn, the flat-area profiles at the planar
    // height giving the edges.
    void BoundFlatArea(double planar);

    // (lower height, upper height) of each band, highest band first.
    std::vector<std::pair<double, double>> FlatLevels;
};

// Core roughing: area clearance within the offset trim boundaries.
class EvaCoreRoughingPassesPlan : public EvaZProfilePlan
{
public:
    EvaCoreRoughingPassesPlan(CEntityDatabase& database, CEntityKey planKey);
    bool Evaluate(LiveWorkUnit* workUnit) override;
};

// A raster line: its normal (c, s) and its offset along it.
struct SScanLine
{
    double c = 0, s = 0, offset = 0;
};

// Zig-zag roughing: raster passes within each level's profiles, staggered
// between levels.
class EvaZigZagRoughingPassesPlan : public EvaZProfilePlan
{
public:
    EvaZigZagRoughingPassesPlan(CEntityDatabase& database, CEntityKey planKey);
    bool Evaluate(LiveWorkUnit* workUnit) override;
    void BeginLevelToolpaths() override;
    void ReworkPasses(const FMsArray& points, std::span<const FGridC> grids, TMsArray& outPoints,
                      std::vector<TGridC>& outGrids, std::vector<LevelLink>& pairs,
                      LevelPieces& pieces) override;
    // One two-point line grid and one record per offset across the set's
    // region, by increasing offset.
    void MakeScanLines(TMsArray& points, std::vector<TGridC>& lines,
                       std::vector<SScanLine>& records, const ToolBoxSet& set) const;

    double Stepover = 0;
    double BoundaryOffset = 0;
    double LineMargin = 0.01;
    double ScanAngle = 0;  // radians
    bool Stagger = false;
    bool StaggerPhase = false;
};
