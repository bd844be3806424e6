#include "Machining/Drilling/DrillingMessages.h"

namespace {
const SMessageText kDrillingMessages[] = {
    {kMsgDrillingPointsFileNotOpened, "The drilling points file \"%s\" cannot be opened."},
    {kMsgDrillingPointsLineNotPoint,
     "Line %d of the drilling points file \"%s\" is not three numbers: %s"},
    {kMsgDetectedHolesNotAvailable,
     "The holes of a detect holes plan cannot be read: hole detection is not available."},
    {kMsgDrillingWorkPlaneStepsNotAvailable,
     "The work plane of the geometry cannot be applied to drilling points: work plane steps are "
     "not available."},
};

}  // namespace

std::span<const SMessageText> DrillingMessageTexts()
{
    return kDrillingMessages;
}
