/*
 * Joins neighbouring Z bands of flat area until no pair is close enough, and separately plans the
 * order in which edges are added around a flat. The merge loop asks the chooser again after each
 * merge, since erasing a band shifts the indices above it.
 */
#include "Machining/ZLevel/FlatBands.h"

std::int64_t ChooseFlatBandMerge(const std::vector<SFlatBand>& bands, double mergeDistance)
{
    std::int64_t chosen = -1;
    double chosenGap = mergeDistance;
    for (std::size_t k = bands.size(); k-- > 1;) {
        const double gap = bands[k].lo - bands[k - 1].hi;
        if (gap <= 0)
            return static_cast<std::int64_t>(k);
        // Strictly smaller: a gap of exactly the merge distance keeps the
        // bands apart, and of equal gaps the higher pair stays chosen.
        if (gap < chosenGap) {
            chosen = static_cast<std::int64_t>(k);
            chosenGap = gap;
        }
    }
    return chosen;
}

void MergeFlatBands(std::vector<SFlatBand>& bands, double mergeDistance)
{
    // Each merge removes one band, so this ends.
    for (std::int64_t k = ChooseFlatBandMerge(bands, mergeDistance); k > 0;
         k = ChooseFlatBandMerge(bands, mergeDistance)) {
        const auto at = static_cast<std::size_t>(k);
        // With bands sorted by hi this cannot shrink the merged band: 0 to 2 and 2.5 to 4 become 0
        // to 4.
        bands[at - 1].hi = bands[at].hi;
        bands[at - 1].area += bands[at].area;
        bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

std::vector<EFlatEdgeStep> FlatEdgeOffsetSteps(double wallOffset, double tipOffset)
{
    std::vector<EFlatEdgeStep> steps;
    bool inverted = false;
    if (wallOffset != 0) {
        steps.push_back(EFlatEdgeStep::Invert);
        steps.push_back(EFlatEdgeStep::WallEdges);
        inverted = true;
    }
    if (tipOffset != 0) {
        // A positive tip offset goes in uninverted, a negative one inverted. Wall 1 with tip 1
        // gives Invert, WallEdges, Invert, TipEdges, Invert; wall 1 with tip -1 gives Invert,
        // WallEdges, TipEdges.
        if ((tipOffset > 0) == inverted) {
            steps.push_back(EFlatEdgeStep::Invert);
            inverted = !inverted;
        }
        steps.push_back(EFlatEdgeStep::TipEdges);
    }
    if (!inverted)
        steps.push_back(EFlatEdgeStep::Invert);
    return steps;
}
