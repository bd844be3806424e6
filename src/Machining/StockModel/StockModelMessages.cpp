/*
 * Keeps the stock model's message texts by id and raises the error for a grid that is too large.
 * The texts go out as a span over a static table, which therefore stays valid after the call, and
 * RaiseStockGridOverBudget fetches its log text by id through MessageText.
 */
#include "Machining/StockModel/StockModelMessages.h"

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"

namespace {
// Placeholders are filled in order from the caller's arguments, so their number, order and types
// must stay in step with the calls.
const SMessageText kTexts[] = {
    {kMsgUnlinkedPassesForStockModel, "Unlinked passes supplied to construct stock model"},
    {kMsgToolpathAxisMismatch, "Mismatch between toolpath toolaxis and boundary toolaxis"},
    {kMsgStockGridOverBudget,
     "The stock model needs more memory than is available: raise the resolution or make the "
     "boundary smaller."},
    {kMsgStockGridSize, "A stock model grid of %lld x %lld nodes is too large."},
    {kMsgStockBoundaryInvalid, "The stock boundary encloses no area: there is no stock model."},
    {kMsgStockToolClassesExhausted,
     "More than 62 different tools cut the stock: the further tools share tool class 62."},
    {kMsgStockHeightsNotNumbers, "The stock model's Z limits or resolution are not numbers."},
    {kMsgStockNoToolSets, "No linked toolpaths were supplied: there are no stock slices."},
    {kMsgStockResolutionNotPositive, "The stock model's resolution must be above 0."},
    {kMsgStockAxisWhatToChange,
     "A toolpath of the stock model stands along the tool rotations A %g, B %g, C %g and its "
     "boundaries (ConstraintBoundaries) along A %g, B %g, C %g: a stock model follows toolpaths "
     "of its boundaries' tool axis only. Give it boundaries made at the toolpaths' rotations "
     "(ToolARotation, ToolBRotation, ToolCRotation), or a stock model of its own to each tool "
     "axis."},
};
}  // namespace

std::span<const SMessageText> StockModelMessageTexts()
{
    return kTexts;
}

void RaiseStockGridOverBudget(std::int64_t nx, std::int64_t ny, const ILogContext* log)
{
    // The node counts go only to the log; the exception carries another message, without numbers.
    // The casts match %lld whatever type int64_t is on the platform.
    CLogFilePtr(kLogError, log)
        .AppendString(
            MessageText(kMsgStockGridSize, static_cast<long long>(nx), static_cast<long long>(ny)));
    throw CPlanAbortException(kMsgStockGridOverBudget);
}
