/*
 * Builds plan results out of another plan's outputs. One plan collects the boundary curve keys
 * behind its source's surfaces in a new collection; the other binds a chosen source output as its
 * own and computes nothing. CreateOutputs has to run before Evaluate, since the first evaluator
 * adds to the collection made there and the second looks at whether anything was bound. The edited
 * passes kind adds tool parameters with defaults read through its source and puts a version word
 * ahead of its archive record.
 */
#include "plans/DataExchange/ConvertPlans.h"

#include <string>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/GeometryBase.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/SurfaceTessellation.h"
#include "Tessellation/TriangulatedSurface.h"
#include "plans/DataExchange/DataExchangeMessages.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Framework/SourcePlanType.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/ToolCatalogueParameters.h"
#include "plans/MachiningParameters/ToolDataParameters.h"
#include "plans/MachiningParameters/ToolRotationParameters.h"

namespace {
using namespace ConvertParam;

const CMacroType kInt{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};

// The geometry key of a surface tessellation of the kinds that have one;
// none for every other member.
template <class TSurface> CEntityKey GeometryOf(CEntityDatabase& database, CEntityKey key)
{
    // The key is copied into the return value before the holder goes, so the surface stays open
    // just for this read.
    const CEntityHolderR<TSurface> surface(&database, key);
    return surface->sourceKey;
}

// Separates a member to skip from a surface that names no geometry: a curve gives known = false,
// while a trimmed surface with an empty sourceKey gives known = true and kNoEntity, which the
// caller goes on to open.
CEntityKey SurfaceGeometryKey(CEntityDatabase& database, CEntityKey member, bool& known)
{
    known = true;
    switch (database.GetEntityStore().GetEntityType(member)) {
    case kTypeTessTrimmedSurface:
    case kTypeTessBadTrimmedSurface:
        return GeometryOf<CTessTrimmedSurface>(database, member);
    case kTypeTriangulatedSurface:
    case kTypeBadTriangulatedSurface:
        return GeometryOf<CTriangulatedSurface>(database, member);
    default:
        known = false;
        return kNoEntity;
    }
}
}  // namespace

CConvertPCurveToTopCurvePlan::CConvertPCurveToTopCurvePlan()
    : CSimplePlan(kTypeConvertPCurveToTopCurvePlan)
{
    DeclareInput(Tessellations, kInputDependent, kNoEntity, false,
                 PlanWords().undocumentedParameter);
}

// Makes the collection empty; Evaluate fills it under the same Geometry id.
bool CConvertPCurveToTopCurvePlan::CreateOutputs(EvaPlan&)
{
    return CreateOutput(Geometry, kTypeEntityCollection, false, PlanWords().undocumentedParameter);
}

EvaConvertPCurveToTopCurvePlan::EvaConvertPCurveToTopCurvePlan(CEntityDatabase& database,
                                                               CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaConvertPCurveToTopCurvePlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    CEntityKey sourceKey = kNoEntity;
    TryGetEntityKeyParameter(Tessellations, sourceKey);
    const CEntityHolderR<CPlanBase> source(&database, sourceKey);
    const CEntityHolderR<CEntityCollection> surfaces(&database, source->GetOutputKey(0));
    // This refers into the collection's own list, so the surfaces holder has to outlive the loop.
    const std::vector<CEntityKey>& members = surfaces->GetMembers().Elements();
    for (std::size_t i = 0; i < members.size(); ++i) {
        bool known = false;
        const CEntityKey geometryKey = SurfaceGeometryKey(database, members[i], known);
        if (known) {
            // A fresh list per surface lets the check below run before the add, so a surface with
            // one unnamed boundary contributes none of its curves.
            EntityList curves(false);
            {
                // The inner scope closes the geometry before the output collection is written.
                CEntityHolderR<CGeometryBase> geometry(&database, geometryKey);
                geometry->CollectBoundaryKeys(curves);
            }
            // A boundary named by no key would reach the output's readers
            // as a member that is no entity.
            for (const CEntityKey curve : curves.Elements())
                if (curve == kNoEntity)
                    ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
            if (!curves.IsEmpty())
                GetPlan().AddKeysToOutputCollection(Geometry, curves);
        }
        // Skipped members count as well: with 4 members the calls report 0, 1, 2 and 3 of 4.
        if (workUnit)
            workUnit->SetProgress(i, members.size());
    }
    return true;
}

CConvertToPrimaryOutputPlan::CConvertToPrimaryOutputPlan(std::int32_t kind) : CSimplePlan(kind)
{
    const SPlanWords& words = PlanWords();
    DeclareInput(SourcePlan, kInputDependent, kNoEntity, false, words.undocumentedParameter);
    DeclareParameter(OutputID, kInt, kUnitPlain, "0", words.alwaysTrue, words.alwaysTrue,
                     words.undocumentedParameter, 0);
}

// Asks through the SourcePlan input on each call and stores nothing, so the answer follows a
// changed source.
std::int32_t CConvertToPrimaryOutputPlan::GetPlanType()
{
    return SourcePlanType(*this, SourcePlan);
}

// Looks the chosen id up among the source's outputs. If the source has ids 10 and 11 of one entity
// type and 12 of another, OutputID 11 is bound under 10, the primary's id, and OutputID 12 under
// 12.
bool CConvertToPrimaryOutputPlan::CreateOutputs(EvaPlan& evaluator)
{
    CEntityDatabase* database = GetDatabase();
    const CEntityKey sourceKey = Inputs().empty() ? kNoEntity : Inputs().front().key;
    const CEntityHolderR<CPlanBase> source(database, sourceKey);
    const int outputId = evaluator.GetIntParameter(OutputID);
    const std::vector<CPlanIORecord>& outputs = source->Outputs();
    // Leaves early because front() below needs at least one record.
    if (outputs.empty())
        return true;
    CEntityStore& store = database->GetEntityStore();
    const std::int32_t primaryType = store.GetEntityType(outputs.front().key);
    // An id that matches nothing binds nothing and still succeeds; Evaluate reports that case in
    // the log.
    for (const CPlanIORecord& record : outputs) {
        if (static_cast<int>(record.parameterId) != outputId)
            continue;
        const bool sameType = store.GetEntityType(record.key) == primaryType;
        // The source's own key is bound, so both plans share one entity and writing to it here
        // would change the source's result.
        BindOutput(
            static_cast<std::int32_t>(sameType ? outputs.front().parameterId : record.parameterId),
            record.key, record.flag, PlanWords().undocumentedParameter);
    }
    return true;
}

CEditedPassesPlan::CEditedPassesPlan() : CConvertToPrimaryOutputPlan(kTypeEditedPassesPlan)
{
    DeclareSourceToolParameters();
}

void CEditedPassesPlan::DeclareSourceToolParameters()
{
    // The groups get this expression text rather than a key, so their defaults look the passes
    // plan up through SourcePlan.
    const CString source = "(EvaluateE(SourcePlan(), 7088))";
    const bool restrain = RestrainNegativeThickness();
    const std::int32_t category = CDatabaseFactory::Instance().GetCategory(kTypeEditedPassesPlan);
    DeclareCutterParameters(*this, kTypeEditedPassesPlan, category, source, restrain);
    DeclareToolDataParameters(*this, source);
    DeclareToolCatalogueParameters(*this, source);
    DeclareToolRotationParameters(*this, source);
}

void CEditedPassesPlan::Save(EntityArchive& archive)
{
    // The version word goes first because Load has to judge it before reading the record.
    archive.WriteValue(kArchiveVersion);
    CConvertToPrimaryOutputPlan::Save(archive);
}

void CEditedPassesPlan::Load(EntityArchive& archive)
{
    // Starts at a value that differs from kArchiveVersion, so a word left unset is refused like a
    // wrong one.
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != kArchiveVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    CConvertToPrimaryOutputPlan::Load(archive);
}

EvaConvertToPrimaryOutputPlan::EvaConvertToPrimaryOutputPlan(CEntityDatabase& database,
                                                             CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaConvertToPrimaryOutputPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // Without an output the plans that read this one fail on what they
    // find empty, which tells nothing of the id that took none.
    const CPlanBase& plan = GetPlan();
    // A plan with no source set stays silent, as there would be no ids to list.
    if (plan.Outputs().empty() && !plan.Inputs().empty() &&
        plan.Inputs().front().key != kNoEntity) {
        const CEntityHolderR<CPlanBase> source(GetDatabase(), plan.Inputs().front().key);
        std::string ids;
        // Builds a list of name and id pairs such as "NameA 10, NameB 11"; a source without
        // outputs leaves it empty and the message says "none".
        for (const CPlanIORecord& record : source->Outputs()) {
            const auto id = static_cast<std::int32_t>(record.parameterId);
            ids += (ids.empty() ? "" : ", ") +
                   std::string(CParameterFactory::Instance()->GetName(id).c_str()) + " " +
                   std::to_string(id);
        }
        CLogFilePtr(kLogWarning, GetDatabase())
            .AppendString(MessageText(kMsgOutputIDNamesNoOutput, GetIntParameter(OutputID),
                                      ids.empty() ? "none" : ids.c_str()));
    }
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}
