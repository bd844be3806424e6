#include "Host/HostMessages.h"

#include <iterator>

#include "Core/MessageTable.h"

namespace {
const SMessageText kHostMessages[] = {
    {kMsgHostArchiveSaveMissing,
     "The database cannot be saved to \"%s\": this build cannot write database archive files yet."},
    {kMsgHostArchiveLoadMissing,
     "The database \"%s\" cannot be opened: this build cannot read database archive files yet."},
    {kMsgHostMacroFailed,
     "The macro \"%s\" did not compile, or its function \"main\" could not be run to its end."},
    {kMsgHostGeometryMissing,
     "The members of boundary, toolpath and surface collections cannot be sent to the host yet."},
};

const CMessageRegistration kRegistration(kHostMessages, std::size(kHostMessages));
}  // namespace
