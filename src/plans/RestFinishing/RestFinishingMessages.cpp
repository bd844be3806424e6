/*
 * Keeps the texts behind the message ids of the plan and of the fillet code in one static table,
 * handed out as a span over it.
 */
#include "plans/RestFinishing/RestFinishingMessages.h"

#include "Machining/RestFinishing/FilletMessages.h"

namespace {
// The two capped texts hold %d places for integers: the first takes the fillet sequence and then
// the pass limit, the second the number of inserted samples. A change to these places must be
// matched where the messages are raised.
const SMessageText kRestFinishingMessages[] = {
    {kMsgBoxsetInvalidRegion, "ToolBoxSet:: Boxset has invalid region"},
    {kMsgReferenceShaftInvalid,
     "Rest finishing: RestReferenceToolShaftRadius must be a number no smaller than the "
     "reference cutter's corner radius."},
    {kMsgRestTaperedTool,
     "Rest finishing takes an untapered ball nose: give ToolTaperAngle 0, or machine the rest "
     "with another plan."},
    {kMsgFilletStepdownInvalid, "Rest finishing: the stepdown must be a finite value above 0."},
    {kMsgFilletStepoverInvalid, "Rest finishing: the stepover must be a finite value above 0."},
    {kMsgFilletPassesCapped,
     "Rest finishing: fillet sequence %d needs more passes than %d; only that many are made."},
    {kMsgFilletInsertionsCapped,
     "Rest finishing: a projected pass has gaps that %d inserted samples did not refine; they "
     "are left as they are."},
};
}  // namespace

std::span<const SMessageText> RestFinishingMessageTexts()
{
    return kRestFinishingMessages;
}
