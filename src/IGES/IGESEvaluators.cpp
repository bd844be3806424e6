#include "IGES/IGESEvaluators.h"

#include "IGES/IGESRationalBSplineSurface.h"

namespace {
template <class T>
std::unique_ptr<EvaBase> MakeSurfaceKind(CEntityDatabase& database, CEntityKey& key,
                                         CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                         CEvaluatorHolder&, std::int32_t, CEntityKey& placementKey)
{
    return std::make_unique<T>(database, key, workPlaneKey, depth, placementKey);
}

constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeIGESRationalBSplineSurface, "EvaIGESRationalBSplineSurface",
     &MakeSurfaceKind<EvaIGESRationalBSplineSurface>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> IGESEvaluatorCreators()
{
    return kCreators;
}
