#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MathConstants.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Display/EvaToolpathFrag.h"
#include "Machining/Drilling/DrillingPlanChain.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Machining/Tools/ToolDefinitions.h"
#include "Macro/RuntimeContext.h"
#include "PostProcessing/MacroPostProcessor.h"
#include "PostProcessing/PostProcessingMessages.h"
#include "PostProcessing/PushWalkSupport.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanToolDefinitions.h"

namespace {
constexpr std::int32_t kParamToolpath = 6960;
constexpr std::int32_t kParamToolpathIn = 6966;
constexpr std::int32_t kParamFeedrateRapid = 6743;
constexpr std::int32_t kParamDrillingPeckDepth = 7543;
constexpr std::int32_t kParamDrillingCycleType = 7548;
constexpr std::int32_t kParamDrillingSetUpClearance = 7555;
constexpr std::int32_t kParamDrillingDwell = 7557;
constexpr std::int32_t kParamBoringOffset = 7558;
constexpr std::int32_t kParamTappingPitch = 7559;
constexpr std::int32_t kParamHighestDiameter = 7745;
constexpr std::int32_t kParamLinkZClearance = 6756;

bool IsDrillingFrag(const EvaToolpathFrag& frag)
{
    return frag.GetFrag().toolpathType == kTypeTessToolpathDrilling;
}

// The emulation turns about the hole's axis at this distance; an empty body
// definition has none.
bool EmulationRadius(EvaPlan& drilling, double diameter, double& radius)
{
    const CToolDefinition tool = ReadToolDefinition(drilling);
    if (tool.Cutter.ToolBodyDefinition.IsEmpty()) {
        CLogFilePtr(kLogError, &drilling.Database())
            .AppendString(MessageText(kMsgBoreMillingNoToolBody));
        return false;
    }
    const double toolDiameter = tool.Cutter.ToolBodyDefinition.Elements().front();
    radius = (diameter - toolDiameter) * 0.5;
    if (radius > 0)
        return true;
    const CString diameters = "hole " + FormatReal(diameter, 4, false, ".", true, false) +
                              ", tool " + FormatReal(toolDiameter, 4, false, ".", true, false);
    CLogFilePtr(kLogError, &drilling.Database())
        .AppendString(MessageText(kMsgBoreMillingToolTooWide, diameters.c_str()));
    return false;
}

bool IsRapidFrag(const EvaToolpathFrag& frag)
{
    return frag.GetFrag().toolpathType == kTypeTessToolpathRapid;
}

// How the bore-milling emulation moves: as the engine's frag that reaches
// the point does, at rapid only where that frag is one.
constexpr std::int32_t kEmulatedRapid = 0;
constexpr std::int32_t kEmulatedFeed = 2;
std::int32_t EmulatedFeedKind(const EvaToolpathFrag& frag)
{
    return IsRapidFrag(frag) ? kEmulatedRapid : kEmulatedFeed;
}

using SReachedPoint = std::pair<Cxyz<double>, std::int32_t>;

// Frag ends written as floats: points this close are one.
constexpr double kSamePoint = 1e-4;  // mm

bool SamePoint(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return Length(a - b) <= kSamePoint;
}

// Where the walk hands the tool on to the cycle: the index, in the
// approach's points from the toolpath's start, of the first point it leaves
// to the cycle. That is the drop straight down the tool's axis onto the
// first hole's top that ends the approach: a cycle makes it itself, at
// rapid down to its R and at feed on from there. Where the engine's drop
// rapids part of the way and feeds its last, a cycle handler takes the tool
// on where that rapid stopped, the walk going there at rapid: the handler
// sees only the points from the first hole on, and the tool's position
// tells it how high its R must stand over that hole. The emulation of bore
// milling moves along the approach as the engine does: it takes the tool on
// from above the stop. Where the tool comes onto the axis at feed, the
// cycle takes it on from the point it comes to.
std::size_t ApproachHandedOn(const std::vector<SReachedPoint>& approach, const Cxyz<double>& top,
                             bool emulated)
{
    std::size_t over = approach.size();
    while (over > 0) {
        const Cxyz<double>& p = approach[over - 1].first;
        if (std::abs(p.x - top.x) > kSamePoint || std::abs(p.y - top.y) > kSamePoint ||
            p.z < top.z - kSamePoint)
            break;
        --over;
    }
    std::size_t fed = over;
    while (fed < approach.size() && approach[fed].second == kEmulatedRapid)
        ++fed;
    if (!emulated && fed > over && fed < approach.size())
        return fed;
    return std::max(over + 1, fed > 0 ? fed - 1 : 0);
}
}  // namespace

// Stored coordinates: the outputs turn them. One link count per hole: the
// positions of every link frag before the next hole. The cycle handlers see
// the points alone; the emulation moves as the engine does, so it keeps
// where each hole's own frag leaves it, the moves of the links after each
// hole, each point with how it is reached, a frag's start among them where
// it starts away from where the frag before it ended (as the link after a
// retract the linker breaks the toolpath with does, from over the next
// hole), and the approach's moves onto the first hole.
struct CMacroPostProcessor::SDrillingCycle
{
    std::vector<Cxyz<double>> points;
    std::vector<std::int32_t> linkCounts;
    std::vector<Cxyz<double>> holeEnds;
    std::vector<std::vector<SReachedPoint>> linkMoves;
    // The last of the approach, which the emulation moves along onto the
    // first hole itself: empty where the walk has brought the tool there.
    std::vector<SReachedPoint> approach;
};

// The four lists every cycle event starts with, the points turned into
// machine coordinates.
struct CMacroPostProcessor::SCycleLists
{
    SCycleLists(const SDrillingCycle& cycle, const Quaternion& rotation, double clearanceValue)
    {
        count.Add(static_cast<std::int32_t>(cycle.points.size()));
        for (const Cxyz<double>& point : cycle.points)
            points.Add(QuaternionRotate(rotation, point));
        for (const std::int32_t n : cycle.linkCounts)
            links.Add(n);
        clearance.Add(clearanceValue);
    }
    // The common lists followed by the cycle's own.
    std::vector<MList*> With(std::initializer_list<MList*> own)
    {
        std::vector<MList*> arguments{&count, &points, &links, &clearance};
        arguments.insert(arguments.end(), own.begin(), own.end());
        return arguments;
    }

    IntList count;
    PointList points;
    IntList links;
    RealList clearance;
};

bool CMacroPostProcessor::WalkDrillingToolpath(LiveWorkUnit& unit, CEntityKey toolpathPlan)
{
    CEntityDatabase& database = Database();
    EvaPlan plan(database, toolpathPlan);
    const CEntityKey collectionKey = plan.GetPlan().FindOutputKey(kParamToolpath);
    // A linking plan posted as it stands is its own source and states no
    // rapid rate.
    RealList rapid;
    double rapidRate = 0;
    plan.TryGetRealParameter(kParamFeedrateRapid, rapidRate);
    rapid.Add(rapidRate);
    CEntityKey source = toolpathPlan;
    if (plan.IsParameterDeclared(kParamToolpathIn))
        plan.TryGetEntityKeyParameter(kParamToolpathIn, source);
    EvaPlan drilling(database, DrillingSourcePlan(database, source));
    const Quaternion rotation = QuaternionFromEulerAngles(ToolRotationAngles(plan));
    const CEntityHolderR<CMachiningPassesCollection> collection(&database, collectionKey);
    const std::vector<CEntityKey> frags(collection->GetMembers().Elements().begin(),
                                        collection->GetMembers().Elements().end());
    // No hole is lost here, but the program would lack the cycle the user
    // asked for: the run fails, saying why rather than blaming a handler.
    if (frags.empty()) {
        CLogFilePtr(kLogError, &database).AppendString(MessageText(kMsgDrillingToolpathNoHoles));
        return false;
    }

    EntityList toolpath;
    toolpath.Add(toolpathPlan);
    PointList start;
    start.Add(QuaternionRotate(rotation, FragTravelEnds(database, frags.front()).first));
    bool answer = CallHandler(kToolpathBegin, nullptr, {&toolpath, &start});
    auto rapidGoto = [&](const Cxyz<double>& point) {
        SetSingle(m_point, QuaternionRotate(rotation, point));
        SetSingle(m_moveCode, 0);
        return CallHandler(kGoto, nullptr, {&m_point, &rapid, &m_moveCode});
    };

    SDrillingCycle cycle;
    // The toolpath's start and every point of the frags before the first
    // hole, each with how the frag that reaches it moves; a frag that starts
    // away from where the one before it ended adds its start.
    std::vector<SReachedPoint> approach = {
        {FragTravelEnds(database, frags.front()).first, kEmulatedRapid}};
    std::size_t approachFrags = 0;
    {
        LiveWorkUnit child(unit, 1.0f);
        std::size_t i = 0;
        Cxyz<double> at = approach.front().first;
        for (; i < frags.size(); ++i) {
            const EvaluatorHolder<EvaToolpathFrag> frag(database, frags[i], IdentityOrientation(),
                                                        0);
            if (IsDrillingFrag(*frag.Get()))
                break;
            const std::int32_t kind = EmulatedFeedKind(*frag.Get());
            const Cxyz<double> from = FragTravelEnds(database, frags[i]).first;
            if (!SamePoint(from, at))
                approach.emplace_back(from, kind);
            CFragIterator moves(*frag.Get(), false);
            do {
                if (moves.loaded)
                    approach.emplace_back(moves.end, kind);
            } while (moves.Next());
            at = approach.back().first;
            ++approachFrags;
            child.SetProgress(i, frags.size());
        }
        for (; answer && i < frags.size(); ++i) {
            const EvaluatorHolder<EvaToolpathFrag> frag(database, frags[i], IdentityOrientation(),
                                                        0);
            CFragIterator walk(*frag.Get(), false);
            const std::pair<Cxyz<double>, Cxyz<double>> ends = FragTravelEnds(database, frags[i]);
            if (IsDrillingFrag(*frag.Get())) {
                Cxyz<double> bottom = ends.second;
                do {
                    if (walk.loaded) {
                        bottom = walk.end;
                        break;
                    }
                } while (walk.Next());
                cycle.points.push_back(ends.first);
                cycle.points.push_back(bottom);
                cycle.holeEnds.push_back(ends.second);
                cycle.linkCounts.push_back(0);
                cycle.linkMoves.emplace_back();
                at = ends.second;
            } else {
                const std::int32_t kind = EmulatedFeedKind(*frag.Get());
                std::vector<SReachedPoint>& moves = cycle.linkMoves.back();
                if (!SamePoint(ends.first, at))
                    moves.emplace_back(ends.first, kind);
                const std::size_t before = cycle.points.size();
                do {
                    if (walk.loaded) {
                        cycle.points.push_back(walk.end);
                        moves.emplace_back(walk.end, kind);
                    }
                } while (walk.Next());
                if (cycle.points.size() == before)
                    cycle.points.push_back(ends.first);
                cycle.linkCounts.back() += static_cast<std::int32_t>(cycle.points.size() - before);
                if (!moves.empty())
                    at = moves.back().first;
            }
            child.SetProgress(i, frags.size());
        }
    }
    if (!answer)
        return false;
    // Cuts of another strategy linked as drilling cycles would go out as
    // the positioning moves before a first hole that never comes: at rapid,
    // and only a few points of each.
    if (cycle.points.empty()) {
        CLogFilePtr(kLogError, &database).AppendString(MessageText(kMsgDrillingToolpathNoCycles));
        return false;
    }

    // Onto the first hole the tool goes as the engine's frags go, at rapid
    // only along rapid frags. Without an approach that ends on the hole's
    // top, the toolpath starts in the part as far as the walk knows: the
    // tool feeds onto the top, as a post enters any toolpath that starts in
    // its cut, rather than rapid onto the hole's rim. A top on or above the
    // linking's clearance plane, which stands over the whole model, is
    // clear: the engine starts its toolpath there without an approach, and
    // the tool goes there at rapid.
    const Cxyz<double> top = cycle.points.front();
    const bool reachesTop = approachFrags > 0 && SamePoint(approach.back().first, top);
    double clearancePlane = 0;
    const bool topClear =
        approachFrags == 0 &&
        EvaPlan(database, source).TryGetRealParameter(kParamLinkZClearance, clearancePlane) &&
        top.z >= clearancePlane - kSamePoint;
    if (!reachesTop)
        approach.emplace_back(top, topClear ? kEmulatedRapid : kEmulatedFeed);
    std::size_t handedOn = approach.size();
    if (reachesTop)
        handedOn = ApproachHandedOn(approach, top, EmulatesBoreMilling(drilling));
    else if (topClear)
        handedOn = 1;
    const bool feeds =
        std::any_of(approach.begin() + 1, approach.begin() + handedOn,
                    [](const SReachedPoint& p) { return p.second != kEmulatedRapid; });
    if (feeds && !Handler(kSetFeedrate)) {
        LogMissingHandler(kSetFeedrate);
        CLogFilePtr(kLogError, &database).AppendString(MessageText(kMsgDrillingFeedNotInPost));
        return false;
    }
    const auto setFeedKind = [&](std::int32_t kind) {
        IntList kinds;
        kinds.Add(kind);
        return CallHandler(kSetFeedrate, nullptr, {&kinds});
    };
    bool feeding = false;
    for (std::size_t k = 1; answer && k < handedOn; ++k) {
        const auto& [point, kind] = approach[k];
        if (kind == kEmulatedRapid) {
            if (feeding)
                answer = setFeedKind(kEmulatedRapid);
            feeding = false;
            if (answer)
                answer = rapidGoto(point);
        } else {
            answer = EmulatedGoto(point, kEmulatedFeed, rotation);
            feeding = true;
        }
    }
    if (answer && feeding)
        answer = setFeedKind(kEmulatedRapid);
    // The emulation moves along the rest itself.
    cycle.approach.assign(approach.begin() + static_cast<std::ptrdiff_t>(handedOn), approach.end());
    if (answer && !cycle.points.empty())
        answer = OutputDrillingCycle(drilling, cycle, rotation);
    if (!answer)
        return false;
    const Cxyz<double> last = FragTravelEnds(database, frags.back()).second;
    if (!rapidGoto(last))
        return false;
    PointList end;
    end.Add(QuaternionRotate(rotation, last));
    return CallHandler(kToolpathEnd, nullptr, {&toolpath, &end});
}

bool CMacroPostProcessor::OutputDrillingCycle(EvaPlan& drilling, const SDrillingCycle& cycle,
                                              const Quaternion& rotation)
{
    const std::int32_t type = drilling.GetIntParameter(kParamDrillingCycleType);
    if (type == 8)
        return OutputBoreMillingCycle(drilling, cycle, rotation);
    const double dwell = drilling.GetRealParameter(kParamDrillingDwell);
    EHandler handler = kHandlerCount;
    switch (type) {
    case 0:
        handler = dwell > 0 ? kCycleSpotDrillingWithDwell : kCycleSpotDrilling;
        break;
    case 1:
        handler = kCycleDeepDrilling;
        break;
    case 2:
        handler = kCycleFastDeepDrilling;
        break;
    case 3:
        handler = dwell > 0 ? kCycleReamingWithDwell : kCycleReaming;
        break;
    case 4:
    case 5:
        handler = kCycleTapping;
        break;
    case 6:
        handler = kCycleBoring;
        break;
    case 7:
        handler = kCycleFineBoring;
        break;
    default:
        return false;
    }
    // A program without the cycle would lose every hole of the toolpath
    // without a word.
    if (!Handler(handler)) {
        LogMissingHandler(handler);
        CLogFilePtr(kLogError, Context()->Database())
            .AppendString(MessageText(kMsgDrillingCycleNotInPost, HandlerName(handler), type));
        return false;
    }
    SCycleLists lists(cycle, rotation, drilling.GetRealParameter(kParamDrillingSetUpClearance));
    RealList dwellList, second;
    dwellList.Add(dwell);
    IntList mode;
    switch (handler) {
    case kCycleSpotDrillingWithDwell:
    case kCycleReamingWithDwell:
        return CallBoolHandler(handler, lists.With({&dwellList}));
    case kCycleDeepDrilling:
    case kCycleFastDeepDrilling:
        second.Add(drilling.GetRealParameter(kParamDrillingPeckDepth));
        return CallBoolHandler(handler, lists.With({&second, &dwellList}));
    case kCycleTapping:
        second.Add(drilling.GetRealParameter(kParamTappingPitch));
        mode.Add(type == 4 ? 1 : 2);
        return CallBoolHandler(handler, lists.With({&second, &dwellList, &mode}));
    case kCycleFineBoring:
        second.Add(drilling.GetRealParameter(kParamBoringOffset));
        return CallBoolHandler(handler, lists.With({&second}));
    default:
        return CallBoolHandler(handler, lists.With({}));
    }
}

bool CMacroPostProcessor::EmulatesBoreMilling(EvaPlan& drilling)
{
    if (drilling.GetIntParameter(kParamDrillingCycleType) != 8)
        return false;
    const BoolList* emulate = AsBoolList(Context()->FindGlobal("bEmulateBoreMilling"));
    const bool chosen = emulate && emulate->Size() == 1 && emulate->Elements().front();
    return !Handler(kCycleBoreMilling) || chosen;
}

bool CMacroPostProcessor::OutputBoreMillingCycle(EvaPlan& drilling, const SDrillingCycle& cycle,
                                                 const Quaternion& rotation)
{
    const double peck = drilling.GetRealParameter(kParamDrillingPeckDepth);
    const double diameter = drilling.GetRealParameter(kParamHighestDiameter);
    if (!EmulatesBoreMilling(drilling)) {
        SCycleLists lists(cycle, rotation, drilling.GetRealParameter(kParamDrillingSetUpClearance));
        RealList peckList, diameterList;
        peckList.Add(peck);
        diameterList.Add(diameter);
        return CallBoolHandler(kCycleBoreMilling, lists.With({&peckList, &diameterList}));
    }
    double r = 0;
    if (!EmulationRadius(drilling, diameter, r))
        return false;
    // A hole's top is where the drilling toolpath starts it, already the
    // set-up clearance above where it is milled from: the turns start
    // there. The emulation goes where the engine's toolpath goes, at rapid
    // only where it does: onto the first hole along the approach, out of
    // each hole as the hole's own frag leaves it, and along each link as
    // its frags go, feeding the last of a drop where a rapid would not stand
    // clear. The move out to the first turn's start puts the tool's side on
    // the hole's wall, drawn up through the top: it is fed, as the turns
    // are, whatever stands round the top.
    const Cxyz<double> aside{r, 0, 0};
    const std::size_t n = cycle.points.size();
    std::size_t j = 0;
    for (std::size_t hole = 0; j + 1 < n; ++hole) {
        const Cxyz<double> top = cycle.points[j];
        const Cxyz<double> bottom = cycle.points[j + 1];
        j += 2;
        const double depth = Length(bottom - top);
        if (hole == 0) {
            for (const auto& [point, kind] : cycle.approach)
                if (!EmulatedGoto(point, kind, rotation))
                    return false;
        }
        if (!EmulatedGoto(top + aside, kEmulatedFeed, rotation))
            return false;
        // Without a peck depth the hole is milled in one turn.
        const double turnDepth = peck > 0 ? peck : depth;
        double reached = 0;
        double z = top.z;
        for (bool last = false; !last;) {
            reached += turnDepth;
            double step = turnDepth;
            if (reached >= depth) {
                reached = depth;
                step = z - bottom.z;
                last = true;
            }
            if (!EmulatedHelixTurn({top.x, top.y, z}, r, step, rotation))
                return false;
            z = top.z - reached;
        }
        if (!EmulatedHelixTurn(bottom, r, 0, rotation) ||
            !EmulatedGoto(bottom, kEmulatedFeed, rotation))
            return false;
        // The tool stands on the floor of a blind hole: it feeds out as far
        // as the hole's frag goes, to where the link takes it on.
        const Cxyz<double> out = hole < cycle.holeEnds.size() ? cycle.holeEnds[hole] : bottom;
        if (Length(out - bottom) > 0 && !EmulatedGoto(out, kEmulatedFeed, rotation))
            return false;
        const std::size_t links =
            hole < cycle.linkCounts.size()
                ? std::min<std::size_t>(static_cast<std::size_t>(cycle.linkCounts[hole]), n - j)
                : 0;
        if (hole < cycle.linkMoves.size())
            for (const auto& [point, kind] : cycle.linkMoves[hole])
                if (!EmulatedGoto(point, kind, rotation))
                    return false;
        j += links;
    }
    return true;
}

bool CMacroPostProcessor::EmulatedGoto(const Cxyz<double>& point, std::int32_t feedKind,
                                       const Quaternion& rotation)
{
    IntList kind;
    kind.Add(feedKind);
    return CallHandler(kSetFeedrate, nullptr, {&kind}) &&
           CallGoto(QuaternionRotate(rotation, point), 1.0, 0);
}

bool CMacroPostProcessor::EmulatedHelixTurn(const Cxyz<double>& centre, double radius, double step,
                                            const Quaternion& rotation)
{
    const Cxyz<double> axis = QuaternionRotate(rotation, Cxyz<double>{0, 0, 1});
    Cxyz<double> from{centre.x + radius, centre.y, centre.z};
    for (int q = 1; q <= 4; ++q) {
        const double angle = q * HalfPi;
        const Cxyz<double> to{centre.x + radius * std::cos(angle),
                              centre.y + radius * std::sin(angle), from.z - step / 4};
        const Cxyz<double> middle{centre.x, centre.y, from.z};
        if (!OutputArc(QuaternionRotate(rotation, from), QuaternionRotate(rotation, middle),
                       QuaternionRotate(rotation, to), radius, axis, step == 0, 1.0))
            return false;
        from = to;
    }
    return true;
}
