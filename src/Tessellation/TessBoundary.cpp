#include "Tessellation/TessBoundary.h"

#include "Database/EntityArchive.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"

namespace {
// Loop ends closer than this in XY are one point: 1e-6 mm apart.
constexpr double kClosingDistanceSquared = 1e-12;  // mm²

// Everything above the 20-bit point index of a code.
CGridVal WithIndex(const CGridVal& code, std::uint64_t index)
{
    return CGridVal::FromCode(code.UpperBits() | index);
}
}  // namespace

void CTessBoundary::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessToolpathPart(archive);
    archive.WriteValue(static_cast<std::int32_t>(perpendicular ? 1 : 0));
}

void CTessBoundary::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTessToolpathPart(archive);
    toolpathNumber = 0;
    std::int32_t flag = 0;
    archive.ReadValue(flag);
    perpendicular = flag != 0;
}

void CTessBoundary::AppendLoop(const FMsArray& loopPoints, const FGridC& loopGrid)
{
    FGridC input(loopGrid);
    const std::uint64_t n = input.count;
    MsArray newPoints(true, 0, 0, 0);
    // Renumbered codes run 0, 1, 2, ...: the run form keeps only the codes
    // that carry flags.
    TGridC renumbered;

    const Cxyz<float> first = loopPoints.Point(GetGridPoint(input, 0).PointIndex());
    const Cxyz<float> last = loopPoints.Point(GetGridPoint(input, n - 1).PointIndex());
    const float dx = first.x - last.x;
    const float dy = first.y - last.y;
    const bool closes =
        loopGrid.closed || static_cast<double>(dx * dx + dy * dy) < kClosingDistanceSquared;

    const std::uint64_t kept = closes ? n - 1 : n;
    for (std::uint64_t i = 0; i < kept; ++i) {
        const CGridVal code = GetGridPoint(input, i);
        const Cxyz<float> p = loopPoints.Point(code.PointIndex());
        renumbered.Append(WithIndex(code, newPoints.PointCount()));
        newPoints.AppendPoint({p.x, p.y, 0.0f});
    }
    if (closes)
        renumbered.Append(WithIndex(GetGridPoint(input, 0), newPoints.PointCount()));
    renumbered.passKind = input.passKind;
    renumbered.closed = closes;
    AppendPasses(newPoints, ToStoredGrid(renumbered));
    ExtendBoxByFirstPass();
}
