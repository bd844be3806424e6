#pragma once
#include <cstdint>
#include <vector>

#include "Machining/Fibre/Weave.h"
#include "Machining/ZLevel/LevelPasses.h"

// The weave of one Z level: a weave that keeps the products of weaving
// (crossings, ambiguous cells, link segments, loop groups) between calls so
// that the Z-level engine can read the level's loops, split pockets and fit
// the next level's layout to what still has gaps. Held by value in the
// engine's list of levels; a copy is deep (the pass records share only their
// evaluator). One worker thread.
class CZProfileWeave : public CWeave
{
public:
    CZProfileWeave() = default;
    // Laid over the XY box of the level's tool box set with offset and
    // spacing, at height z, the box grown by the cutter's radius around the
    // fibre ranges and collapsed to z.
    CZProfileWeave(const FloatBox& setBox, float offset, float spacing, double z, double step,
                   const CCutter& levelCutter);
    CZProfileWeave(ToolBoxSet& set, float offset, float spacing, double z, double step,
                   const CCutter& levelCutter);

    void ClearLoops();
    // Weaves and links the level; with surfaces the ambiguous cells are
    // settled by the side-profile test, else joined (or split with separate).
    void BuildLoops(EvaBoxSet* surfaces, const WeaveExtraSets* extra, bool separate);
    // Narrows the layout ranges and box to the extent of the interior gaps,
    // grown by a spacing (and the box by margin besides); unchanged when a
    // family has no fibre with a gap.
    void FitLayoutToGaps(float margin);

    // The level's passes, filled by the Z-level engine from the loops and
    // written by the level writers; kept across ClearLoops.
    std::vector<CLevelPasses> levelPasses;
    std::vector<SWeaveCrossing> crossings;
    std::vector<std::int32_t> ambiguousCells;
    std::vector<SWeaveLinkSegment> linkSegments;
    WeaveLoopGroups loopGroups;
    std::vector<bool> groupMarks;
    bool groupMarksSet = false;
    std::vector<bool> groupMarks2;
    std::vector<std::vector<std::int32_t>> groupLists;
    // Bookkeeping of the Z-level engine, copied from level to level.
    bool LastLevel = false;
    bool FirstLevel = false;
    float Weight = 0;
    float DepthFraction = 0;
    double LevelZ = 0;
    double Thickness = 0;
    double PassZ = 0;
    std::int32_t FlatLevelIndex = -1;
    float Resolution = 0;  // the spacing the fibres were laid with
};
