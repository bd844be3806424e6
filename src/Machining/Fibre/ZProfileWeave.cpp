/*
 * Lays out the weave of one Z level, links its fibre crossings into loops and narrows the layout
 * to where gaps remain. Loop building runs in stages that hand data on through members: linking
 * fills the crossings and the ambiguous cells, resolving settles those cells, and collecting
 * groups the crossings into loops. Fitting reads the fibres' intervals, not the loops.
 */
#include "Machining/Fibre/ZProfileWeave.h"

#include <algorithm>
#include <limits>

#include "Machining/ToolBoxSet/ToolBoxSet.h"

namespace {
constexpr std::int32_t kZLevelUserKind = 6;
constexpr float kFittedBoxHeight = 10000.0f;
}  // namespace

CZProfileWeave::CZProfileWeave(const FloatBox& setBox, float offset, float spacing, double z,
                               double step, const CCutter& levelCutter)
    : CWeave(setBox, offset, spacing)
{
    LastLevel = false;
    FirstLevel = true;
    Weight = DepthFraction = 1.0f;
    Resolution = spacing;
    Thickness = step;
    sliceHeight = z;
    // With z = -10 and a step of 2, the slice is at -10 and both of these are -8.
    LevelZ = PassZ = z + step;
    FlatLevelIndex = -1;
    cutter = levelCutter;
    userKind = kZLevelUserKind;
    const auto r = static_cast<float>(cutter.radius);
    // The cutter reaches a radius beyond the outermost fibres: a range of 0 to 100 with radius 5
    // gives -5 to 105.
    box[0] = xFibres.lo - r;
    box[1] = xFibres.hi + r;
    box[2] = yFibres.lo - r;
    box[3] = yFibres.hi + r;
    box[4] = box[5] = static_cast<float>(z);
}

CZProfileWeave::CZProfileWeave(ToolBoxSet& set, float offset, float spacing, double z, double step,
                               const CCutter& levelCutter)
    : CZProfileWeave(set.region, offset, spacing, z, step, levelCutter)
{
}

void CZProfileWeave::ClearLoops()
{
    // The group marks are not reset here; BuildLoops assigns them afresh.
    linkSegments.clear();
    crossings.clear();
    ambiguousCells.clear();
    loopGroups.clear();
    groupLists.clear();
}

void CZProfileWeave::BuildLoops(EvaBoxSet* surfaces, const WeaveExtraSets* extra, bool separate)
{
    // Without a geometric test and without separation, intervals with no
    // crossing fibre between them are always joined; with a test the
    // side-profile query decides in the ambiguous cells.
    const bool mergeAll = surfaces == nullptr && !separate;
    LinkCrossings(crossings, ambiguousCells, mergeAll);
    // Must come before CollectLoops, which reads the crossings these calls settle. Link segments
    // are handed over only when there are surfaces to test.
    for (const std::int32_t cell : ambiguousCells)
        ResolveCell(crossings, cell, surfaces != nullptr ? &linkSegments : nullptr, surfaces, extra,
                    separate);
    ambiguousCells.clear();
    CollectLoops(loopGroups, crossings);
    // Resizing keeps the lists already present, so they start empty only after ClearLoops.
    groupLists.resize(loopGroups.size());
    groupMarks.assign(loopGroups.size(), false);
    groupMarks2.assign(loopGroups.size(), false);
    groupMarksSet = false;
}

void CZProfileWeave::FitLayoutToGaps(float margin)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float xmin = kInf, xmax = -kInf, ymin = kInf, ymax = -kInf;
    // Over the fibres of one set with a gap: the gaps' extent along them
    // and the fibres' positions across.
    const auto extend = [](const CFibreSet& set, float& alongMin, float& alongMax, float& acrossMin,
                           float& acrossMax) {
        bool any = false;
        for (std::int32_t k = 0; k < set.count; ++k) {
            const FibreIntervalList& f = set.Fibre(k);
            if (f.size() < 2)
                continue;
            any = true;
            // From the end of the first interval to the start of the last: intervals 0-10, 40-50
            // and 80-100 give 10 to 80, whatever lies between.
            alongMin = std::min(alongMin, f.front().high);
            alongMax = std::max(alongMax, f.back().low);
            acrossMin = std::min(acrossMin, f.position);
            acrossMax = std::max(acrossMax, f.position);
        }
        return any;
    };
    // The Y fibres sit at y positions and run along X, so their gaps widen the x bounds; the X
    // fibres do the reverse. Both calls widen the same four bounds.
    const bool inY = extend(yFibres, xmin, xmax, ymin, ymax);
    const bool inX = extend(xFibres, ymin, ymax, xmin, xmax);
    if (!inX || !inY)
        return;
    const float g = Resolution;
    // With gaps from 10 to 80, spacing 1 and margin 5, the X layout becomes 9 to 81 and the box 4
    // to 86.
    layoutX = {xmin - g, xmax + g};
    layoutY = {ymin - g, ymax + g};
    userKind = kZLevelUserKind;
    box[0] = xmin - g - margin;
    box[1] = xmax + g + margin;
    box[2] = ymin - g - margin;
    box[3] = ymax + g + margin;
    box[4] = box[5] = kFittedBoxHeight;
}
