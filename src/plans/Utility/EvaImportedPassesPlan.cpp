#include "plans/Utility/EvaImportedPassesPlan.h"

#include <algorithm>
#include <vector>

#include "Core/FileTypes.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Utility/MachiningUtilityPlans.h"

using namespace MachParam;
using namespace UtilityParam;

namespace {
constexpr std::int32_t kFileTypeAPT = 18;
}  // namespace

bool EvaImportedPassesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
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
    const bool constantZ = GetBoolParameter(PassesConstantZLevels);
    EntityList levels;
    EntityList frags;
    APTAdjacency pairs;
    bool read = false;
    {
        LiveWorkUnit child(unit, 0.6f);
        CAPTFile file(Database());
        read = file.ReadAPTFile(fileName, constantZ, child, levels, frags, pairs);
    }
    if (!read) {
        CLogFilePtr(kLogError, GetDatabase()).AppendText("Failed to import specified APT file");
        return false;
    }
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
    const auto level = [&](std::int32_t number) {
        return keys.at(static_cast<std::size_t>(number - 1));
    };
    if (!pairs.empty()) {
        // The reader took only pairs of levels it had read.
        for (const auto& [a, b] : pairs)
            LinkFrags(level(a), level(b));
        return;
    }
    const bool connect = GetBoolParameter(LinkConnectPairs);
    const bool constantZ = GetBoolParameter(PassesConstantZLevels);
    const bool closed = !constantZ && GetBoolParameter(LinkClosedPasses);
    // Consecutive levels are linked only when asked, as the switch says; a
    // single level is never linked to itself.
    if (!connect)
        return;
    for (std::size_t i = 1; i < keys.size(); ++i)
        LinkFrags(keys[i - 1], keys[i]);
    if (closed && keys.size() > 1)
        LinkFrags(keys.back(), keys.front());
}
