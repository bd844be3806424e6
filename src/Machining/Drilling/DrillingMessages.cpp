#include "Machining/Drilling/DrillingMessages.h"

namespace {
const SMessageText kDrillingMessages[] = {
    {kMsgDrillingPointsFileNotOpened, "The drilling points file \"%s\" cannot be opened."},
    {kMsgDrillingPointsLineNotPoint,
     "Line %d of the drilling points file \"%s\" is not three numbers: %s"},
    {kMsgDetectedHolesNotAvailable,
     "The holes of a detect holes plan cannot be read: hole detection is not available."},
    {kMsgDrillingBadWorkPlane,
     "The work plane of the geometry plan is not a list of whole steps of finite numbers, so its "
     "points cannot be placed."},
};

}  // namespace

std::span<const SMessageText> DrillingMessageTexts()
{
    return kDrillingMessages;
}
