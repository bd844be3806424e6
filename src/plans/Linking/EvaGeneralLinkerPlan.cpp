#include "plans/Linking/EvaGeneralLinkerPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/FragOrder/CycleOrderer.h"
#include "Machining/FragOrder/FragOrderer.h"
#include "Machining/Linker/LinkEngine.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Linker/LinkOrdering.h"
#include "Machining/Linker/LinkerMessages.h"
#include "Machining/Linker/LinkerParameterIds.h"
#include "Machining/Linker/PassPreProcessor.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/Tools/StepControl.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/ToolpathStatistics.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanOutputCollections.h"
#include "plans/Linking/ZLevelLinkingPlans.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/ZLevel/ZLevelMessages.h"

namespace {
constexpr std::int32_t kCategoryReport = 0x8000001;
constexpr Quaternion kIdentity{0, 0, 0, 1};
// Frags of one Z level lie at its height as the passes plan wrote it (mm).
constexpr double kLevelHeightTolerance = 1e-6;
// The source plan's output holding the trim boundaries of core roughing.
constexpr std::int32_t kOutputCoreRoughingTrimBoundaries = 7525;
// The largest plan step between two points of a link when the plan gives
// none (mm).
constexpr double kDefaultLinkSpacing = 0.5;
// The share of the tolerance that a lead or link piece is held to, judged
// by its middle alone.
constexpr double kLinkChordShare = 0.5;
}  // namespace

EvaGeneralLinkerPlan::EvaGeneralLinkerPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaMachiningBasePlan(database, planKey), m_input(m_settings, *this)
{
    m_settings.ReadLinkSettings(*this);
    // Links keep the holder clearance and the thinning and surface
    // clearances off the model, and off the stock the walls keep beyond the
    // floors': every link test and both box sets take the plan's cutter
    // grown by them.
    CCutter linking;
    linking.InitOffset(GetCutter(), m_settings.ToolHolderThickness,
                       m_settings.LinkMinThinningTolerance + m_settings.LinkClearSurfaceBy,
                       m_settings.SideStockExcess);
    SetLinkClearanceCutter(linking, m_settings.ZeroLinkThickness);
    m_settings.ToolDiffersFromSource = ToolDiffersFromSource(planKey);
    m_preProcessor = std::make_unique<CPassPreProcessor>(m_settings, Database());
    m_context.Init(m_settings, *this);
    m_engine = std::make_unique<CLinkerEngine>(*this, m_settings, m_context);
}

bool EvaGeneralLinkerPlan::HorizontalAreaRegions() const
{
    return m_settings.PassesKind == PassesKind::HorizontalArea && m_settings.SourceIsOffset;
}

double EvaGeneralLinkerPlan::LevelStep() const
{
    const std::int32_t kind = m_settings.PassesKind;
    const bool levels = IsLevelPassesKind(kind);
    return levels ? m_settings.RampStep : 0;
}

double EvaGeneralLinkerPlan::LevelHeightAbove(const CFragQueries& frag)
{
    CLinkerEngine* engine = LinkerEngine();
    return engine ? engine->LevelHeightAbove(frag) : frag.GetPlanarHeight();
}

SDropContact EvaGeneralLinkerPlan::DropLinkCutter(const Cxyz<double>& point, double startHeight)
{
    return EvaMachiningBasePlan::DropLinkCutter(point, startHeight);
}

const SampleSpacingTest& EvaGeneralLinkerPlan::SpacingTest() const
{
    if (!m_spacing) {
        // The links sample as finely as the plan's own steps; an undeclared
        // step (0) would ask for a split between any two points.
        const SStepControl& steps = StepControl();
        const auto limit = [](double value) { return value > 0 ? value : -1.0; };
        m_spacing = std::make_unique<SampleSpacingTest>(
            std::max(0.0, steps.minHorizontalChange),
            steps.maxHorizontalChange > 0 ? steps.maxHorizontalChange : kDefaultLinkSpacing, -1,
            limit(steps.maxVerticalChange), GetCutter(), -1, -1);
        // A lead or link that feeds over the surface keeps the passes'
        // tolerance along its chords too. Its pieces are judged by one drop
        // halfway along, which can miss the deepest point beside it: they
        // are held to half the tolerance.
        m_spacing->chordTolerance = limit(steps.machTolerance * kLinkChordShare);
    }
    return *m_spacing;
}

double EvaGeneralLinkerPlan::SurfaceRampTangentFactor()
{
    return IsParameterDeclared(LinkerParam::SurfaceRampTangentFactor)
               ? GetRealParameter(LinkerParam::SurfaceRampTangentFactor)
               : 0;
}

double EvaGeneralLinkerPlan::LowestLinkHeight()
{
    return IsParameterDeclared(MachParam::PosZLo) ? GetRealParameter(MachParam::PosZLo)
                                                  : -std::numeric_limits<double>::infinity();
}

namespace {
// The frag of the boundary collection nearest in plan to the point, and the
// squared plan distance to it (the first frag nearest when several are);
// false when the collection has no frag.
bool NearestOfBoundaries(CEntityDatabase& database, CEntityKey collectionKey,
                         const Cxy<double>& point, Cxy<double>& nearest, double& distanceSq)
{
    EntityList members(false);
    {
        CEntityHolderR<CTessBoundaryCollection> collection(&database, collectionKey);
        members = collection->GetMembers();
    }
    bool found = false;
    for (const CEntityKey key : members.Elements()) {
        CFragQueriesHolder frag(database, key, kIdentity, 0);
        const FragPosition at = frag->FindNearestFragPosition({point.x, point.y, 0}, true);
        const double dx = at.point.x - point.x;
        const double dy = at.point.y - point.y;
        const double d = dx * dx + dy * dy;
        if (!found || d < distanceSq) {
            nearest = {at.point.x, at.point.y};
            distanceSq = d;
            found = true;
        }
    }
    return found;
}
}  // namespace

bool EvaGeneralLinkerPlan::NearTrimBoundary(const Cxyz<double>& point)
{
    CEntityKey trim = kNoEntity;
    {
        CEntityHolderR<CPlanBase> source(&Database(),
                                         FindRootSourcePlan(m_settings.MachiningPassesKey));
        trim = source->FindOutputKey(kOutputCoreRoughingTrimBoundaries);
    }
    if (trim == kNoEntity)
        return false;
    const double offset = IsParameterDeclared(MachParam::CoreRoughingTrimOffset)
                              ? GetRealParameter(MachParam::CoreRoughingTrimOffset)
                              : 0;
    Cxy<double> nearest;
    double distanceSq = 0;
    return NearestOfBoundaries(Database(), trim, {point.x, point.y}, nearest, distanceSq) &&
           distanceSq < 0.25 * offset * offset;
}

bool EvaGeneralLinkerPlan::NearestExtensionBoundaryPoint(const Cxy<double>& point,
                                                         Cxy<double>& nearest)
{
    // Without extension boundaries there is nowhere to run out to: the
    // caller makes the ordinary leads instead of heading for the origin.
    CEntityKey boundaries = kNoEntity;
    if (!TryGetEntityKeyParameter(kParamCoreRoughingExtensionBoundaries, boundaries) ||
        boundaries == kNoEntity)
        boundaries = GetPlan().FindOutputKey(kParamCoreRoughingExtensionBoundaries);
    if (boundaries == kNoEntity)
        return false;
    double distanceSq = 0;
    return NearestOfBoundaries(Database(), boundaries, point, nearest, distanceSq);
}

EvaGeneralLinkerPlan::~EvaGeneralLinkerPlan() = default;

void EvaGeneralLinkerPlan::SetLinkEngine(std::unique_ptr<ILinkEngine> engine)
{
    m_engine = std::move(engine);
}

double EvaGeneralLinkerPlan::FragLength(CEntityKey frag)
{
    CFragQueriesHolder queries(Database(), frag, kIdentity, 0);
    return queries->GetCachedFragLength();
}

bool EvaGeneralLinkerPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    {
        LiveWorkUnit child(unit, 0.05f);
        m_input.ReadInputPasses(
            &child, [this](float offset, const CString& name, CEntityKey target) {
                BuildOffsetBoundaries(BoundaryToolBoxSet(), offset, name, target);
            });
        m_frags = m_input.FragKeys();
        m_frags.SetSorted(false);
        WarnOfManyPasses();
        m_inaccessible.clear();
        m_inaccessibleSpans.clear();
    }
    // Before the ordering, which already steps by the passes' stepdown.
    if (!LengthsFitThePart())
        return false;
    CEntityHolderR<CMachiningPassesCollection> input(&Database(), m_settings.InputCollectionKey);

    if (m_settings.PassesKind == PassesKind::DrillingCycle) {
        if (input->GetMembers().IsEmpty()) {
            // Nothing to drill is nothing to do: the user is told, the plan
            // succeeds and writes nothing.
            CLogFilePtr(kLogWarning, GetDatabase())
                .AppendString(MessageText(kMsgCycleToolpathEmpty));
            return true;
        }
        LiveWorkUnit child(unit, 0.2f);
        if (!OrderCycles(child))
            return false;
    } else {
        {
            LiveWorkUnit child(unit, 0.1f);
            m_preProcessor->Process(m_frags);
            m_frags = m_preProcessor->Output();
            child.SetProgress(1.0f);
        }
        LiveWorkUnit child(unit, 0.2f);
        SPocketGrouping grouping;
        grouping.enabled = GetBoolParameter(LinkerParam::LinkORClusterEnablePreOrder);
        if (grouping.enabled) {
            grouping.offset = GetRealParameter(LinkerParam::LinkORClusterWeaveOffset);
            grouping.resolution = GetRealParameter(LinkerParam::LinkORClusterWeaveResolution);
            grouping.tolerance = GetRealParameter(LinkerParam::LinkORClusterCurveTolerance);
        }
        CLinkOrdering ordering(m_context, &m_input.Adjacency(), grouping,
                               GetRealParameter(LinkerParam::LinkStartX),
                               GetRealParameter(LinkerParam::LinkStartY));
        const EntityList given = m_frags;
        ordering.OrderFrags(m_frags, m_links, child);
        if (m_frags.IsEmpty() && !given.IsEmpty())
            WarnOfEveryPassFilteredOut(given);
    }

    PrepareBoxSets(unit);
    m_modelBounds.Clear();
    {
        LiveWorkUnit child(unit, 0.95f);
        EvaGeneralLinker(child);
    }
    if (GetBoolParameter(LinkerParam::ShaftProfileEnable)) {
        LiveWorkUnit child(unit, 1.0f);
        ApplyShaftProfile(child);
    }
    if (GetBoolParameter(MachParam::ToolpathAnalyse)) {
        // Nothing reads the figures back; the walk over the written output
        // still fails the plan when that output is missing or mistyped.
        ToolpathStatistics analysis;
        AnalysePlanToolpath(analysis, Database(), PlanKey());
    }
    return true;
}

bool EvaGeneralLinkerPlan::LengthsFitThePart()
{
    FloatBox box;
    {
        CEntityHolderR<CMachiningPassesCollection> input(&Database(),
                                                         m_settings.InputCollectionKey);
        box = input->extent;
    }
    box.Merge(Surfaces().GetExtents());
    if (box.count <= 0)
        return true;
    // The box the links search is widened by twice the radius; a lead wider
    // than the part by far meets nothing, and at 1e9 the search never ends.
    // The plan's own cutter: the clearance cutter grows with clearances
    // whose defaults follow the stepdown measured here.
    const double across = std::hypot(double(box.xmax) - box.xmin, double(box.ymax) - box.ymin) +
                          2 * GetCutter().radius;
    // The ramps step by the larger of the passes' stepdown and stepover; at
    // 1e9 their moves run past the numbers the plan holds.
    const struct
    {
        const char* name;
        double length;
        int message;
    } lengths[] = {
        {"HorizontalLeadInRadius", m_settings.HorizontalLeadInRadius, kMsgLeadRadiusPastPart},
        {"HorizontalLeadOutRadius", m_settings.HorizontalLeadOutRadius, kMsgLeadRadiusPastPart},
        {"Stepdown", GetRealParameter(MachParam::Stepdown), kMsgLinkStepPastPart},
        {"MachStepover", GetRealParameter(MachParam::MachStepover), kMsgLinkStepPastPart}};
    for (const auto& length : lengths) {
        if (!(length.length > 10 * across))
            continue;
        CLogFilePtr(kLogError, GetDatabase())
            .AppendString(
                MessageText(length.message, length.name, length.length, across, length.name));
        return false;
    }
    return true;
}

void EvaGeneralLinkerPlan::PrepareBoxSets(LiveWorkUnit& unit)
{
    FloatBox box;
    {
        CEntityHolderR<CMachiningPassesCollection> input(&Database(),
                                                         m_settings.InputCollectionKey);
        box = m_settings.TrimToSurfaces ? BoundaryToolBoxSet().region : input->extent;
    }
    const float t = static_cast<float>(m_settings.LinkMinThinningTolerance) +
                    static_cast<float>(m_settings.LinkClearSurfaceBy) + 1.0f;
    const auto u = static_cast<float>(
        2 * std::max({m_settings.LinkVerticalLeadInRadius, m_settings.LinkVerticalLeadOutRadius,
                      m_settings.HorizontalLeadInRadius, m_settings.HorizontalLeadOutRadius}) +
        0.1);
    box.zmin -= t;
    box.zmax += t;
    box.xmin -= u;
    box.xmax += u;
    box.ymin -= u;
    box.ymax += u;
    const bool valid = box.count > 0;
    const float margin = GetModelMargin(LinkClearanceCutter(), 0);
    if (valid) {
        LiveWorkUnit child(unit, 0.25f);
        Surfaces().PrepareForPlan(*this, box, margin, true, child);
    }

    CEntityKey protectedPlan = kNoEntity;
    CEntityKey surfacesPlan = kNoEntity;
    TryGetEntityKeyParameter(LinkerParam::ProtectedSurfaces, protectedPlan);
    TryGetEntityKeyParameter(LinkerParam::Surfaces, surfacesPlan);
    if (protectedPlan == kNoEntity || protectedPlan == surfacesPlan)
        return;
    CEntityKey tessellations = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&Database(), protectedPlan);
        tessellations = plan->FindOutputKey(LinkerParam::Tessellations);
    }
    const Quaternion q = QuaternionFromEulerAngles(
        {m_context.ToolARotation, m_context.ToolBRotation, m_context.ToolCRotation});
    Quaternion inverse{-q.x, -q.y, -q.z, q.w};
    m_protected.Assign(CreateEvaluator(Database(), tessellations, inverse, 0));
    // Leads and stay-down links test the stock with the machining cutter and
    // rapids with a cutter grown further: the cells answer those drops only
    // from raw facets.
    m_protected->SetCutterFromProfile(Surfaces().baseZ, LinkClearanceCutter(), true);
    if (valid) {
        LiveWorkUnit child(unit, 0.3f);
        m_protected->PrepareForPlan(*this, box, margin, false, child);
    }
    // Only a stock model the linking is given itself, and not the one its
    // passes read, which their plan told.
    CEntityKey clamp = kNoEntity;
    CEntityKey passesPlan = kNoEntity;
    TryGetEntityKeyParameter(LinkerParam::MachiningPasses, passesPlan);
    CEntityKey passesStock = kNoEntity;
    if (passesPlan != kNoEntity) {
        CEntityHolderR<CPlanBase> plan(&Database(), passesPlan);
        passesStock = FindInputKey(*plan, LinkerParam::ProtectedSurfaces);
    }
    if (TryGetEntityKeyParameter(LinkerParam::LinkClampSurfaces, clamp) && clamp == protectedPlan &&
        clamp != passesStock)
        WarnOfPartPastStockModel(protectedPlan, *m_protected.Get());
}

void EvaGeneralLinkerPlan::EvaGeneralLinker(LiveWorkUnit& unit)
{
    const double maxCutting = GetRealParameter(LinkerParam::MaxCuttingDist);
    const std::vector<CEntityKey>& keys = m_frags.Elements();
    const std::size_t n = keys.size();
    if (n == 0) {
        unit.SetProgress(1.0f);
        return;
    }
    double total = 0;
    for (const CEntityKey key : keys)
        total += FragLength(key);
    CLogFilePtr(kLogInformation | kCategoryReport, GetDatabase())
        .AppendText("EvaGeneralLinker: Total machining length to link: ")
        .AppendString(FormatReal(total, 15, false, ".", true, false));

    m_engine->Prepare(m_frags, &m_input.Adjacency());
    // A closing entry for every frag that has none keeps the walk inside the
    // list whatever the ordering left in it.
    while (m_links.size() < n + 1)
        m_links.emplace_back();
    double lastBreak = 0;
    bool breaksRead = false;
    bool breaks = false;
    const auto flush = [&](LiveWorkUnit& child) { m_engine->FlushOutput(child); };
    for (std::size_t i = 0; i < n; ++i) {
        const double length = FragLength(keys[i]);
        const double distance =
            m_engine->PendingFragLength() + m_engine->LinkedCuttingLength() + length - lastBreak;
        if (!breaksRead) {
            breaks = GetBoolParameter(LinkerParam::EnableMaxCuttingDist);
            breaksRead = true;
        }
        const float at = static_cast<float>(i) / static_cast<float>(n);
        if (breaks && maxCutting < distance) {
            LiveWorkUnit child(unit, at);
            if (m_engine->HasPendingFrag())
                m_engine->LinkLastFrag(OrderedFragEntry{}, true, child);
            flush(child);
            lastBreak = m_engine->LinkedCuttingLength();
        }
        {
            LiveWorkUnit child(unit, at);
            m_engine->LinkFrag(keys[i], m_links[i], child);
        }
        unit.SetProgress(i, n);
    }
    OrderedFragEntry last = m_links.back();
    if (!m_engine->PreviousLinked())
        last.leadOutFrag = m_engine->CarriedLeadPiece();
    LiveWorkUnit child(unit, 1.0f);
    if (m_engine->HasPendingFrag())
        m_engine->LinkLastFrag(last, false, child);
    flush(child);
    WarnOfLevelsOutOfReach();
}

bool EvaGeneralLinkerPlan::OrderCycles(LiveWorkUnit& unit)
{
    if (m_frags.IsEmpty())
        return false;
    if (m_settings.LinkOrderingType == 1) {
        CycleOrderer orderer(Database(), GetRealParameter(LinkerParam::LinkStartX),
                             GetRealParameter(LinkerParam::LinkStartY));
        EntityList ordered(false);
        const bool ok = orderer.OrderCycles(m_frags, ordered);
        m_frags = ordered;
        if (!ok)
            return false;
    }
    // One entry per frag that is still there, and the closing one: the tour
    // drops holes stacked at one place.
    m_links.assign(m_frags.Size() + 1, OrderedFragEntry{});
    unit.SetProgress(1.0f);
    return true;
}

void EvaGeneralLinkerPlan::AddInaccessibleFrag(CEntityKey frag, double span)
{
    {
        CEntityHolderW<CTessBoundaryCollection> collection;
        collection.Attach(&Database(), GetPlan().FindOutputKey(LinkerParam::InaccessiblePasses));
        collection->AddKey(frag);
    }
    m_inaccessible.push_back(frag);
    m_inaccessibleSpans.push_back(span);
}

// A trim may keep only slivers, a float's rounding long, which the plan
// counts as passes and the filters then leave out: the plan and the
// linking each made something, and without this the user is told nothing
// of why the toolpath is empty.
void EvaGeneralLinkerPlan::WarnOfEveryPassFilteredOut(const EntityList& given)
{
    int shorter = 0, narrower = 0;
    for (const CEntityKey key : given.Elements()) {
        const CFragQueriesHolder frag(Database(), key, kIdentity, 0);
        switch (FragLeftOutBy(m_settings, *frag.Get())) {
        case EFragOutputFilter::kShortPass:
            ++shorter;
            break;
        case EFragOutputFilter::kSmallProfile:
            ++narrower;
            break;
        case EFragOutputFilter::kNone:
            return;
        }
    }
    CLogFilePtr(kLogWarning, GetDatabase())
        .AppendString(MessageText(kMsgEveryPassFilteredOut, static_cast<int>(given.Size()), shorter,
                                  m_settings.LinkRFMinPassLength, narrower,
                                  m_settings.LinkRFMinProfileDiameter));
}

// A tool far smaller than the region, at its default stepover, makes passes
// by the hundred thousand, which link for many minutes: 27,000 laps of a
// clearing took two. The user is told the count at the start, when
// cancelling costs nothing.
void EvaGeneralLinkerPlan::WarnOfManyPasses()
{
    constexpr std::size_t kManyPasses = 20000;
    if (m_frags.Size() <= kManyPasses)
        return;
    CLogFilePtr(kLogWarning, GetDatabase())
        .AppendString(MessageText(kMsgManyPassesToLink, static_cast<int>(m_frags.Size())));
}

void EvaGeneralLinkerPlan::WarnOfLevelsOutOfReach()
{
    if (m_inaccessible.empty())
        return;
    const auto startOf = [&](CEntityKey frag) {
        return CEntityHolderR<CToolpathFrag>(&Database(), frag)->start.point;
    };
    // A small pocket beside others of its level is the ramp's size against
    // the tool's; a level whose every pass is too small, as where a tapered
    // flank, widening with the depth, fits beside the part only in the
    // boundary's corners, is a level the plan made and the toolpath leaves
    // out. The passes of a level lie at its height.
    std::vector<double> reached;
    std::vector<CEntityKey> out = m_inaccessible;
    std::sort(out.begin(), out.end());
    for (const CEntityKey frag : m_frags.Elements())
        if (!std::binary_search(out.begin(), out.end(), frag))
            reached.push_back(startOf(frag).z);
    std::sort(reached.begin(), reached.end());
    std::vector<double> named;
    const auto near = [](const std::vector<double>& levels, double z) {
        const auto at = std::lower_bound(levels.begin(), levels.end(), z - kLevelHeightTolerance);
        return at != levels.end() && *at <= z + kLevelHeightTolerance;
    };
    // Regions beside passes cut at their level are told once a run, by how
    // many and the widest: a level of many small pockets is one finding,
    // not one line each. A region's passes lie on one toolpath.
    std::vector<CEntityKey> besideCut;
    std::size_t widest = 0;
    for (std::size_t k = 0; k < m_inaccessible.size(); ++k) {
        const Cxyz<double> at = startOf(m_inaccessible[k]);
        if (near(reached, at.z)) {
            besideCut.push_back(
                CEntityHolderR<CToolpathFrag>(&Database(), m_inaccessible[k])->toolpathKey);
            if (besideCut.size() == 1 || m_inaccessibleSpans[k] > m_inaccessibleSpans[widest])
                widest = k;
            continue;
        }
        if (std::any_of(named.begin(), named.end(),
                        [&](double z) { return std::abs(z - at.z) <= kLevelHeightTolerance; }))
            continue;
        named.push_back(at.z);
        // The tool cannot ramp into passes that span no more than the least
        // profile diameter: the warning says so and what lets it in.
        CLogFilePtr(kLogWarning, GetDatabase())
            .AppendString(MessageText(kMsgRegionTooSmallToRamp, at.x, at.y, at.z,
                                      m_inaccessibleSpans[k], m_context.MinProfileDiameter));
    }
    if (besideCut.empty())
        return;
    std::sort(besideCut.begin(), besideCut.end());
    const auto regions = std::unique(besideCut.begin(), besideCut.end()) - besideCut.begin();
    const Cxyz<double> at = startOf(m_inaccessible[widest]);
    CLogFilePtr(kLogWarning, GetDatabase())
        .AppendString(MessageText(kMsgRegionsBesideCutTooSmallToRamp, static_cast<int>(regions),
                                  m_context.MinProfileDiameter, m_inaccessibleSpans[widest], at.x,
                                  at.y, at.z));
}
