#include "Machining/Drilling/DrillingMessages.h"

namespace {
const SMessageText kDrillingMessages[] = {
    {kMsgDrillingPointsFileNotOpened, "The drilling points file \"%s\" cannot be opened."},
    {kMsgDrillingPointsLineNotPoint,
     "Line %d of the drilling points file \"%s\" is not three numbers: %s"},
    {kMsgDrillingBadWorkPlane,
     "The work plane of the geometry plan is not a list of whole steps of finite numbers, so its "
     "points cannot be placed."},
    {kMsgHoleSurfacesNotEvaluable,
     "Hole detection passed over %d surfaces whose type cannot be evaluated here."},
    {kMsgHolesNotInMeshes,
     "Hole detection found no hole: it tells a hole by the cylinder or cone wall of a surface, "
     "and no area of the surfaces given has a surface behind it: they are the facets of a mesh. "
     "Give the Detect Holes plan the surfaces of the part's IGES or VDA-FS model, or give "
     "the drilling data plan the holes' positions with DrillingLoadFromTextFile and "
     "DrillingFilename."},
    {kMsgHolePlanChainCycle,
     "The plans behind the surfaces of a detect holes plan lead back to themselves."},
    {kMsgHolePlanChainTooDeep,
     "The plans behind the surfaces of a detect holes plan are nested too deep."},
    {kMsgBlindHolesName, "Blind Holes (%d holes) [%s]"},
    {kMsgThroughHolesName, "Through Holes (%d holes) [%s]"},
};

}  // namespace

std::span<const SMessageText> DrillingMessageTexts()
{
    return kDrillingMessages;
}
