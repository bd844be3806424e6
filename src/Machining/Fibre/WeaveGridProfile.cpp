/*
 * Turns a grid's outline into weave contacts at one height. The grid's codes are unpacked in
 * order, then walked as steps: a straight step joins two neighbouring codes, an arc takes three
 * (start, centre, end). Steps flagged as border add no contacts.
 */
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Fibre/Weave.h"

namespace {
// The flag part of a step that runs along the region's border: it bounds
// the scanned region, not the area, and is never swept.
constexpr std::uint64_t kBorderStepFlags = 0x40000000;

bool IsBorderStep(const CGridVal& code)
{
    return code.FlagPart() == kBorderStepFlags;
}
}  // namespace

void CWeave::AddGridProfile(const FMsArray& points, const TGridC& grid, double height)
{
    if (grid.count < 2)
        return;
    FGridC view(grid);
    TArray<CGridVal> codes;
    for (std::uint64_t p = 0; p < view.count; ++p)
        codes.push_back(GetGridPoint(view, p));
    const auto lifted = [&](std::uint64_t k) {
        const Cxyz<float> p = GetArrayPoint(points, codes[k].PointIndex());
        // The point's own z is dropped, so the whole profile lies at the given height.
        return Cxyz<double>{p.x, p.y, height};
    };
    for (std::uint64_t i = 1; i < codes.size(); ++i) {
        if (codes[i].IsArcCentre() && i + 1 < codes.size()) {
            const std::uint64_t start = i - 1;
            const std::uint64_t centre = i;
            // Moving on to the end code makes the border test read the arc's end, and leaves i
            // there for the next step: after an arc at codes 2, 3 and 4, the next step starts from
            // 4.
            ++i;
            if (IsBorderStep(codes[i]))
                continue;
            const int kind = codes[centre].Kind();
            if (kind == 4 || kind == 5)
                AddArcContacts(lifted(start), lifted(centre), lifted(i), kind == 4, chordTolerance);
            else
                AddArc3DContacts(kind == 6, lifted(start), lifted(centre), lifted(i),
                                 chordTolerance);
            continue;
        }
        if (IsBorderStep(codes[i]))
            continue;
        const Cxyz<double> a = lifted(i - 1);
        const Cxyz<double> b = lifted(i);
        AddEdgeContacts(
            {static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z)},
            {static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z)});
    }
}
