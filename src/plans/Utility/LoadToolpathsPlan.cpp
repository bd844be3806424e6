/*
 * Picks one toolpath collection, by its number counted from zero, out of the first output of an
 * input plan and makes it this plan's own output. The constructor declares the input, the number
 * and the tool and cutting parameters, whose defaults are expressions that look up recorded values
 * by id. InputsProblem words a number that fits no member as text for the user, while Evaluate
 * tests the number again, logs an error and fails. When the pick is good, Evaluate adds the
 * passes, copies the settings and cutting parameters and then commits the output.
 */
#include "plans/Utility/LoadToolpathsPlan.h"

#include <string>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/MachiningParameters/ToolCatalogueParameters.h"
#include "plans/MachiningParameters/ToolDataParameters.h"
#include "plans/MachiningParameters/ToolRotationParameters.h"
#include "plans/Utility/ToolpathUtilityMessages.h"

namespace {
// Each number serves both as the id of the declared parameter and as the id inside its default
// expression, so a change here moves both together.
constexpr std::int32_t kToolpathToolNumber = 6726;
constexpr std::int32_t kToolpathSpindleSpeed = 6730;
constexpr std::int32_t kFeedrateRapid = 6743;
constexpr std::int32_t kFeedrateRampDown = 6773;
constexpr std::int32_t kFeedrateCutting = 6776;
constexpr std::int32_t kFeedrateRampUp = 6779;
constexpr std::int32_t kToolpathFeedrates = 6732;
constexpr std::int32_t kToolpathCoolant = 6733;

// Both messages logged through here take the number asked for first and the count of members
// second.
void LogMessage(CEntityDatabase& database, int id, int first, int second)
{
    CString text;
    LoadMessageText(text, id, first, second);
    CLogFilePtr(kLogError, &database).AppendString(text);
}
}  // namespace

CLoadToolpathsPlan::CLoadToolpathsPlan() : CPlanBase(kTypeLoadToolpathsPlan)
{
    using namespace LoadToolpathsParam;
    const SPlanWords& words = PlanWords();
    DeclareInput(MachiningPasses, kInputDependent, kNoEntity, false, words.undocumentedParameter);
    DeclareParameter(FileName, MachType::String, kUnitFileText, "\"\"", words.alwaysTrue,
                     words.alwaysTrue, "A filename.", 0);
    DeclareParameter(ToolpathNumber, MachType::Int, kUnitPlain, "0", words.alwaysTrue,
                     words.alwaysTrue, "The specific toolpath number.", 0);
    DeclareDefaultToolCatalogueParameters(*this);
    DeclareLoadedToolpathCutterParameters(*this);
    DeclareDefaultToolDataParameters(*this, kTypeLoadToolpathsPlan);
    DeclareToolpathToolRotationParameters(*this);

    // The prefix leaves a bracket open, and the id and the closing bracket complete the
    // expression: for kFeedrateRapid the text ends in 6743).
    const auto recorded = [&](const CString& prefix, std::int32_t id) {
        return prefix + std::to_string(id) + ")";
    };
    // This limit guards the four single feedrates. The feedrate list further down is declared with
    // a plain true, so its values are not held to it.
    const CString atLeastZero = MakeDistanceValidationValue(kMinDistanceEx, 0);
    const SParameterRow rows[] = {
        {kToolpathToolNumber, MachType::Int, kUnitPlain,
         recorded(words.cuttingParameterIntPrefix, kToolpathToolNumber), "true", "true",
         "The tool number for the tool on this toolpath."},
        {kToolpathSpindleSpeed, MachType::Int, kUnitPlain,
         recorded(words.cuttingParameterIntPrefix, kToolpathSpindleSpeed), "true", "true",
         "The spindle speed associated with the toolpath."},
        {kFeedrateRapid, MachType::Real, kUnitDistance,
         recorded(words.cuttingParameterRealPrefix, kFeedrateRapid), atLeastZero, "true",
         "The rapid feedrate for the toolpath."},
        {kFeedrateRampDown, MachType::Real, kUnitDistance,
         recorded(words.cuttingParameterRealPrefix, kFeedrateRampDown), atLeastZero, "true",
         "The ramp down feedrate for the toolpath."},
        {kFeedrateCutting, MachType::Real, kUnitDistance,
         recorded(words.cuttingParameterRealPrefix, kFeedrateCutting), atLeastZero, "true",
         "The cutting feedrate for the toolpath."},
        {kFeedrateRampUp, MachType::Real, kUnitDistance,
         recorded(words.cuttingParameterRealPrefix, kFeedrateRampUp), atLeastZero, "true",
         "The ramp up feedrate for the toolpath."},
        {kToolpathFeedrates, MachType::RealList, kUnitDistance,
         recorded(words.cuttingParameterRealListPrefix, kToolpathFeedrates), "true", "true",
         "A real list containing the feedrates for the toolpath.  The first four values should "
         "be: Rapid, Ramp Down, Cutting, Ramp Up."},
        {kToolpathCoolant, MachType::Int, kUnitPlain,
         recorded(words.cuttingParameterIntPrefix, kToolpathCoolant), "true", "true",
         "The coolant for the toolpath.  eCoolantOff = 0<br/>eCoolantOn = 1<br/>eCoolantFlood = "
         "2<br/>eCoolantAir = 3"},
    };
    DeclareParameterRows(*this, rows);
}

void CLoadToolpathsPlan::Save(EntityArchive& archive)
{
    // The version goes first because Load must judge it before it reads anything of the plan.
    archive.WriteUInt32(kClassVersion);
    WritePlanToArchive(archive, *this);
}

void CLoadToolpathsPlan::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    // The version has to match exactly: a lower number is refused just as a higher one is.
    if (version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadPlanFromArchive(archive, *this);
}

bool CLoadToolpathsPlan::CreateOutputs(EvaPlan&)
{
    // The output's type must stay the one Evaluate attaches to and asks of the picked member,
    // since settings and cutting parameters are copied between the two.
    return CreateOutput(LoadToolpathsParam::Toolpath, kTypeTessToolpathCollection, true,
                        PlanWords().undocumentedParameter);
}

EvaLoadToolpathsPlan::EvaLoadToolpathsPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

// An empty text means there is nothing to tell. That covers a good number, but also an input, a
// number or a collection that cannot be had yet, since the range cannot be judged without them.
CString EvaLoadToolpathsPlan::InputsProblem()
{
    using namespace LoadToolpathsParam;
    CEntityDatabase& database = Database();
    CEntityKey inputKey = kNoEntity;
    int number = 0;
    if (!TryGetEntityKeyParameter(MachiningPasses, inputKey) || inputKey == kNoEntity ||
        !TryGetIntParameter(ToolpathNumber, number))
        return {};
    // The input plan is held only long enough to read its output key.
    CEntityKey outerKey = kNoEntity;
    {
        CEntityHolderR<CPlanBase> input(&database, inputKey);
        outerKey = input->GetOutputKey(0);
    }
    // The type is looked up before the entity is opened, as the holder below reads it as a
    // collection.
    if (outerKey == kNoEntity ||
        database.GetEntityStore().GetEntityType(outerKey) != kTypeEntityCollection)
        return {};
    CEntityHolderR<CEntityCollection> outer(&database, outerKey);
    const int count = static_cast<int>(outer->GetMembers().Size());
    // Good numbers run from 0 to count - 1. With three members, 2 is the last that passes, and 3
    // gets the message that names both the count 3 and the highest number 2.
    if (number >= 0 && number < count)
        return {};
    const CString input = ValueTextOrUnknown(MachiningPasses);
    // An empty collection has its own message, because the other would give -1 as the highest
    // number.
    if (count == 0)
        return MessageText(kMsgInputHoldsNoToolpath, number, input.c_str());
    return MessageText(kMsgToolpathNumberBeyondInput, number, input.c_str(), count, count - 1);
}

bool EvaLoadToolpathsPlan::Evaluate(LiveWorkUnit*)
{
    using namespace LoadToolpathsParam;
    CEntityDatabase& database = Database();
    CEntityKey inputKey = kNoEntity;
    TryGetEntityKeyParameter(MachiningPasses, inputKey);
    CEntityHolderR<CPlanBase> input(&database, inputKey);
    CEntityHolderR<CEntityCollection> outer(&database, input->GetOutputKey(0));
    const int number = GetIntParameter(ToolpathNumber);
    const std::vector<CEntityKey>& members = outer->GetMembers().Elements();
    const int count = static_cast<int>(members.size());
    // The test must come before the indexing below: a negative number cast to std::size_t would
    // turn into a huge index.
    if (number < 0 || number >= count) {
        LogMessage(database, kMsgToolpathNumberOutOfRange, number, count);
        return false;
    }
    const CEntityKey picked = members[static_cast<std::size_t>(number)];
    // Left as created, the output would pass for an empty toolpath that loaded.
    if (database.GetEntityStore().GetEntityType(picked) != kTypeTessToolpathCollection) {
        LogMessage(database, kMsgMemberNotToolpathCollection, number, count);
        return false;
    }
    CEntityHolderR<CTessToolpathCollection> source(&database, picked);
    // The passes are added by key in the order the source holds them.
    for (const CEntityKey frag : source->GetMembers().Elements())
        GetPlan().AddToOutputCollection(Toolpath, frag);
    const CEntityKey outputKey = GetPlan().FindOutputKey(Toolpath);
    {
        // The scope ends the write holder before CommitEntity is called, so the settings and
        // cutting parameters are in place by then.
        CEntityHolderW<CTessToolpathCollection> output;
        output.Attach(&database, outputKey);
        output->CopySettings(*source);
        output->CopyCuttingParameters(*source);
    }
    database.GetEntityStore().CommitEntity(outputKey);
    return true;
}
