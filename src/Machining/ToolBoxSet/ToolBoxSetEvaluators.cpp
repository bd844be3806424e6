/*
 * Maps entity kinds to the functions that build the matching tool box sets, as a table for the
 * evaluator factory. The creators share one signature, so a row can be called with a database,
 * key, orientation and depth and hands back an owning EvaBase pointer. Several kinds share a
 * creator, and the check that the entity has the right type is left to the set's constructor.
 */
#include "Machining/ToolBoxSet/ToolBoxSetEvaluators.h"

#include <memory>

#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
std::unique_ptr<EvaBase> MakeFragSet(CEntityDatabase& database, CEntityKey& key,
                                     Quaternion& orientation, std::int32_t depth)
{
    return std::make_unique<EvaToolBoxFrags>(database, key, orientation, depth);
}

std::unique_ptr<EvaBase> MakeBoundarySet(CEntityDatabase& database, CEntityKey& key,
                                         Quaternion& orientation, std::int32_t depth)
{
    return std::make_unique<EvaToolBoxBoundaries>(database, key, orientation, depth);
}

// A level toolpath is measured in its own frame: the orientation is not read.
std::unique_ptr<EvaBase> MakeAreaClearSet(CEntityDatabase& database, CEntityKey& key, Quaternion&,
                                          std::int32_t depth)
{
    // This constructor also builds the cells, so the cost of a level toolpath is paid here and not
    // at the first measure.
    return std::make_unique<EvaTessToolpathAreaClear>(database, key, depth);
}

constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeTessBoundaryCollection, "EvaToolBoxBoundaries",
     GeneralEvaluatorCreator(&MakeBoundarySet)},
    {kTypeTessToolpathCollection, "EvaToolBoxFrags", GeneralEvaluatorCreator(&MakeFragSet)},
    {kTypeMachiningPassesCollection, "EvaToolBoxFrags", GeneralEvaluatorCreator(&MakeFragSet)},
    {kTypeTessToolpathAreaClear, "EvaTessToolpathAreaClear",
     GeneralEvaluatorCreator(&MakeAreaClearSet)},
    {kTypeTessToolpathHorizontalArea, "EvaTessToolpathAreaClear",
     GeneralEvaluatorCreator(&MakeAreaClearSet)},
    {kTypeEditableBoundaryCollection, "EvaToolBoxBoundaries",
     GeneralEvaluatorCreator(&MakeBoundarySet)},
    {kTypeTessToolpathCoreRoughing, "EvaTessToolpathAreaClear",
     GeneralEvaluatorCreator(&MakeAreaClearSet)},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> ToolBoxSetEvaluatorCreators()
{
    // The table has static storage, so the span stays valid after the return.
    return kCreators;
}
