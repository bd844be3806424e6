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
