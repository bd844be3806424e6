/*
 * Maps entity type numbers to the functions that create their display evaluators. The table is
 * fixed at compile time and is handed out as a span, so nothing is registered or built when it is
 * asked for. A type number may stand in two rows, one for an evaluator made with display options
 * and one for an evaluator made with an orientation. Full triangulated surfaces, their untrimmed
 * form and their parameter curves are not in this table; FullTriangulatedSurfaceEvaluatorCreators
 * lists those.
 */
#include "Display/DisplayEvaluators.h"

#include "Core/EntityTypeNumbers.h"
#include "Display/EvaCollisionPoint.h"
#include "Display/EvaCompositeHoleShape.h"
#include "Display/EvaDatumPoint.h"
#include "Display/EvaDrillingData.h"
#include "Display/EvaHoleDataCollection.h"
#include "Display/EvaInspectionResult.h"
#include "Display/EvaInspectionResultsCollection.h"
#include "Display/EvaInspectionVector.h"
#include "Display/EvaLineCollections.h"
#include "Display/EvaToolpathCollection.h"
#include "Display/EvaTessRawSurface.h"
#include "Display/EvaTessSimpleCurve.h"
#include "Display/EvaTessSimpleNet.h"
#include "Display/EvaTessUntrimmedSurface.h"
#include "Display/EvaTriangulatedSurface.h"

namespace {
// The name in a row repeats the class given to the template beside it, and the compiler cannot
// check that the two agree, so change them together. Several types may share one evaluator: a
// stereolithography surface and a raw surface both get EvaTessRawSurface, and a bad trimmed
// surface gets the same evaluator as a good one. A type has a MakeWithOrientation row only where
// its evaluator can be made from a rotation; EvaDrillingData, for one, has only the constructor
// that takes display modes, and so only a MakeWithOptions row.
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeTessSimpleCurve, "EvaTessSimpleCurve", &MakeWithOptions<EvaTessSimpleCurve>},
    {kTypeTessSimpleCurve, "EvaTessSimpleCurve", &MakeWithOrientation<EvaTessSimpleCurve>},
    {kTypeTessPCurve, "EvaTessPCurve", &MakeWithOptions<EvaTessPCurve>},
    {kTypeTessPCurve, "EvaTessPCurve", &MakeWithOrientation<EvaTessPCurve>},
    {kTypeTessSimpleNet, "EvaTessSimpleNet", &MakeWithOptions<EvaTessSimpleNet>},
    {kTypeTessUntrimmedSurface, "EvaTessUntrimmedSurface",
     &MakeWithOptions<EvaTessUntrimmedSurface>},
    {kTypeTessUntrimmedSurface, "EvaTessUntrimmedSurface",
     &MakeWithOrientation<EvaTessUntrimmedSurface>},
    {kTypeTessTrimmedSurface, "EvaTessTrimmedSurface", &MakeWithOptions<EvaTessTrimmedSurface>},
    {kTypeTessTrimmedSurface, "EvaTessTrimmedSurface", &MakeWithOrientation<EvaTessTrimmedSurface>},
    {kTypeTessStereoLithographySurface, "EvaTessRawSurface", &MakeWithOptions<EvaTessRawSurface>},
    {kTypeTessStereoLithographySurface, "EvaTessRawSurface",
     &MakeWithOrientation<EvaTessRawSurface>},
    {kTypeTessRawSurface, "EvaTessRawSurface", &MakeWithOptions<EvaTessRawSurface>},
    {kTypeTessRawSurface, "EvaTessRawSurface", &MakeWithOrientation<EvaTessRawSurface>},
    {kTypeTessBadTrimmedSurface, "EvaTessTrimmedSurface", &MakeWithOptions<EvaTessTrimmedSurface>},
    {kTypeTessBadTrimmedSurface, "EvaTessTrimmedSurface",
     &MakeWithOrientation<EvaTessTrimmedSurface>},
    {kTypeTessUnparametrizedUntrimmedSurfQuad, "EvaTessUntrimmedSurface",
     &MakeWithOptions<EvaTessUntrimmedSurface>},
    {kTypeTessUnparametrizedUntrimmedSurfQuad, "EvaTessUntrimmedSurface",
     &MakeWithOrientation<EvaTessUntrimmedSurface>},
    {kTypeTessUnparametrizedUntrimmedSurfTria, "EvaTessUntrimmedSurface",
     &MakeWithOptions<EvaTessUntrimmedSurface>},
    {kTypeTessUnparametrizedUntrimmedSurfTria, "EvaTessUntrimmedSurface",
     &MakeWithOrientation<EvaTessUntrimmedSurface>},
    {kTypeTriangulatedSurface, "EvaTriangulatedSurface", &MakeWithOptions<EvaTriangulatedSurface>},
    {kTypeTriangulatedSurface, "EvaTriangulatedSurface",
     &MakeWithOrientation<EvaTriangulatedSurface>},
    {kTypeBadTriangulatedSurface, "EvaTriangulatedSurface",
     &MakeWithOptions<EvaTriangulatedSurface>},
    {kTypeBadTriangulatedSurface, "EvaTriangulatedSurface",
     &MakeWithOrientation<EvaTriangulatedSurface>},
    {kTypeInspectionVector, "EvaInspectionVector", &MakeWithOptions<EvaInspectionVector>},
    {kTypeInspectionResult, "EvaInspectionResult", &MakeWithOptions<EvaInspectionResult>},
    {kTypeDatumPoint, "EvaDatumPoint", &MakeWithOptions<EvaDatumPoint>},
    {kTypeDrillingData, "EvaDrillingData", &MakeWithOptions<EvaDrillingData>},
    {kTypeHoleDataCollection, "EvaHoleDataCollection", &MakeWithOptions<EvaHoleDataCollection>},
    {kTypeCollisionPoint, "EvaCollisionPoint", &MakeWithOptions<EvaCollisionPoint>},
    {kTypeInspectionResultsCollection, "EvaInspectionResultsCollection",
     &MakeWithOptions<EvaInspectionResultsCollection>},
    {kTypeTessBoundaryCollection, "EvaDrawTessBoundaryCollection",
     &MakeWithOptions<EvaDrawTessBoundaryCollection>},
    {kTypeTessToolpathCollection, "EvaToolpathCollection", &MakeWithOptions<EvaToolpathCollection>},
    {kTypeTessCollection, "EvaDrawCurveCollection", &MakeWithOptions<EvaDrawCurveCollection>},
    {kTypeMachiningPassesCollection, "EvaToolpathCollection",
     &MakeWithOptions<EvaToolpathCollection>},
    {kTypeEditableBoundaryCollection, "EvaDrawTessBoundaryCollection",
     &MakeWithOptions<EvaDrawTessBoundaryCollection>},
    {kTypeCompositeHoleShape, "EvaCompositeHoleShape", &MakeWithOptions<EvaCompositeHoleShape>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> DisplayEvaluatorCreators()
{
    // The span takes its length from the array, so a new row needs no count changed. The array has
    // static storage, so the view stays valid for the whole run.
    return kCreators;
}
