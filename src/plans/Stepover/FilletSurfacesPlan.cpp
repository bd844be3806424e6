/*
 * Finds the corners the plan's cutter can roll into with a pencil net and turns the net's chains
 * into fillet surfaces. Evaluate runs Prepare and then BuildFilletSurfaces, which relies on the
 * step limits, cutter copy, weave and pencil test that Prepare left in members. The net calls back
 * into the evaluator for cutter, surfaces and contact adjustment. The chains pass through the
 * database as temporary toolpaths, whose keys gather in m_temporaries until EraseTemporaries
 * deletes them, while the fillets go to the plan's output collection.
 */
#include "plans/Stepover/FilletSurfacesPlan.h"

#include <algorithm>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/RotationAngles.h"
#include "Core/ValueList.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/Tools/ToolGeometry.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "Tessellation/TessWorkPlane.h"
#include "plans/Boundary/AreaDetectionPlans.h"
#include "plans/Framework/Machining/EvaPencilNetPlan.h"
#include "plans/MachiningParameters/AreaDetectionParameters.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kOutputTessellations = 6810;
constexpr std::int32_t kLogFilletInformation = kLogInformation | kLogReportCategory;
// The boundary set's cells and the chain set's: fixed size and margin (mm).
constexpr float kCellSize = 10.0f;
constexpr float kBoundaryCellMargin = 1.0f;
// The chain set's cells reach this far beyond the cutters and the heights.
constexpr float kChainSetClearance = 0.1f;
constexpr float kChainSetHeightMargin = 10.0f;
// The tag the chain toolpaths are written with.
constexpr std::int32_t kChainToolpathTag = 1000;
constexpr Quaternion kIdentity{0, 0, 0, 1};
}  // namespace

CFilletSurfacesPlan::CFilletSurfacesPlan() : CMachiningBasePlan(kTypeFilletSurfacesPlan)
{
    for (const std::int32_t input : {ConstraintBoundaries, Surfaces})
        DeclareInput(input, kInputDependent, kNoEntity, true, UndocumentedHelp());
    DeclareMachiningParameters(*this, kTypeFilletSurfacesPlan);
    DeclareFilletSurfaceParameters(*this);
}

void CFilletSurfacesPlan::Save(EntityArchive& archive)
{
    SaveAreaPlan(archive, *this);
}

void CFilletSurfacesPlan::Load(EntityArchive& archive)
{
    CDetectRestAreasPlan::LoadAreaPlan(archive, *this);
}

bool CFilletSurfacesPlan::CreateOutputs(EvaPlan&)
{
    return CreateOutput(kOutputTessellations, kTypeTessSurfaceCollection, true, UndocumentedHelp());
}

EvaFilletSurfacesPlan::EvaFilletSurfacesPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaMachLocBasePlan(database, planKey)
{
}

// Covers a run that left by an exception before its own cleanup; after a normal run the list is
// already empty and nothing happens.
EvaFilletSurfacesPlan::~EvaFilletSurfacesPlan()
{
    EraseTemporaries();
}

bool EvaFilletSurfacesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // Tested before anything is prepared or written, so a refusal leaves the database as it was.
    if (!PencilNetCanBeBuilt(*this))
        return false;
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    {
        LiveWorkUnit preparation(unit, 0.1f);
        Prepare(preparation);
    }
    LiveWorkUnit building(unit, 1.0f);
    BuildFilletSurfaces(building);
    return true;
}

std::int32_t EvaFilletSurfacesPlan::AdjustContactPoint(CSCutL& location)
{
    // The base class works on its own location type, so tip and contact are copied in and back.
    // They are copied back for a negative answer too; the caller learns of that case from the -1.
    SCutterLocation at{location.position, location.contact};
    const double answer = EvaMachLocBasePlan::AdjustContactPoint(at, false);
    location.position = at.tip;
    location.contact = at.contact;
    return answer < 0 ? -1 : 0;
}

bool EvaFilletSurfacesPlan::NodeInRange(const CSCutLB& node)
{
    return IsContactInLimits({node.tip, node.contact});
}

// Reads m_stepLimits and m_cutterCopy, so Prepare must have filled both before this is called.
SampleSpacingTest EvaFilletSurfacesPlan::StepTest() const
{
    SampleSpacingTest test(m_stepLimits.minHorizontalChange, m_stepLimits.maxHorizontalChange,
                           m_stepLimits.contactPointChordChange, m_stepLimits.maxVerticalChange,
                           m_cutterCopy, -1, -1);
    test.cuspLimit = m_stepLimits.machTolerance;
    return test;
}

void EvaFilletSurfacesPlan::Prepare(LiveWorkUnit& unit)
{
    m_stepLimits = ReadStepControl();
    m_cutterCopy = GetCutter();
    // Points at the evaluator's own copy, so the slope constants set below are seen through the
    // step limits as well.
    m_stepLimits.cutter = &m_cutterCopy;
    const double bulge = GetRealParameter(FlatBulgeFac);
    if (bulge != 0)
        m_cutterCopy.SetSlopeConstants(bulge);

    const double bigCell = GetRealParameter(PencilBigCellResolution);
    // The net receives this object as its owner and gets m_cutterCopy from PencilCutter and
    // PencilDropCutter, so the copy has to be complete, bulge included, before the weave is built.
    m_net.BuildWeave(static_cast<float>(bigCell), 0, *this, 0, -1.0);
    ToolBoxSet& boundaries = BoundaryToolBoxSet();
    {
        LiveWorkUnit child(unit, 0.8f);
        Surfaces().PrepareForPlan(*this, boundaries.region,
                                  GetModelMargin(GetCutter(), 2 * bigCell), true, child);
    }
    boundaries.BuildToolBoxSetRoundEverything(true, kCellSize, kBoundaryCellMargin);

    // Unlike the step test, this one takes its limits from the pencil parameters. It is kept in a
    // member because the net uses it later, in BuildFilletSurfaces.
    m_pencilTest.emplace(GetRealParameter(PencilBiTangentMinHorizontalChange),
                         GetRealParameter(PencilCellResolution),
                         GetRealParameter(PencilBiTangentMaxContactPointChordChange),
                         GetRealParameter(PencilBiTangentMaxVerticalStepforward), m_cutterCopy, -1,
                         -1);
    m_pencilTest->profileFilter = -1;
    m_pencilTest->keepFlagged = 1;
}

// Creates the passes collection that carries the tool for the chain toolpaths and returns its key.
// The key is recorded in m_temporaries at once, so the collection is erased even if a later step
// throws.
CEntityKey EvaFilletSurfacesPlan::MakeTemporaryCollection()
{
    const double R = GetCutter().radius;
    const double r = GetCutter().cornerRadius;
    const double flute = GetRealParameter(ToolFluteLength);
    RealList body;
    // Two pairs of numbers, both starting with the diameter. With R = 5, r = 1 and a flute length
    // of 20 the list is 10, 0, 10, -19.
    for (const double value : {2 * R, 0.0, 2 * R, r - flute})
        body.Add(value);
    m_bodyList = body.Elements();
    CToolGeometry tool;
    tool.Init(r, 2 * R, GetAngleParameter(ToolTaperAngle), R, flute, body, RealList(),
              GetRealParameter(ToolThicknessXY), 0.0, 0.0);
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessBoundaryCollection> collection(
            &Database(), static_cast<std::uint32_t>(kTypeMachiningPassesCollection), key);
        collection->toolGeometry = tool;
        collection->toolMode = CTessBoundaryCollection::kModeToolRecorded;
        collection->aRotation = GetAngleParameter(ToolARotation);
        collection->bRotation = GetAngleParameter(ToolBRotation);
        collection->cRotation = GetAngleParameter(ToolCRotation);
    }
    m_temporaries.Add(key);
    return key;
}

void EvaFilletSurfacesPlan::EraseTemporaries()
{
    // The chains served only the fillets: nothing else may read them, and
    // a rerun must not pile them up.
    if (!m_temporaries.IsEmpty())
        Database().GetEntityStore().EraseEntities(m_temporaries.Elements());
    // Emptied after the erasure so that a second call, such as the one from the destructor, does
    // not erase the same keys again.
    m_temporaries.Clear();
}

void EvaFilletSurfacesPlan::BuildFilletSurfaces(LiveWorkUnit& unit)
{
    const SampleSpacingTest step = StepTest();
    {
        LiveWorkUnit build(unit, 0.9f);
        m_net.Build(*m_pencilTest, step, build);
    }
    CEntityKey chains = MakeTemporaryCollection();
    std::int32_t written = 0;
    // Each chain becomes one toolpath with its own frags. The thinning state is initialised anew
    // for every chain, so no points carry over from the one before.
    for (PencilChain& chain : m_net.chains) {
        thinToolpath.Init(thinSettings, CPipeThinSettings{0, 0, 0, 0, 0, false, 1.0, 0});
        m_net.WritePencilPaths(thinToolpath, chain, static_cast<float>(GetToolThicknessZ()), step,
                               false);
        CEntityKey toolpath = kNoEntity;
        EntityList frags;
        LiveWorkUnit write;
        thinToolpath.WriteToolpath(toolpath, Database(), frags, nullptr, kTypeTessToolpathMill,
                                   write, kChainToolpathTag);
        // A chain that yields no toolpath adds nothing to the collection and is left out of the
        // logged count.
        if (toolpath == kNoEntity)
            continue;
        // Toolpath and frags are recorded before the collection is touched, so they are erased
        // even if adding the keys throws.
        m_temporaries.Add(toolpath);
        m_temporaries.Unite(frags);
        CEntityHolderW<CTessBoundaryCollection> collection;
        collection.Attach(&Database(), chains);
        for (const CEntityKey frag : frags.Elements())
            collection->AddKey(frag);
        ++written;
    }
    // The collection is committed once all frag keys are in it, before the evaluator below is
    // created from it.
    Database().GetEntityStore().CommitEntity(chains);

    EntityList fillets(true);
    {
        // The evaluator is built on the temporary collection, so its scope closes before
        // EraseTemporaries deletes that collection.
        EvaluatorHolder<ToolBoxSet> chainSet;
        {
            Quaternion identity = kIdentity;
            chainSet.Assign(CreateEvaluator(Database(), chains, identity, 0));
        }
        ToolBoxSet& boundaries = BoundaryToolBoxSet();
        // Sideways reach of the cells beyond the boundary region: both cutter radii and the
        // clearance. Two radii of 5 mm give 10.1 mm on every side.
        const auto h =
            static_cast<float>(GetCutter().radius + chainSet->cutter.radius) + kChainSetClearance;
        const FloatBox& surfaces = Surfaces().GetExtents();
        // The height range spans surfaces and chains together. With lowest points at -3 and -5 the
        // cells start at -15.
        const float low = std::min(surfaces.zmin, chainSet->region.zmin) - kChainSetHeightMargin;
        const float high = std::max(surfaces.zmax, chainSet->region.zmax) + kChainSetHeightMargin;
        chainSet->BuildCells({boundaries.region.xmin - h, boundaries.region.xmax + h},
                             {boundaries.region.ymin - h, boundaries.region.ymax + h}, {low, high},
                             kCellSize, false, kIdentity);

        CLogFilePtr(kLogFilletInformation, GetDatabase())
            .AppendText("pencil chains ")
            .AppendInt(written);

        // The work plane is handed to the fillets and is not added to m_temporaries, so it stays
        // in the database when the run ends.
        CEntityKey workPlane = kNoEntity;
        {
            CEntityHolderW<CTessWorkPlane> plane(&Database(), kTypeTessWorkPlane, workPlane);
            plane->SetTransform(CWorkPlaneTransform(), 1);
        }
        Database().GetEntityStore().CommitEntity(workPlane);

        const Quaternion rotation = QuaternionFromEulerAngles({GetAngleParameter(ToolARotation),
                                                               GetAngleParameter(ToolBRotation),
                                                               GetAngleParameter(ToolCRotation)});
        m_net.CreateFilletEntities(
            fillets, Database(), boundaries, GetIntParameter(FilletNumberOfFacets),
            GetRealParameter(FilletEpsilonInterior), nullptr, GetRealParameter(FilletThinTol),
            rotation, 0.0, GetRealParameter(FlatBulgeFac), *chainSet.Get(), workPlane);
    }
    // The output receives the fillets before the temporaries go; the two key lists are separate,
    // so the erasure does not touch the fillets.
    GetPlan().AddKeysToOutputCollection(kOutputTessellations, fillets);
    EraseTemporaries();
    unit.SetProgress(1.0f);
}
