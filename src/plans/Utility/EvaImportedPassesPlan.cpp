/*
 * Turns an APT file into the passes of the plan. Evaluate lets through a named file of the APT
 * type, and ImportAPTPasses probes it, reads it and carries its levels to the output. The order is
 * fixed: levels are added and linked, then their fragments are trimmed, then the adjacency is
 * committed, and the result is verified last. A verification that fails empties the passes output
 * again and the run answers false.
 */
#include "plans/Utility/EvaImportedPassesPlan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "Core/FileTypes.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Utility/MachiningUtilityPlans.h"
#include "plans/Utility/ToolpathUtilityMessages.h"

using namespace MachParam;
using namespace UtilityParam;

namespace {
constexpr std::int32_t kFileTypeAPT = 18;
}  // namespace

bool EvaImportedPassesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    // A caller may pass no work unit; the local one then stands in, so the steps below can take a
    // reference.
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    CString fileName;
    if (!TryGetStringParameter(FileName, fileName) || fileName.empty())
        return false;
    if (DetectFileType(fileName) != kFileTypeAPT) {
        CLogFilePtr(kLogWarning, GetDatabase())
            .AppendText("The file you are attempting to load has an unconventional extension, "
                        "trying a general load");
        return false;
    }
    return ImportAPTPasses(fileName, unit);
}

bool EvaImportedPassesPlan::ImportAPTPasses(const CString& fileName, LiveWorkUnit& unit)
{
    // A folder opens as a stream that holds no line, and a file that cannot
    // be opened reads as one that failed: either would end in an empty
    // result or a failure that does not say why.
    std::error_code error;
    // The overload with an error code does not throw. When the query itself fails, the test is
    // passed over and the probe below reports the cause instead.
    if (!std::filesystem::is_regular_file(fileName, error) && !error) {
        CLogFilePtr(kLogError, GetDatabase())
            .AppendString(MessageText(kMsgAPTImportNotAFile, fileName.c_str()));
        return false;
    }
    if (std::ifstream probe(fileName, std::ios::binary); !probe) {
        // Taken at once, because the logging and message calls that follow may overwrite errno.
        const int cause = errno;
        CLogFilePtr(kLogError, GetDatabase())
            .AppendString(
                MessageText(kMsgAPTImportUnopened, fileName.c_str(), std::strerror(cause)));
        return false;
    }
    const bool constantZ = GetBoolParameter(PassesConstantZLevels);
    EntityList levels;
    EntityList frags;
    APTAdjacency pairs;
    bool read = false;
    {
        // The block ends this child and the reader before the next child is made on the same unit.
        LiveWorkUnit child(unit, 0.6f);
        CAPTFile file(Database());
        read = file.ReadAPTFile(fileName, constantZ, child, levels, frags, pairs);
    }
    if (!read) {
        CLogFilePtr(kLogError, GetDatabase())
            .AppendString(MessageText(kMsgAPTImportFailedAt, fileName.c_str()));
        return false;
    }
    // A file without levels is only warned about; the run goes on with an empty list.
    if (levels.IsEmpty())
        CLogFilePtr(kLogWarning, GetDatabase())
            .AppendString(MessageText(kMsgAPTImportNothing, fileName.c_str()));
    AddPassesAndAdjacency(levels, pairs);
    {
        LiveWorkUnit child(unit, 0.8f);
        TrimPasses(frags,
                   GetBoolParameter(EnableTrimToBoundaries) ? &TrimBoundaryBoxSet() : nullptr,
                   child);
    }
    CommitFragAdjacency();

    LiveWorkUnit child(unit, 1.0f);
    if (!VerifyImportedPasses(levels, child)) {
        CLogFilePtr(kLogError, GetDatabase()).AppendText("Failed to verify imported passes");
        // The levels were added before they could be verified, so a failed run has to clear them
        // out of the passes.
        CEntityHolderW<CMachiningPassesCollection> passes;
        passes.Attach(&Database(), GetPlan().FindOutputKey(MachiningPasses));
        passes->Clear();
        return false;
    }
    return true;
}

void EvaImportedPassesPlan::AddPassesAndAdjacency(const EntityList& levels,
                                                  const APTAdjacency& pairs)
{
    const std::vector<CEntityKey>& keys = levels.Elements();
    for (const CEntityKey key : keys)
        AddOutputFrag(key);
    // Levels are numbered from 1 in the pairs: the pair 1, 3 links keys[0] with keys[2]. A number
    // outside the list makes at() throw rather than read past the end.
    const auto level = [&](std::int32_t number) {
        return keys.at(static_cast<std::size_t>(number - 1));
    };
    // Pairs from the file take precedence: the plan's own link switches are read only when there
    // are none.
    if (!pairs.empty()) {
        // The reader took only pairs of levels it had read.
        for (const auto& [a, b] : pairs)
            LinkFrags(level(a), level(b));
        return;
    }
    const bool connect = GetBoolParameter(LinkConnectPairs);
    const bool constantZ = GetBoolParameter(PassesConstantZLevels);
    // With constant Z levels the ring is left open, whatever the closing switch says.
    const bool closed = !constantZ && GetBoolParameter(LinkClosedPasses);
    // Consecutive levels are linked only when asked, as the switch says; a
    // single level is never linked to itself.
    if (!connect)
        return;
    // Levels A, B, C give the links A-B and B-C, and closing adds C-A. Starting at 1 keeps an
    // empty list from being indexed.
    for (std::size_t i = 1; i < keys.size(); ++i)
        LinkFrags(keys[i - 1], keys[i]);
    if (closed && keys.size() > 1)
        LinkFrags(keys.back(), keys.front());
}
