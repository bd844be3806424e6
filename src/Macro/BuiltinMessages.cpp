#include "Macro/BuiltinMessages.h"

namespace {
const SMessageText kBuiltinMessages[] = {
    {kMsgBuiltinNotAvailable, "The built-in function %s is not available in this edition yet."},
    {kMsgCodeNotOneExpression, "The code text is not one expression: %s"},
    {kMsgNumberOutOfRange, "Please enter a number between %1 and %2."},
};

}  // namespace

std::span<const SMessageText> BuiltinMessageTexts()
{
    return kBuiltinMessages;
}
