#pragma once
#include <cstdint>
#include <vector>

// One Z band of the model's shallow triangles with their summed area, as
// the area-mode height profile collects it (model heights, mm and mm²).
struct SFlatBand
{
    double lo = 0, hi = 0;
    double area = 0;
    bool operator==(const SFlatBand&) const = default;
};

// Of bands sorted by hi, the index k whose merge into band k - 1 comes
// first: the highest pair that touches or overlaps, else the pair with the
// smallest gap below mergeDistance (the higher of equal gaps); -1 for none.
std::int64_t ChooseFlatBandMerge(const std::vector<SFlatBand>& bands, double mergeDistance);
// Merges the chosen pairs one at a time until none is left: the lower band
// takes the upper one's hi and the sum of both areas.
void MergeFlatBands(std::vector<SFlatBand>& bands, double mergeDistance);

// What bounds a flat area at the weave just below it: inverting both fibre
// sets (the weave's covered side flips between "blocked below the flat" and
// "free below the flat"), adding the wall edges or adding the flat's own
// edges. The steps always invert an odd number of times, so the area ends
// as the free side below the flat.
enum class EFlatEdgeStep : std::uint8_t
{
    Invert,
    WallEdges,
    TipEdges
};
// The steps for a wall offset and a tip offset, in order: walls go in on
// the inverted side, tip edges on the side the tip offset's sign asks for.
std::vector<EFlatEdgeStep> FlatEdgeOffsetSteps(double wallOffset, double tipOffset);
