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
