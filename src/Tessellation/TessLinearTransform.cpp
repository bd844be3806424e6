#include "Core/Exceptions.h"
#include "Core/HeapContainers.h"
#include "Core/Messages.h"
#include "Geometry/FlattenArcs.h"
#include "Machining/Toolpath/FragGridBounds.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// The flag nibble of a copied code: planar arcs keep their sense unless the
// frame mirrors; vertical arcs keep their form, as a frame that keeps the
// horizontal plane keeps vertical planes vertical; anything else is a plain
// vertex.
std::int32_t MappedKindBits(const CGridVal& code, bool swapSense)
{
    const int kind = code.Kind();
    if (code.IsPlanarArcCentre())
        return (swapSense ? 9 - kind : kind) << 24;
    if (code.IsVerticalArcCentre())
        return kind << 24;
    return 0;
}
}  // namespace

void CTessLinearBase::RecomputeBox()
{
    box = EmptyFloatRange();
    const FMsArray view(points);
    for (const GridC& pass : passes) {
        FGridC grid(pass);
        ExtendBoxByFragGrid(box, view, grid, true);
    }
}

void CTessLinearBase::TransformFrom(const CEntityBase& source, const CEntityKey& workPlaneKey,
                                    const CEntityKey& secondKey, double tolerance,
                                    double secondTolerance, const Quaternion& preRotation,
                                    const Quaternion& postRotation)
{
    const auto* linear = dynamic_cast<const CTessLinearBase*>(&source);
    if (!linear)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    CTessGeometryBase::TransformFrom(source, workPlaneKey, secondKey, tolerance, secondTolerance,
                                     preRotation, postRotation);
    CEntityHolderR<CTessWorkPlane> plane(GetDatabase(), workPlaneKey);

    // A frame that keeps the horizontal plane maps arcs onto arcs; any other
    // gets chords in their place first.
    const bool keepsArcs = KeepsHorizontalPlane(plane->transform);
    const bool swapSense = keepsArcs && plane->Determinant() < 0;
    TMsArray flatPoints;
    TArray<TGridC> flatPasses;
    FMsArray working(linear->points);
    TArray<FGridC> workingPasses;
    if (keepsArcs) {
        for (const GridC& pass : linear->passes)
            workingPasses.emplace_back(pass);
    } else {
        FlattenArcPasses(FArray<const GridC>(linear->passes.data(), linear->passes.size()), working,
                         tolerance, secondTolerance, flatPasses, flatPoints);
        working = FMsArray(flatPoints);
        for (const TGridC& pass : flatPasses)
            workingPasses.emplace_back(pass);
    }

    TMsArray mapped;
    TArray<TGridC> mappedPasses;
    const std::size_t pointCount = working.PointCount();
    for (FGridC& pass : workingPasses) {
        TGridC grid;
        grid.passKind = pass.passKind;
        // A closed working pass reads its first point again at its last
        // position: the copy is open and repeats it.
        for (std::uint64_t position = 0; position < pass.count; ++position) {
            const CGridVal code = GetGridPoint(pass, position);
            if (code.PointIndex() >= pointCount)
                ThrowSourceLocationException(kMsgBadInputData);
            const Cxyz<float> p = working.Point(code.PointIndex());
            const std::uint64_t index = mapped.PointCount();
            mapped.AppendPoint(
                ToFloat(MapThroughWorkPlane(*plane, preRotation, postRotation, {p.x, p.y, p.z})));
            grid.Append(CGridVal(index, keepsArcs ? MappedKindBits(code, swapSense) : 0));
        }
        mappedPasses.push_back(std::move(grid));
    }

    MsArray stored;
    StoreWorkingPoints(stored, mapped);
    std::vector<GridC> storedPasses;
    storedPasses.reserve(mappedPasses.size());
    for (const TGridC& grid : mappedPasses)
        storedPasses.push_back(ToStoredGrid(grid));
    AppendPasses(stored, storedPasses);
    RecomputeBox();
}
