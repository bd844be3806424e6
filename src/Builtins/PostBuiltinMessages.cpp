#include "Builtins/PostBuiltinMessages.h"

namespace {
const SMessageText kPostBuiltinMessages[] = {
    {kMsgToleranceNotPositive, "The arc linearisation tolerance %s is not greater than zero."},
    {kMsgIterationsZero, "The spline error needs at least one iteration."},
    {kMsgFolderNotAbsolute, "The temporary files folder \"%s\" is not an absolute path."},
    {kMsgFolderMissing, "The temporary files folder \"%s\" does not exist."},
    {kMsgSettingNotWritten, "The setting %s could not be written."},
    {kMsgLogLevelOutOfRange, "The log level %d is not between 0 and 3."},
};

}  // namespace

std::span<const SMessageText> PostBuiltinMessageTexts()
{
    return kPostBuiltinMessages;
}
