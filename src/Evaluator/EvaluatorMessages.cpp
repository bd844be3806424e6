#include "Evaluator/EvaluatorMessages.h"

#include <iterator>

#include "Core/MessageTable.h"

namespace {
const SMessageText kEvaluatorMessages[] = {
    {kMsgNoEvaluatorForType, "Cannot create an evaluator for unknown entity type %d."},
};

const CMessageRegistration kRegistration(kEvaluatorMessages, std::size(kEvaluatorMessages));
}  // namespace
