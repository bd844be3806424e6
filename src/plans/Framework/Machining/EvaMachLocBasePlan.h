#pragma once
#include <limits>
#include <initializer_list>
#include <utility>
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/HeapContainers.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Cxy.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/PlungeScan/PlungeScanOwner.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Tools/CutterContact.h"
#include "Machining/Tools/StepControl.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "plans/Framework/Machining/EvaMachBoundaryBasePlan.h"
#include "plans/Stepover/SurfaceTrimming.h"

class ToolBoxSet;

// The pass engines' contact record: the cutter tip and the packed contact
// (contact angle and code).
using SCutterLocation = SDropContact;

// The same with the tip in floats.
struct SCompactCutterLocation
{
    Cxyz<float> tip;
    SCutterContact contact;
};

// One Z range machined in one go, mm.
struct SZBand
{
    double lo = 0;
    double hi = 0;
};

// The evaluator base of every plan that computes cutter locations on the
// model surfaces. Construction turns the plan's tool, thinning, contact
// angle, Z range, stepover and rest parameters into the machining cutter,
// the surfaces' box set prepared for it, the Z bands and the cosine limits
// of the contact angle; the operations judge and adjust single cutter
// locations for the pass engines. Constructed and used on the plan's worker
// thread; the band vectors live on its private heap. After construction the
// members are read-only except the current band (moved by the pass engines)
// and the members derived evaluators fill (check flags, probe, reference and
// positioning cutters, reference box sets, check surfaces, drop flag).
class EvaMachLocBasePlan : public EvaMachBoundaryBasePlan, public IPlungeScanOwner
{
public:
    // A plan without surface tessellations raises CPlanAbortException 847;
    // a raster plan whose Stepdown cannot make progress raises 5717.
    EvaMachLocBasePlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaMachLocBasePlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override = 0;

    // -1 rejects the location; otherwise not negative: 0 a plain accept,
    // the rise of the reference toolpath check, or the interior distance
    // beyond BoundaryOffsetContact of the constraint-surface check. Where
    // the check surfaces raised the location, material is the model's own
    // contact below it: the reference toolpaths measure the material there.
    double AdjustContactPoint(SCutterLocation& location, bool useTolerance,
                              const SCutterLocation* material = nullptr);
    // A further judgement of kinds that read passes of an input plan; true
    // rejects the location. None by default.
    virtual bool RejectedByPencilPasses(const SCutterLocation&) { return false; }
    // Inside the current band and the contact limits, without tolerance.
    bool IsContactInLimits(const SCompactCutterLocation& location);
    // How far the cutter must rise to clear the check surfaces; a rise
    // takes the new contact into the location.
    double RaiseAboveCheckSurfaces(SCutterLocation& location);
    SCutterLocation DropCutterAt(const Cxy<double>& point, double z);
    // The XY margin by which model geometry is gathered around a tool.
    float GetModelMargin(const CCutter& cutter, double extra);
    double GetToolThicknessZ();
    // The five step limits with the plan's cutter, read afresh.
    SStepControl ReadStepControl();
    // The diagonal of the model's box with the tool's diameter beside it; 0
    // where the model holds nothing.
    double ModelWidthAcross() const;
    // Whether a length the plan reads is at most ten times that width. One
    // far past it lays grids, margins or steps no run holds or ends, which
    // fail deep inside naming nothing; it is logged as the message given,
    // of the name, the value, the width and the name again.
    bool LengthFitsTheModel(int messageId, const char* name, double value);

    // The plunge scans' drop from the surfaces' floor and their area judge:
    // the check surfaces first, then the contact limits without tolerance.
    SDropContact PlungeDrop(double x, double y) override;
    double PlungeJudge(const SDropContact& point) override;
    double PlungeJudgeWithTolerance(const SDropContact& point) override;
    // The current Z band without tolerance; the axial thickness.
    std::pair<double, double> PlungeHeightLimits() const override;
    double PlungeHeightOffset() const override { return thickness; }
    const CCutter& PlungeCutter() const override { return cutter; }
    double PlungeLowestHeight() const override { return surfaces->baseZ; }

    bool IsRestAgainstReferenceTool(const CCutter& reference, const SCutterLocation& location,
                                    double perturbation);
    bool ReferenceCutterReaches(const Cxy<double>& point, double z);
    bool CheckConstraintSurfaces(const SCutterLocation& location, double z);

    const CCutter& GetCutter() const { return cutter; }
    EvaBoxSet& Surfaces() const { return *surfaces.Get(); }
    const TArray<SZBand>& ZBands() const { return zBands; }
    const TArray<SZBand>& ZBandsWithTolerance() const { return zBandsWithTolerance; }
    // An index outside the bands raises "Bad input data.".
    const SZBand& CurrentBand(bool withTolerance) const;
    // The check surfaces are empty: none set, or a set without facets.
    bool CheckSurfacesEmpty() const;

    double cornerRadius = 0;  // mm
    double shaftRadius = 0;   // mm
    double thickness = 0;     // mm, axial; negative for undersize
    CCutter cutter;
    bool dropThroughBoxSet = true;
    CCutter probeCutter;
    CCutter referenceCutter;
    bool restPassesOn = false;
    double referenceOverOffsetInZ = 0;  // mm
    CEntityKey sourcePassesKey = kNoEntity;
    EvaluatorHolder<EvaBoxSet> surfaces;
    CPipeThinSettings thinSettings;
    CPipeThinToolpath thinToolpath;
    bool engineFlag = true;
    // Cosines of the contact angle limits: a normal passes when its z lies
    // in [high, low]; -0.1 and 1.1 switch a limit off.
    double contactHigh = 99999.99f, contactLow = -8.88888e28f;
    double contactHighTolerance = 99999.99f, contactLowTolerance = -8.88888e28f;
    std::int32_t rasterStepoverMode = 0;  // 0 none, 1, 2
    double rasterStepoverLimits[2] = {0, 0};
    double rasterDirection[2] = {0, 0};  // cosine and sine of RasterAngle
    TArray<SZBand> zBands;
    // The lowest and highest of the heights the bands judged in a run, the
    // lowest above the highest while none was: where the Z range would
    // have had to reach for the plan to keep a location.
    double judgedLow = std::numeric_limits<double>::infinity();
    double judgedHigh = -std::numeric_limits<double>::infinity();
    TArray<SZBand> zBandsWithTolerance;
    std::int64_t currentBand = 0;
    std::int32_t contactSegmentRule = -1;  // -1 off, 0 the tip segment only, 1 see above
    bool secondSegmentFlat = false;
    bool referenceToolpathCheck = false;
    bool constraintSurfaceCheck = false;
    TArray<EvaluatorHolder<ToolBoxSet>> referenceBoxSets;
    CCutter positioningCutter;  // kind 0 while unset
    EvaluatorHolder<EvaBoxSet> checkSurfaces;
    CSurfaceTrimmingState surfaceTrimming;

private:
    void ReadSurfaces(const Quaternion& rotation);
    void StoreToolOnOutput(std::int32_t kind);
    void BuildCutters(bool linking);
    void RefuseOversizedMeasures(std::initializer_list<std::pair<std::int32_t, double>> measures);
    void BuildZBands(std::int32_t kind);
    void SetContactLimits();
    void SetRasterStepover();
    void SetZFloor(std::int32_t kind, bool linking);
    // The lowest Z of the surfaces in the tool's frame.
    float LowestSurfaceZ();
    double LinkingSourceLowestZ(std::int32_t kind);
    double ReferenceToolpathRise(const SCutterLocation& location, const SCutterLocation& material);
};
