/*
 * Pairs entity type numbers of the VDA format with functions that create an entity of that class,
 * and hands the table out as a span.
 */
#include "VDA/VDAEntityTypes.h"

#include "VDA/VDAEntities.h"

namespace {
// Static storage keeps the span valid for the whole run. VDAFile.cpp creates TMAT statements under
// the IGES matrix type, so its file pass does not ask for the kTypeVDATMatrix row.
const SEntityCreatorRow kCreators[] = {
    {kTypeVDACircularArc, &CreateEntityOf<VDACircularArc>},
    {kTypeVDAPointSequence, &CreateEntityOf<VDAPointSequence>},
    {kTypeVDAPointVectorSequence, &CreateEntityOf<VDAPointVectorSequence>},
    {kTypeVDACurve, &CreateEntityOf<VDACurve>},
    {kTypeVDASurface, &CreateEntityOf<VDASurface>},
    {kTypeVDAPoint, &CreateEntityOf<VDAPoint>},
    {kTypeVDATMatrix, &CreateEntityOf<VDATMatrix>},
    {kTypeVDAClosedCurveSetOnSurface, &CreateEntityOf<VDAClosedCurveSetOnSurface>},
    {kTypeVDACurveOnSurface, &CreateEntityOf<VDACurveOnSurface>},
    {kTypeVDABoundedSurface, &CreateEntityOf<VDABoundedSurface>},
    {kTypeVDATList, &CreateEntityOf<VDATList>},
    {kTypeVDAGroup, &CreateEntityOf<VDAGroup>},
    {kTypeVDATopSurface, &CreateEntityOf<VDATopSurface>},
};
}  // namespace

std::span<const SEntityCreatorRow> VDAEntityCreators()
{
    return kCreators;
}
