/*
 * Collects the figures the host reports about a model by walking back through the plans that made
 * it. SummarizeModel starts at the given plan and follows inputs from tessellation to top-surface
 * detection to the file loader, and each stage fills its own part of one SModelSummary. It may
 * start at any of the three, and stages after the starting point leave their fields at the
 * defaults. Most helpers hold an entity only long enough to copy out a key or list, then open the
 * next one.
 */
#include "Host/ModelSummary.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "Core/EntityTypeNumbers.h"
#include "Core/ModelElementKinds.h"
#include "Core/Quaternion.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Host/HostRecords.h"
#include "IGES/IGESFileProperties.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "MeshFiles/HMTFile.h"
#include "MeshFiles/RAWFile.h"
#include "MeshFiles/STLFile.h"
#include "MeshFiles/TRIFile.h"
#include "MeshFiles/TTRFile.h"
#include "Database/EntityArchiveFileProperties.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Utility/DetectTopPlans.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TriangulatedSurface.h"
#include "VDA/VDAFileProperties.h"
#include "VDA/VDAMessages.h"

namespace {
// The parameter number under which SummarizeTessellation looks up the plan's output.
constexpr std::int32_t kParamTessellations = 6810;

// Surfaces, curves and points of the model, and its meshes.
void Count(SModelSummary& summary, std::int32_t type)
{
    switch (ModelElementKind(type)) {
    case EModelElementKind::kTrimmedSurface:
        // A trimmed surface counts twice, once in its own total and once among all surfaces. Two
        // trimmed and three other surfaces give trimmedSurfaces 2 and surfaces 5.
        ++summary.trimmedSurfaces;
        ++summary.surfaces;
        break;
    case EModelElementKind::kSurface:
        ++summary.surfaces;
        break;
    case EModelElementKind::kCurve:
        ++summary.curves;
        break;
    case EModelElementKind::kPoint:
        ++summary.points;
        break;
    case EModelElementKind::kMesh:
        ++summary.meshes;
        break;
    case EModelElementKind::kNone:
        break;
    }
}

// The first input of the plan that is a plan of the kind.
CEntityKey InputPlanOfType(CEntityDatabase& database, CEntityKey planKey, std::int32_t type)
{
    CEntityHolderR<CPlanBase> plan(&database, planKey);
    // The key is tested first so that the store isn't asked for the type of an empty input. With
    // several matching inputs the earliest wins.
    for (const CPlanIORecord& input : plan->Inputs())
        if (input.key != kNoEntity && database.GetEntityStore().GetEntityType(input.key) == type)
            return input.key;
    return kNoEntity;
}

std::uint32_t MembersOfFirstOutput(CEntityDatabase& database, CEntityKey planKey)
{
    // Declared outside the block so that the key outlives the plan's holder, which is gone before
    // the collection is opened.
    CEntityKey output = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&database, planKey);
        output = plan->GetOutputKey(0);
    }
    // A plan that has no output yet counts as zero members.
    if (output == kNoEntity)
        return 0;
    CEntityHolderR<CEntityCollection> collection(&database, output);
    return static_cast<std::uint32_t>(collection->GetMembers().Size());
}

void SummarizeLoader(CEntityDatabase& database, CEntityKey loaderKey, SModelSummary& summary)
{
    CString fileName;
    {
        const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, loaderKey);
        // The name is read through the evaluator, not from the plan record, and serves below to
        // find the file's properties.
        fileName = evaluator->GetStringParameter(kParamFileName);
    }
    CEntityKey output = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&database, loaderKey);
        output = plan->FindOutputKey(kParamGeometry);
    }
    if (output != kNoEntity) {
        CEntityHolderR<CEntityCollection> collection(&database, output);
        // Only the type number of each member is looked up; the members themselves aren't opened.
        for (const CEntityKey key : collection->GetMembers().Elements())
            Count(summary, database.GetEntityStore().GetEntityType(key));
    }
    // The last properties of the file: a file loaded twice tells its last load.
    for (const auto& properties : database.GetInputFileProperties()) {
        const CInputFileProperties* read = properties.get();
        // The match is on the exact path. There is no break after a match, which is how the last
        // load comes to overwrite an earlier one.
        if (!read || read->GetPath() != fileName)
            continue;
        if (const auto* iges = dynamic_cast<const IGESFileProperties*>(read)) {
            summary.fileKind = HostRecord::kModelFileIGES;
            // A negative flag becomes 0 before the cast; -1 would otherwise turn into 4294967295.
            summary.unitFlag = static_cast<std::uint32_t>(std::max(iges->global.unitFlag, 0));
            summary.refused = static_cast<std::uint32_t>(iges->refusedEntities);
            summary.refusalsById = iges->errorCountsById;
        } else if (const auto* vda = dynamic_cast<const VDAFileProperties*>(read)) {
            summary.fileKind = HostRecord::kModelFileVDA;
            summary.refused = static_cast<std::uint32_t>(vda->refusedElements);
            // VDA files give one total and no breakdown, so the map gets at most one entry: 7
            // refused elements give refused 7 and a single entry of 7.
            summary.refusalsById.clear();
            if (vda->refusedElements != 0)
                summary.refusalsById[kMsgVDAElementLeftOut] = vda->refusedElements;
        } else if (dynamic_cast<const EntityArchiveFileProperties*>(read)) {
            summary.fileKind = HostRecord::kModelFileArchive;
        } else if (dynamic_cast<const STLFileProperties*>(read) ||
                   dynamic_cast<const RAWFileProperties*>(read) ||
                   dynamic_cast<const TRIFileProperties*>(read) ||
                   dynamic_cast<const TTRFileProperties*>(read) ||
                   dynamic_cast<const HMTFileProperties*>(read)) {
            summary.fileKind = HostRecord::kModelFileMesh;
        }
    }
}

// Counts the facets of every area and keeps their box.
struct SFacetBox
{
    void VisitTessArea(EvaTessBase* area) { VisitTessAreaTriangles(*this, area); }
    void AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                  const Quaternion* rotation)
    {
        ++triangles;
        for (const Cxyz<float>* p : {&p1, &p2, &p3}) {
            // Rotation comes before the comparison, so the box encloses the points as placed, not
            // as stored.
            const Cxyz<float> q = RotateFacetPoint(*p, rotation);
            const double v[3] = {q.x, q.y, q.z};
            for (int i = 0; i < 3; ++i) {
                low[i] = std::min(low[i], v[i]);
                high[i] = std::max(high[i], v[i]);
            }
        }
    }

    std::uint64_t triangles = 0;
    // The limits start inside out, so the first point sets both: an x of 2.5 makes low and high
    // 2.5. With no facets they stay inverted, so triangles must be checked before they are read.
    double low[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::max()};
    double high[3] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
                      std::numeric_limits<double>::lowest()};
};

void SummarizeTessellation(CEntityDatabase& database, CEntityKey planKey, SModelSummary& summary)
{
    CEntityKey output = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&database, planKey);
        output = plan->FindOutputKey(kParamTessellations);
    }
    {
        const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, planKey);
        // Read before the loop, which compares each deviation with it.
        summary.tolerance = evaluator->GetRealParameter(TessellationParam::Tolerance);
    }
    SFacetBox facets;
    if (output != kNoEntity) {
        // A copy of the keys, so the collection is released before its members are opened.
        std::vector<CEntityKey> members;
        {
            CEntityHolderR<CTessSurfaceCollection> surfaces(&database, output);
            members = surfaces->GetMembers().Elements();
        }
        for (CEntityKey member : members) {
            // Measured where the triangulator could not promise the
            // tolerance, or where the plan was asked to analyse.
            {
                CDtbObjectPtrR<CEntityBase> held = database.AcquireForRead(member, true);
                // Members of another class add no deviation, but their facets are still counted
                // below.
                if (const auto* surface = dynamic_cast<const CTriangulatedSurface*>(held.Get())) {
                    const double deviation = surface->measuredDeviation;
                    summary.worstDeviation = std::max(summary.worstDeviation, deviation);
                    // Strictly greater: with a tolerance of 0.01, deviations of 0.004, 0.01 and
                    // 0.02 give one surface beyond it and a worst of 0.02.
                    if (deviation > summary.tolerance)
                        ++summary.beyondTolerance;
                }
            }
            Quaternion identity = IdentityOrientation();
            EvaluatorHolder<EvaTessArea> area;
            area.Assign(CreateEvaluator(database, member, identity, 0));
            facets.VisitTessArea(area.Get());
        }
    }
    summary.tessellated = true;
    summary.triangles = facets.triangles;
    // Leaves the box at its defaults instead of copying the inverted starting limits.
    if (facets.triangles == 0)
        return;
    for (int i = 0; i < 3; ++i) {
        // The box holds the three low values at 0 to 2 and the three high values at 3 to 5.
        summary.box[i] = facets.low[i];
        summary.box[3 + i] = facets.high[i];
    }
}
}  // namespace

bool IsModelPlanType(std::int32_t type)
{
    // These are the three types SummarizeModel can start from; another type gets a summary with
    // nothing but defaults.
    return type == kTypeDatabaseLoaderPlan || type == kTypeDetectTopSurfacesPlan ||
           type == kTypeSurfaceTessellationPlan;
}

SModelSummary SummarizeModel(CEntityDatabase& database, CEntityKey planKey)
{
    SModelSummary summary;
    CEntityKey key = planKey;
    std::int32_t type = database.GetEntityStore().GetEntityType(key);
    if (type == kTypeSurfaceTessellationPlan) {
        SummarizeTessellation(database, key, summary);
        key = InputPlanOfType(database, key, kTypeDetectTopSurfacesPlan);
        // Set even when no such input was found; the key is then kNoEntity and the tests below
        // skip the remaining stages.
        type = kTypeDetectTopSurfacesPlan;
    }
    if (key != kNoEntity && type == kTypeDetectTopSurfacesPlan) {
        // Tells a known count of zero top surfaces from a model whose top surfaces were not
        // detected.
        summary.topKnown = true;
        summary.topLevelSurfaces = MembersOfFirstOutput(database, key);
        key = InputPlanOfType(database, key, kTypeDatabaseLoaderPlan);
        type = kTypeDatabaseLoaderPlan;
    }
    if (key != kNoEntity && type == kTypeDatabaseLoaderPlan)
        SummarizeLoader(database, key, summary);
    return summary;
}
