/*
 * Converts surface records, and the curve kinds kept beside them, into database entities. Basis
 * curves, parent surfaces, axes and patches are converted to keys first, and Make then creates the
 * entity that holds them. Records that lead to further curves, surfaces or patches keep a CVisit
 * open meanwhile, while spline and elementary surfaces do without one. Grids of control points,
 * weights, coefficients or patches have their row and column counts checked before cells are read.
 * Null records give kNoEntity, which leaves an empty key in the parent and does not stop the
 * conversion.
 */
#include "DETKGeometry/DETKFile.h"
#include "DETKGeometry/DETKFileSteps.h"

#include <algorithm>

#include "DETKGeometry/DETKEntities.h"
#include "DETKGeometry/DETKSplineFill.h"

namespace {

// Gives null on a mismatch without reporting it; the caller decides whether that is damage.
template <class R> const R* As(const SDetkRecord* record)
{
    return dynamic_cast<const R*>(record);
}

Cxyz<double> PointOrOrigin(const SDetkBarePoint* point)
{
    return point ? point->xyz : Cxyz<double>{};
}

Cxyz<double> RatiosOrZero(const SDetkDirection* direction)
{
    return direction ? direction->ratios : Cxyz<double>{};
}

std::int32_t NotBelowZero(std::int32_t count)
{
    return std::max(count, 0);
}

// Sense bytes are kept sign-extended: -1 stays -1.
std::int32_t Widened(std::int8_t byte)
{
    // The type is signed, so a byte of 0xFF widens to -1 and not to 255.
    return byte;
}

}  // namespace

// Checks the row count against the grid, then the column count against each counted row, because
// the rows are separate vectors and may differ in length. A negative count is checked as zero. For
// 2 rows and 3 columns that makes one check for the 2 and two for the 3.
template <class TGrid>
void CDETKFile::CheckRows(std::int32_t kind, std::int32_t rows, std::int32_t columns,
                          const TGrid& grid) const
{
    CheckCount(kind, NotBelowZero(rows), grid.size());
    for (std::int32_t i = 0; i < rows; ++i)
        CheckCount(kind, NotBelowZero(columns), grid[static_cast<std::size_t>(i)].size());
}

// Converts a grid cell by cell, row by row, into a grid of keys of the same shape. The convert
// callback decides what a null cell gives. Loops run to the given counts, so a zero or negative
// row count yields an empty grid.
template <class TCell, class TConvert>
std::vector<std::vector<CEntityKey>>
CDETKFile::ConvertRows(std::int32_t kind, std::int32_t rows, std::int32_t columns,
                       const std::vector<std::vector<TCell>>& grid, const TConvert& convert)
{
    // Must come first, as the cells below are indexed without bounds checks.
    CheckRows(kind, rows, columns, grid);
    std::vector<std::vector<CEntityKey>> keys;
    for (std::int32_t i = 0; i < rows; ++i) {
        std::vector<CEntityKey> row;
        for (std::int32_t j = 0; j < columns; ++j)
            row.push_back(convert(grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]));
        keys.push_back(std::move(row));
    }
    return keys;
}

// Control points are laid out with u as the row and v as the column.
void CDETKFile::CheckGrid(const SDetkBSplineSurface& record) const
{
    CheckRows(record.kind, record.uCount, record.vCount, record.controlPoints);
}

// Weights must have the same u by v layout as the control points. Only the rational conversion
// calls this, since the other spline surfaces here do not read weights.
void CDETKFile::CheckWeights(const SDetkBSplineSurface& record) const
{
    CheckRows(record.kind, record.uCount, record.vCount, record.weights);
}

// ---- curves converted among the surfaces -----------------------------------

CEntityKey CDETKFile::ConvertUniformCurve(const SDetkBSplineCurve* record)
{
    // This curve and the Bezier one below share FillBSplineCurve and differ only in the entity
    // class made.
    if (!record)
        return kNoEntity;
    CheckCount(record->kind, record->controlPointCount, record->controlPoints.size());
    return Make<CDETKUniformCurve>(record,
                                   [&](CDETKUniformCurve& e) { FillBSplineCurve(e, *record); });
}

CEntityKey CDETKFile::ConvertBezierCurve(const SDetkBSplineCurve* record)
{
    if (!record)
        return kNoEntity;
    CheckCount(record->kind, record->controlPointCount, record->controlPoints.size());
    return Make<CDETKBezierCurve>(record,
                                  [&](CDETKBezierCurve& e) { FillBSplineCurve(e, *record); });
}

CEntityKey CDETKFile::ConvertRationalBSplineCurve(const SDetkBSplineCurve* record)
{
    if (!record)
        return kNoEntity;
    CheckCount(record->kind, record->controlPointCount, record->controlPoints.size());
    // The weights are a separate array and need their own check against the same count; the
    // iterator arithmetic below would run past the end if there were fewer weights than control
    // points.
    CheckCount(record->kind, record->controlPointCount, record->weights.size());
    return Make<CDETKRationalBSplineCurve>(record, [&](CDETKRationalBSplineCurve& e) {
        FillBSplineCurve(e, *record);
        e.weightsData.assign(record->weights.begin(),
                             record->weights.begin() + record->controlPointCount);
    });
}

CEntityKey CDETKFile::ConvertCurveReplica(const SDetkCurveReplica* record)
{
    if (!record)
        return kNoEntity;
    // A replica's parent may itself be a replica, so the chain is followed under a visit and a
    // loop in it is caught.
    const CVisit visit(*this, record, record->kind);
    const CEntityKey parent = ConvertCurve(record->parentCurve);
    const CEntityKey transformation =
        ConvertCartesianTransformationOperator(record->transformation);
    return Make<CDETKCurveReplica>(record, [&](CDETKCurveReplica& e) {
        e.parentCurve = parent;
        e.transformation = transformation;
    });
}

CEntityKey CDETKFile::ConvertOffsetCurve2D(const SDetkOffsetCurve2D* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey basis = ConvertCurve(record->basisCurve);
    return Make<CDETKOffsetCurve2D>(record, [&](CDETKOffsetCurve2D& e) {
        e.basisCurve = basis;
        // Distance and self-intersection are copied as they stand; the offset is not evaluated
        // here.
        e.distance = record->distance;
        e.selfIntersect = record->selfIntersect;
    });
}

// A wrapper makes no entity of its own. The key returned is that of the curve it refers to, so the
// wrapper's own attributes are not applied here.
CEntityKey CDETKFile::ConvertNestedCurve(const SDetkNested* record)
{
    if (!record)
        return kNoEntity;
    // Needed even though nothing is created, because wrappers naming each other would otherwise
    // recurse without end.
    const CVisit visit(*this, record, record->kind);
    return ConvertCurve(record->reference);
}

// Works like the curve wrapper, handing back the referenced surface's key.
CEntityKey CDETKFile::ConvertNestedSurface(const SDetkNested* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    return ConvertSurface(record->reference);
}

// ---- elementary surfaces -----------------------------------------------------

template <class T, class TSet>
CEntityKey CDETKFile::ConvertPlacedSurface(const SDetkElementarySurface* record, const TSet& set)
{
    if (!record)
        return kNoEntity;
    // Common to the four elementary surfaces: the placement is converted here, then set adds the
    // dimensions of the particular kind. The null test above also protects the callers, whose
    // lambdas read the record only when set runs inside Make.
    const CEntityKey position = ConvertAxisPlacement3D(record->position);
    return Make<T>(record, [&](T& e) {
        e.position = position;
        set(e);
    });
}

// The record has two general values, first and second, whose meaning depends on the surface. A
// cylinder uses only the first.
CEntityKey CDETKFile::ConvertCylindricalSurface(const SDetkElementarySurface* record)
{
    return ConvertPlacedSurface<CDETKCylindricalSurface>(
        record, [&](CDETKCylindricalSurface& e) { e.radius = record->first; });
}

CEntityKey CDETKFile::ConvertConicalSurface(const SDetkElementarySurface* record)
{
    return ConvertPlacedSurface<CDETKConicalSurface>(record, [&](CDETKConicalSurface& e) {
        e.radius = record->first;
        e.semiAngle = record->second;
    });
}

// Uses only the first value, as the cylinder does.
CEntityKey CDETKFile::ConvertSphericalSurface(const SDetkElementarySurface* record)
{
    return ConvertPlacedSurface<CDETKSphericalSurface>(
        record, [&](CDETKSphericalSurface& e) { e.radius = record->first; });
}

// Takes the larger circle first: values 10 and 2 give a major radius of 10 and a minor radius of
// 2. They are neither compared nor swapped.
CEntityKey CDETKFile::ConvertToroidalSurface(const SDetkElementarySurface* record)
{
    return ConvertPlacedSurface<CDETKToroidalSurface>(record, [&](CDETKToroidalSurface& e) {
        e.majorRadius = record->first;
        e.minorRadius = record->second;
    });
}

// ---- swept, ruled, offset and replica surfaces -------------------------------

CEntityKey CDETKFile::ConvertSweptSurface(const SDetkSweptSurface* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    // Separates two reasons for a null cast: an absent swept record passes through as null and
    // ends as kNoEntity, while a present record of another class is reported as damage.
    const auto need = [&](const auto* typed, std::int32_t kind) {
        if (record->swept && !typed)
            Damaged(kind, "the record is not of its kind");
        return typed;
    };
    // Sub-kind -1 is handled as a plain swept surface, which keeps the curve alone. Extrusions and
    // revolutions continue in the swept record, with this visit still open around the one they
    // start.
    switch (record->subKind) {
    case detk::kSweptSurface:
    case -1: {
        const CEntityKey curve = ConvertCurve(record->sweptCurve);
        return Make<CDETKSweptSurface>(record, [&](CDETKSweptSurface& e) { e.sweptCurve = curve; });
    }
    case detk::kSurfaceOfLinearExtrusion:
        return ConvertSurfaceOfLinearExtrusion(
            need(As<SDetkSurfaceOfLinearExtrusion>(record->swept), record->subKind));
    case detk::kSurfaceOfRevolution:
        return ConvertSurfaceOfRevolution(
            need(As<SDetkSurfaceOfRevolution>(record->swept), record->subKind));
    default:
        return kNoEntity;
    }
}

// The curve and the extrusion vector become separate entities, made before the surface that refers
// to them.
CEntityKey CDETKFile::ConvertSurfaceOfLinearExtrusion(const SDetkSurfaceOfLinearExtrusion* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey curve = ConvertCurve(record->sweptCurve);
    const CEntityKey axis = ConvertVector(record->extrusionAxis);
    return Make<CDETKSurfaceOfLinearExtrusion>(record, [&](CDETKSurfaceOfLinearExtrusion& e) {
        e.sweptCurve = curve;
        e.extrusionAxis = axis;
    });
}

// Differs from the extrusion in its axis, which is a placement with a location as well as a
// direction.
CEntityKey CDETKFile::ConvertSurfaceOfRevolution(const SDetkSurfaceOfRevolution* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey curve = ConvertCurve(record->sweptCurve);
    const CEntityKey axis = ConvertAxis1Placement(record->axisPosition);
    return Make<CDETKSurfaceOfRevolution>(record, [&](CDETKSurfaceOfRevolution& e) {
        e.sweptCurve = curve;
        e.axisPosition = axis;
    });
}

// A missing location or axis is stored as zeros.
CEntityKey CDETKFile::ConvertAxis1Placement(const SDetkAxis1Placement* record)
{
    // A null placement gives no entity at all, unlike a placement with a missing part, which is
    // still made.
    if (!record)
        return kNoEntity;
    return Make<CDETKAxis1Placement>(record, [&](CDETKAxis1Placement& e) {
        e.location = PointOrOrigin(record->location);
        e.axis = RatiosOrZero(record->axis);
    });
}

CEntityKey CDETKFile::ConvertRuledSurface(const SDetkRuledSurface* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey curve1 = ConvertCurve(record->curve1);
    const CEntityKey curve2 = ConvertCurve(record->curve2);
    return Make<CDETKRuledSurface>(record, [&](CDETKRuledSurface& e) {
        e.curve1 = curve1;
        e.curve2 = curve2;
        // Inverts the record's value: a sense of 0 sets the flag, and any other value clears it.
        e.flag1 = record->sense == 0;
        e.flag2 = false;
        // Copies as many values as the record's array holds, so the entity's array must be at
        // least that long.
        std::copy(std::begin(record->ranges), std::end(record->ranges), e.ranges.begin());
    });
}

CEntityKey CDETKFile::ConvertOffsetSurface(const SDetkOffsetSurface* record)
{
    if (!record)
        return kNoEntity;
    // The basis may itself be an offset surface, so chains are followed under the visit.
    const CVisit visit(*this, record, record->kind);
    const CEntityKey basis = ConvertSurface(record->basisSurface);
    const CEntityKey direction = ConvertDirection(record->offsetDirection);
    return Make<CDETKOffsetSurface>(record, [&](CDETKOffsetSurface& e) {
        e.basisSurface = basis;
        e.offsetDirection = direction;
        e.distance = record->distance;
        e.selfIntersect = record->selfIntersect;
    });
}

// Like the curve replica, but the transformation goes through the 3D operator conversion.
CEntityKey CDETKFile::ConvertSurfaceReplica(const SDetkSurfaceReplica* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey parent = ConvertSurface(record->parentSurface);
    const CEntityKey transformation =
        ConvertCartesianTransformationOperator3D(record->transformation);
    return Make<CDETKSurfaceReplica>(record, [&](CDETKSurfaceReplica& e) {
        e.parentSurface = parent;
        e.transformation = transformation;
    });
}

// ---- trimmed, composite and patch surfaces -----------------------------------

CEntityKey CDETKFile::ConvertRectangularTrimmedSurface(const SDetkRectangularTrimmedSurface* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey basis = ConvertSurface(record->basisSurface);
    return Make<CDETKRectangularTrimmedSurface>(record, [&](CDETKRectangularTrimmedSurface& e) {
        e.basisSurface = basis;
        // The parameter bounds are copied in the record's order. They are not sorted, so u1 may be
        // greater than u2.
        e.u1 = record->u1;
        e.u2 = record->u2;
        e.v1 = record->v1;
        e.v2 = record->v2;
        e.usense = Widened(record->usense);
        e.vsense = Widened(record->vsense);
    });
}

CEntityKey
CDETKFile::ConvertRectangularCompositeSurface(const SDetkRectangularCompositeSurface* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    // Patches are converted before the composite is made, and a null patch leaves an empty key at
    // its place, so row and column still identify the patch.
    std::vector<std::vector<CEntityKey>> segments =
        ConvertRows(record->kind, record->nU, record->nV, record->patches,
                    [&](const SDetkSurfacePatch* patch) { return ConvertSurfacePatch(patch); });
    return Make<CDETKRectangularCompositeSurface>(record, [&](CDETKRectangularCompositeSurface& e) {
        // Moving out of the captured grid is sound only because Make calls fill once; the grid
        // must stay non-const for it.
        e.segments = std::move(segments);
        e.nU = record->nU;
        e.nV = record->nV;
    });
}

CEntityKey CDETKFile::ConvertSurfacePatch(const SDetkSurfacePatch* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    // The parent is limited to bounded surfaces, so a patch whose parent is, say, a plane
    // reference ends up with an empty parent key but is still made.
    const CEntityKey parent = ConvertBoundedSurfaceReference(record->parentSurface);
    return Make<CDETKSurfacePatch>(record, [&](CDETKSurfacePatch& e) {
        e.parentSurface = parent;
        e.uTransition = record->uTransition;
        e.vTransition = record->vTransition;
        e.uSense = Widened(record->uSense);
        e.vSense = Widened(record->vSense);
    });
}

// The base dispatcher takes these kinds to the same conversions, whatever a
// reader's own dispatcher accepts.
CEntityKey CDETKFile::ConvertBoundedSurfaceReference(const SDetkSelect* select)
{
    if (!select)
        return kNoEntity;
    // Works as an allow-list: a new bounded kind has to be added here before patches can use it as
    // a parent.
    switch (select->kind) {
    case detk::kRectangularCompositeSurface:
    case detk::kRectangularTrimmedSurface:
    case detk::kCurveBoundedSurface:
    case detk::kSurfacePatch:
    case detk::kBSplineSurface:
    case detk::kBSplineSurfaceWithKnots:
    case detk::kUniformSurface:
    case detk::kQuasiUniformSurface:
    case detk::kBezierSurface:
    case detk::kRationalBSplineSurface:
    case detk::kRationalBSplineSurfaceWithKnots:
        return CDETKFile::ConvertSurface(select);
    default:
        return kNoEntity;
    }
}

// ---- spline surfaces without knots ------------------------------------------

CEntityKey CDETKFile::ConvertBSplineSurface(const SDetkBSplineSurface* record)
{
    if (!record)
        return kNoEntity;
    // Checked ahead of Make, so the counts are tested before an entity is created. The same order
    // is kept in the four spline conversions below.
    CheckGrid(*record);
    return Make<CDETKBSplineSurface>(record,
                                     [&](CDETKBSplineSurface& e) { FillSplineGrid(e, *record); });
}

CEntityKey CDETKFile::ConvertUniformSurface(const SDetkBSplineSurface* record)
{
    if (!record)
        return kNoEntity;
    CheckGrid(*record);
    // Only the entity class tells this surface from the plain spline surface; the grid is filled
    // by the same routine.
    return Make<CDETKUniformSurface>(record,
                                     [&](CDETKUniformSurface& e) { FillSplineGrid(e, *record); });
}

CEntityKey CDETKFile::ConvertQuasiUniformSurface(const SDetkBSplineSurface* record)
{
    if (!record)
        return kNoEntity;
    CheckGrid(*record);
    return Make<CDETKQuasiUniformSurface>(
        record, [&](CDETKQuasiUniformSurface& e) { FillSplineGrid(e, *record); });
}

CEntityKey CDETKFile::ConvertBezierSurface(const SDetkBSplineSurface* record)
{
    if (!record)
        return kNoEntity;
    CheckGrid(*record);
    return Make<CDETKBezierSurface>(record,
                                    [&](CDETKBezierSurface& e) { FillSplineGrid(e, *record); });
}

CEntityKey CDETKFile::ConvertRationalBSplineSurface(const SDetkBSplineSurface* record)
{
    if (!record)
        return kNoEntity;
    CheckGrid(*record);
    // Control points and weights are separate grids, so passing the first check says nothing about
    // the second.
    CheckWeights(*record);
    return Make<CDETKRationalBSplineSurface>(record, [&](CDETKRationalBSplineSurface& e) {
        FillSplineGrid(e, *record);
        e.weightsData = SplineWeightRows(*record);
    });
}

// ---- parametric surfaces -------------------------------------------------------

CEntityKey CDETKFile::ConvertParametricSurface(const SDetkParametricSurface* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    // Rows run along U and columns along V: 2 rows and 3 columns give nUPatches 2 and nVPatches 3,
    // with patches[1][2] as the last key.
    std::vector<std::vector<CEntityKey>> patches = ConvertRows(
        record->kind, record->rowCount, record->columnCount, record->patches,
        [&](const SDetkParametricPatch* patch) { return ConvertParametricPatch(patch); });
    return Make<CDETKParametricSurface>(record, [&](CDETKParametricSurface& e) {
        e.patches = std::move(patches);
        e.sourceValue1 = record->sourceValue1;
        e.sourceFlag = record->sourceFlag != 0;
        e.sourceValue2 = record->sourceValue2;
        e.nUPatches = record->rowCount;
        e.nVPatches = record->columnCount;
        // The parameter range belongs to the whole surface and is copied without being compared
        // with the patch counts.
        e.uStart = record->uStart;
        e.uEnd = record->uEnd;
        e.vStart = record->vStart;
        e.vEnd = record->vEnd;
    });
}

// Holds numbers only, so no visit is opened. Each patch has three coefficient grids, for x, y and
// z, which share one size.
CEntityKey CDETKFile::ConvertParametricPatch(const SDetkParametricPatch* record)
{
    if (!record)
        return kNoEntity;
    const std::int32_t nu = NotBelowZero(record->uCount), nv = NotBelowZero(record->vCount);
    // Checks and copies one coordinate's grid. With uCount 4 and vCount 4 it is called for x, y
    // and z and returns 4 rows of 4 values each time.
    const auto rows = [&](const std::vector<std::vector<double>>& grid) {
        CheckRows(record->kind, nu, nv, grid);
        std::vector<std::vector<double>> copy;
        for (std::int32_t i = 0; i < nu; ++i) {
            const auto& row = grid[static_cast<std::size_t>(i)];
            // Takes the first nv values of the row; the check above ensures that this end position
            // can be reached.
            copy.emplace_back(row.begin(), row.begin() + nv);
        }
        return copy;
    };
    // All three grids are checked and copied before Make, so a bad z grid is met before the patch
    // entity exists.
    std::vector<std::vector<double>> x = rows(record->x), y = rows(record->y), z = rows(record->z);
    return Make<CDETKParametricPatch>(record, [&](CDETKParametricPatch& e) {
        e.coefficientsX = std::move(x);
        e.coefficientsY = std::move(y);
        e.coefficientsZ = std::move(z);
        e.uCoefficientCount = record->uCount;
        e.vCoefficientCount = record->vCount;
        e.sourceValue1 = record->sourceValue1;
        e.sourceValue2 = record->sourceValue2;
        std::copy(std::begin(record->sourceReals), std::end(record->sourceReals),
                  e.sourceReals.begin());
    });
}
