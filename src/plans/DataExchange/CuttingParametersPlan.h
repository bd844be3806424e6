#pragma once
#include <cstdint>
#include <map>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "Platform/CString.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

class CToolpathBuffer;

namespace CuttingParam {
inline constexpr std::int32_t ToolpathIn = 6966;
inline constexpr std::int32_t Toolpath = 6960;
inline constexpr std::int32_t FeedrateControlEnabled = 7463;
inline constexpr std::int32_t AdjustForPathShape = 7867;
inline constexpr std::int32_t FeedrateControlMin = 7460;
inline constexpr std::int32_t FeedrateControlMax = 7461;
inline constexpr std::int32_t ChangeThreshold = 7462;
inline constexpr std::int32_t AreaClearanceScaleFactor = 7466;
inline constexpr std::int32_t FullWidthCutReductionEnabled = 7465;
inline constexpr std::int32_t AdjustForFullWidthCuts = 7866;
inline constexpr std::int32_t FullWidthCutReductionPercentage = 7464;
inline constexpr std::int32_t FeedrateControlActive = 7868;
inline constexpr std::int32_t ToolpathToolNumber = 6726;
inline constexpr std::int32_t ToolpathToolLength = 6728;
inline constexpr std::int32_t ToolpathDatumOffset = 7791;
inline constexpr std::int32_t WorkOffset = 7389;
inline constexpr std::int32_t ToolpathSpindleSpeed = 6730;
inline constexpr std::int32_t FeedrateRapid = 6743;
inline constexpr std::int32_t FeedrateRampDown = 6773;
inline constexpr std::int32_t FeedrateCutting = 6776;
inline constexpr std::int32_t FeedrateRampUp = 6779;
inline constexpr std::int32_t ToolpathFeedrates = 6732;
inline constexpr std::int32_t ToolpathCoolant = 6733;
inline constexpr std::int32_t RequiredBodyLength = 7623;
inline constexpr std::int32_t RequiredBodyShaftDefinition = 7624;
inline constexpr std::int32_t RequiredBodyCatalogue = 7625;
inline constexpr std::int32_t RequiredBodyHolderID = 7626;
inline constexpr std::int32_t RequiredBodyHolderName = 7627;
inline constexpr std::int32_t MachineAlongCurveCutterComp = 7870;
inline constexpr std::int32_t ToolpathComment = 6739;
inline constexpr std::int32_t StepMachTolerance = 6860;
inline constexpr std::int32_t SurfaceBoxWidth = 6875;
}  // namespace CuttingParam

// The numbers an NC program needs beside a linked toolpath (tool, spindle,
// offsets, coolant, feed rates, comment) and, with feed-rate control, the
// toolpath again with a feed factor on every cutting segment. Without
// feed-rate control its Toolpath is the source's own collection. Locked like
// any entity.
class CCuttingParametersPlan : public CSimplePlan
{
public:
    CCuttingParametersPlan();

    // A new toolpath collection when feed-rate control is requested, else the
    // source's Toolpath bound again. An unset ToolpathIn raises 5718.
    bool CreateOutputs(EvaPlan& evaluator) override;

    static bool IsFeedrateControlRequested(EvaPlan& evaluator);
};

// Rebuilds the cutting frags of the source toolpath with the feed factors of
// feed-rate control; the other frags are shared with the source. The output
// is always a collection of this plan's own: one bound at creation to the
// source's collection is replaced before anything is written, so that the
// source is never written. One run, one thread.
class EvaCuttingParametersPlan : public EvaPlan
{
public:
    EvaCuttingParametersPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

private:
    // The output collection this plan created, made now when the bound one
    // is not.
    CEntityKey OwnOutput(CEntityKey sourceCollection);
    void ApplyFeedControl(CToolpathBuffer& buffer, CEntityKey sourcePlan);
    void RebuildCuttingFrag(const CToolpathBuffer& buffer, std::size_t entry, EntityList& output);
};

// Minutes at the feed rates: each length over the feed rate of its index, a
// feed rate of 0 or less leaving its term out. 0 when an index lies past the
// end of the list.
double EstimateMachiningMinutes(const std::map<std::int32_t, double>& lengthsByIndex,
                                const RealList& feedRates);
// "hh:mm:ss" of the whole seconds, the fields joined by the separator.
CString FormatMachiningTime(double minutes, const CString& separator);
