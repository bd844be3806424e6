#include "DETKGeometry/DETKEntities.h"
#include "DETKGeometry/DETKFile.h"
#include "DETKGeometry/DETKFileSteps.h"

// Directions, vectors, trimming selects and transformation records. Values
// are copied as the records carry them: a direction is not normalised and a
// length keeps the file's unit, which the source entity records. A point or
// direction the record does not designate leaves its field at the entity's
// default.

namespace {

Cxyz<double> RatiosOf(const SDetkDirection* direction)
{
    return direction ? direction->ratios : Cxyz<double>{};
}

Cxyz<double> PointOf(const SDetkBarePoint* point)
{
    return point ? point->xyz : Cxyz<double>{};
}

// A plain operator and an operator 2D carry the same fields.
template <class TRecord>
void FillOperator(CDETKCartesianTransformationOperator& e, const TRecord& record)
{
    e.axis1 = RatiosOf(record.axis1);
    e.axis2 = RatiosOf(record.axis2);
    e.localOrigin = PointOf(record.localOrigin);
    e.scale = record.scale;
}

}  // namespace

CEntityKey CDETKFile::ConvertDirection(const SDetkDirection* record)
{
    if (!record)
        return kNoEntity;
    return Make<CDETKDirection>(record,
                                [&](CDETKDirection& e) { e.directionRatios = record->ratios; });
}

CEntityKey CDETKFile::ConvertVector(const SDetkVector* record)
{
    if (!record)
        return kNoEntity;
    return Make<CDETKVector>(record, [&](CDETKVector& e) {
        e.orientation = RatiosOf(record->direction);
        e.magnitude = record->magnitude;
    });
}

CEntityKey CDETKFile::ConvertTrimmingSelect(const SDetkTrim* select)
{
    if (!select)
        return kNoEntity;
    // A select has no information block: nothing is named or listed.
    return Make<CDETKTrimmingSelect>(nullptr, [&](CDETKTrimmingSelect& e) {
        if (select->kind == detk::kCartesianPoint) {
            e.isPoint = true;
            e.point = PointOf(select->point);
            e.parameter = -1.0;
        } else if (select->kind == detk::kParameterTrim) {
            e.isPoint = false;
            e.point = {-1.0, -1.0, -1.0};
            e.parameter = select->parameter;
        }
    });
}

CEntityKey CDETKFile::ConvertCartesianTransformationOperator(const SDetkTransformation* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    switch (record->subKind) {
    case detk::kTransformationOperator:
        return Make<CDETKCartesianTransformationOperator>(
            record, [&](CDETKCartesianTransformationOperator& e) { FillOperator(e, *record); });
    case detk::kTransformationOperator2D:
        if (!record->selected)
            return kNoEntity;
        return ConvertCartesianTransformationOperator2D(
            RecordOf<SDetkTransformationOperator2D>(record->subKind, record->selected));
    case detk::kTransformationOperator3D:
        if (!record->selected)
            return kNoEntity;
        return ConvertCartesianTransformationOperator3D(
            RecordOf<SDetkTransformationOperator3D>(record->subKind, record->selected));
    default:
        return kNoEntity;
    }
}

CEntityKey
CDETKFile::ConvertCartesianTransformationOperator2D(const SDetkTransformationOperator2D* record)
{
    if (!record)
        return kNoEntity;
    return Make<CDETKCartesianTransformationOperator2D>(
        record, [&](CDETKCartesianTransformationOperator2D& e) { FillOperator(e, *record); });
}
