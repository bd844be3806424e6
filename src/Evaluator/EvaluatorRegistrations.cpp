#include "Evaluator/EvaTransformationMatrix.h"
#include "Evaluator/EvaluatorFactory.h"

namespace {
// Geometry creator of the classes that take database, key, work plane and depth.
template <class T>
std::unique_ptr<EvaBase> MakeCurveKind(CEntityDatabase& database, CEntityKey& key, CEntityKey& workPlaneKey,
                                       std::int32_t depth, bool, CEvaluatorHolder&, std::int32_t, CEntityKey&)
{
    return std::make_unique<T>(database, key, workPlaneKey, depth);
}
}  // namespace

void CEvaluatorFactory::RegisterAll()
{
    Register(124, &MakeCurveKind<EvaTransformationMatrix>);
}
