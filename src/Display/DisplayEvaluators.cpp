#include "Display/DisplayEvaluators.h"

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
constexpr SEvaluatorCreatorRow kCreators[] = {
    {5012, "EvaTessSimpleCurve", &MakeWithOptions<EvaTessSimpleCurve>},
    {5012, "EvaTessSimpleCurve", &MakeWithOrientation<EvaTessSimpleCurve>},
    {5014, "EvaTessPCurve", &MakeWithOptions<EvaTessPCurve>},
    {5014, "EvaTessPCurve", &MakeWithOrientation<EvaTessPCurve>},
    {5020, "EvaTessSimpleNet", &MakeWithOptions<EvaTessSimpleNet>},
    {5030, "EvaTessUntrimmedSurface", &MakeWithOptions<EvaTessUntrimmedSurface>},
    {5030, "EvaTessUntrimmedSurface", &MakeWithOrientation<EvaTessUntrimmedSurface>},
    {5032, "EvaTessTrimmedSurface", &MakeWithOptions<EvaTessTrimmedSurface>},
    {5032, "EvaTessTrimmedSurface", &MakeWithOrientation<EvaTessTrimmedSurface>},
    {5034, "EvaTessRawSurface", &MakeWithOptions<EvaTessRawSurface>},
    {5034, "EvaTessRawSurface", &MakeWithOrientation<EvaTessRawSurface>},
    {5038, "EvaTessRawSurface", &MakeWithOptions<EvaTessRawSurface>},
    {5038, "EvaTessRawSurface", &MakeWithOrientation<EvaTessRawSurface>},
    {5042, "EvaTessTrimmedSurface", &MakeWithOptions<EvaTessTrimmedSurface>},
    {5042, "EvaTessTrimmedSurface", &MakeWithOrientation<EvaTessTrimmedSurface>},
    {5043, "EvaTessUntrimmedSurface", &MakeWithOptions<EvaTessUntrimmedSurface>},
    {5043, "EvaTessUntrimmedSurface", &MakeWithOrientation<EvaTessUntrimmedSurface>},
    {5044, "EvaTessUntrimmedSurface", &MakeWithOptions<EvaTessUntrimmedSurface>},
    {5044, "EvaTessUntrimmedSurface", &MakeWithOrientation<EvaTessUntrimmedSurface>},
    {5045, "EvaTriangulatedSurface", &MakeWithOptions<EvaTriangulatedSurface>},
    {5045, "EvaTriangulatedSurface", &MakeWithOrientation<EvaTriangulatedSurface>},
    {5046, "EvaTriangulatedSurface", &MakeWithOptions<EvaTriangulatedSurface>},
    {5046, "EvaTriangulatedSurface", &MakeWithOrientation<EvaTriangulatedSurface>},
    {5051, "EvaInspectionVector", &MakeWithOptions<EvaInspectionVector>},
    {5052, "EvaInspectionResult", &MakeWithOptions<EvaInspectionResult>},
    {5053, "EvaDatumPoint", &MakeWithOptions<EvaDatumPoint>},
    {5054, "EvaDrillingData", &MakeWithOptions<EvaDrillingData>},
    {5057, "EvaHoleDataCollection", &MakeWithOptions<EvaHoleDataCollection>},
    {5058, "EvaCollisionPoint", &MakeWithOptions<EvaCollisionPoint>},
    {5091, "EvaInspectionResultsCollection", &MakeWithOptions<EvaInspectionResultsCollection>},
    {5103, "EvaDrawTessBoundaryCollection", &MakeWithOptions<EvaDrawTessBoundaryCollection>},
    {5104, "EvaToolpathCollection", &MakeWithOptions<EvaToolpathCollection>},
    {5107, "EvaDrawCurveCollection", &MakeWithOptions<EvaDrawCurveCollection>},
    {5108, "EvaToolpathCollection", &MakeWithOptions<EvaToolpathCollection>},
    {5116, "EvaDrawTessBoundaryCollection", &MakeWithOptions<EvaDrawTessBoundaryCollection>},
    {5118, "EvaCompositeHoleShape", &MakeWithOptions<EvaCompositeHoleShape>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> DisplayEvaluatorCreators()
{
    return kCreators;
}
