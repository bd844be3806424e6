#include <memory>

#include "Machining/Fibre/FibreInterval.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/Fibre/WeaveSegmentVisitor.h"
#include "Machining/ToolBoxSet/HorizStockModel.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"

namespace {
void MergeFibres(CFibreSet& into, const CFibreSet& from)
{
    for (std::int32_t i = 0; i < into.count && i < from.count; ++i)
        for (const SFibreInterval& iv : from.Fibre(i))
            into.Fibre(i).Add(iv);
}

void SliceUprightModel(CWeave& weave, EvaToolBoxHorizStockModel& model)
{
    const double z = weave.sliceHeight;
    // Every level at or above the slice blocks the cutter where it lies
    // within the cutter's radius that high above the tip; a level below
    // another of the same radius adds nothing, since the levels nest.
    TArray<SRadialLevel> bands;
    for (const double level : model.levels) {
        if (!(level >= z))
            break;
        const double radius = weave.cutter.RadiusAtHeight(level - z, -1);
        if (!bands.empty() && bands.back().radius == radius)
            bands.pop_back();
        bands.push_back({static_cast<float>(level), radius});
    }
    if (bands.empty())
        return;
    // The model's weave takes the caller's layout every time, and starts
    // empty: a copy kept from an earlier slice would bring that slice's
    // intervals, or another layout.
    if (!model.weave)
        model.weave = std::make_unique<CWeave>(weave);
    CWeave& own = *model.weave;
    own.CopyLayout(weave);
    own.xFibres.ClearIntervals();
    own.yFibres.ClearIntervals();
    model.weaveCopied = true;
    own.xFibres.ComputeFromToolBoxSetRadii(model, {bands.data(), bands.size()});
    own.yFibres.ComputeFromToolBoxSetRadii(model, {bands.data(), bands.size()});
    own.CloseBorders();
    MergeFibres(weave.xFibres, own.xFibres);
    MergeFibres(weave.yFibres, own.yFibres);
}
}  // namespace

void SliceToolBoxSetAtZ(CWeave& weave, ToolBoxSet& set)
{
    EvaToolBoxHorizStockModel* model = set.LevelModel();
    if (!model) {
        VisitToolBoxSetInRegion(weave, set, kToolBoxIdentity);
        return;
    }
    if (model->rotation.w == 1) {
        SliceUprightModel(weave, *model);
        return;
    }
    if (model->searchSet)
        VisitToolBoxSetInRegion(weave, *model->searchSet, model->rotation);
    model->SliceFibresTilted(weave.xFibres, weave.sliceHeight, weave.cutter);
    model->SliceFibresTilted(weave.yFibres, weave.sliceHeight, weave.cutter);
}

void ProfileToolBoxSetSides(SSideProfileSegment& probe, ToolBoxSet& set)
{
    SSideProfileSegmentVisitor visitor{probe};
    VisitToolBoxSetElements(set, visitor, kToolBoxIdentity);
}
