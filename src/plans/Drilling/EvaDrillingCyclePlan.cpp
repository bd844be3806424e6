#include "plans/Drilling/EvaDrillingCyclePlan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/RotationAngles.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "Machining/Tools/ToolParameters.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Drilling/DrillingCycleMessages.h"
#include "plans/Drilling/DrillingCyclePlan.h"
#include "plans/Drilling/DrillingGougeChoice.h"
#include "plans/Framework/PlanToolDefinitions.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
// Where the drop starts when the whole axis is searched; a tip still here
// touched nothing.
constexpr double kFarBelow = -2e10;
// A depth that stands for "until the tool touches".
constexpr double kUnboundedDepth = 2e10;
// A contact no more than this above the end height is the bottom itself.
constexpr double kContactAllowance = 0.001;  // mm
// The allowance is compared on values that went through the facets' floats;
// this keeps a contact of exactly the allowance on the allowed side.
constexpr double kAllowanceSlack = 1e-9;  // mm
constexpr double kNoDepth = 1e-6;         // mm
// Unit axes nearer than 1e-3 are one drilling direction.
constexpr double kSameAxisSquared = 1e-6;
constexpr std::int32_t kSegmentsAboveTool = 2;  // profile rows 0 to 2 are the tool's

int LengthDecimals()
{
    return LengthUnitIndex.load() == 0 ? 3 : 4;
}

CString Length(double millimetres)
{
    return FormatLength(millimetres, LengthDecimals(), DecimalPoint);
}

// A point as the messages show one: "(x, y, z)".
CString PositionText(const Cxyz<double>& at)
{
    return "(" + Length(at.x) + ", " + Length(at.y) + ", " + Length(at.z) + ")";
}

// The entity's name as a message shows it: a hole's name is its position
// with two blanks after each comma, which a line of text reads as one.
CString EntityLabel(CEntityDatabase& database, CEntityKey key)
{
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&database, key, true);
    CString label = attributes->GetDisplayName();
    for (std::size_t at = label.find(",  "); at != CString::npos; at = label.find(",  ", at))
        label.erase(at + 1, 1);
    return label;
}

double SquaredDistance(const Cxyz<double>& a, const Cxyz<double>& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The sum of the first count part lengths of the shape.
double LengthOfParts(CEntityDatabase& database, CEntityKey shapeKey, std::int32_t count)
{
    CEntityHolderR<CCompositeHoleShape> shape(&database, shapeKey);
    double sum = 0;
    const std::size_t n =
        std::min(shape->lengths.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < n; ++i)
        sum += shape->lengths[i];
    return sum;
}

// The composite hole shape that the member plan drills; none without one.
CEntityKey MemberHoleShape(CEntityDatabase& database, CEntityKey memberPlan)
{
    const std::unique_ptr<EvaPlan> member = EvaPlan::EvaPlanInteractive(database, memberPlan);
    CEntityKey holesPlan = kNoEntity;
    member->TryGetEntityKeyParameter(kParamDrillingHoleShape, holesPlan);
    return FirstHoleShapeOfPlan(database, holesPlan);
}

bool IsPeckCycle(std::int32_t type)
{
    return type == 1 || type == 2 || type == 8;
}

// A holder list of (diameter, height) pairs that starts at the axis.
bool HolderStartsAtAxis(const RealList& holder)
{
    const std::vector<double>& values = holder.Elements();
    return values.size() >= 2 && values.size() % 2 == 0 && values[0] == 0 && values[1] == 0;
}

// The length of the drill's point below its cutting part; 0 for a flat tip.
double TipLength(const CCutterDefinition& cutter)
{
    if (std::fabs(cutter.ToolTaperAngle) < 0.001)
        return 0;
    return std::fabs(cutter.GetTopDiameter() / 2 /
                     std::tan(cutter.ToolTaperAngle * std::numbers::pi / 180));
}
}  // namespace

struct EvaDrillingCyclePlan::SMemberSettings
{
    Quaternion rotation{0, 0, 0, 1};
    Cxyz<double> axis{0, 0, 1};
    double startOffset = 0;
    double depth = 0;
};

EvaDrillingCyclePlan::EvaDrillingCyclePlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaMachiningBasePlan(database, planKey)
{
    m_fromPlane = GetBoolParameter(kParamDrillingFromPlane);
    m_measureFromPlane = GetBoolParameter(kParamDrillingMeasureDepthFromPlane);
    m_toDepth = GetBoolParameter(kParamDrillingToDepth);
    m_startOffset = GetRealParameter(kParamDrillingStart);
    m_firstPart = GetIntParameter(kParamDrillingCycleStart);
    m_lastPart = GetIntParameter(kParamDrillingCycleEnd);
}

void EvaDrillingCyclePlan::BuildCollisionCutter(std::int32_t protection, bool& checkOff,
                                                CCutter& shape)
{
    checkOff = protection == 0;
    const CCutter& machining = GetCutter();
    CutterOutline outline;
    if (protection == 1) {
        RealList holder;
        GetRealListParameter(ToolParam::ToolHolderDefinition, holder);
        if (holder.IsEmpty()) {
            checkOff = true;
            return;
        }
        machining.GetHolderOutline(outline);
        const double radius = outline.empty() ? 0 : outline.front().x1;
        shape.InitWithOutline(radius, 0, outline, machining.cuttingSegmentCount);
    } else if (protection == 2) {
        machining.GetShrunkOutline(outline, GetRealParameter(kParamDrillingGougeProtectionOffset));
        const double radius = outline.empty() ? 0 : outline.front().x0;
        shape.InitWithOutline(radius, 0, outline, machining.cuttingSegmentCount);
    }
}

EvaDrillingCyclePlan::SMemberSettings EvaDrillingCyclePlan::ReadMember(CEntityKey memberPlan)
{
    SMemberSettings settings;
    {
        const std::unique_ptr<EvaPlan> member = EvaPlan::EvaPlanInteractive(Database(), memberPlan);
        settings.rotation =
            QuaternionFromEulerAngles({member->GetAngleParameter(kParamDrillingToolARotation),
                                       member->GetAngleParameter(kParamDrillingToolBRotation),
                                       member->GetAngleParameter(kParamDrillingToolCRotation)});
    }
    settings.axis = QuaternionRotate(settings.rotation, {0, 0, 1});
    settings.startOffset =
        m_firstPart >= 1 ? GetCycleStartOffset(memberPlan, m_firstPart) : m_startOffset;
    settings.depth = GetCycleDepth(memberPlan);
    return settings;
}

double EvaDrillingCyclePlan::GetCycleStartOffset(CEntityKey memberPlan, std::int32_t partsAbove)
{
    const CEntityKey shape = MemberHoleShape(Database(), memberPlan);
    if (shape == kNoEntity)
        return m_startOffset;
    return m_startOffset + LengthOfParts(Database(), shape, partsAbove);
}

double EvaDrillingCyclePlan::GetCycleDepth(CEntityKey memberPlan)
{
    const double depth = GetRealParameter(kParamCycleDrillingDepth);
    if (m_lastPart < 1 || m_fromPlane || m_toDepth)
        return depth;
    const CEntityKey shape = MemberHoleShape(Database(), memberPlan);
    if (shape == kNoEntity)
        return depth;
    return LengthOfParts(Database(), shape, m_lastPart) -
           (m_startOffset + LengthOfParts(Database(), shape, m_firstPart));
}

bool EvaDrillingCyclePlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;

    m_protection = GetIntParameter(kParamDrillingGougeProtection);
    m_cycleType = GetIntParameter(kParamDrillingCycleType);
    m_peckDepth = GetRealParameter(kParamDrillingPeckDepth);
    m_holderThickness = GetRealParameter(ToolParam::ToolHolderThickness);
    m_overshoot = GetBoolParameter(MachParam::DrillingDepthOvershoot)
                      ? GetRealParameter(MachParam::DrillingDepthOvershootDistance)
                      : 0;
    BuildCollisionCutter(m_protection, m_checkOff, m_collisionShape);
    // The tool does not change from hole to hole: its lengths are read once.
    {
        const CCutterDefinition cutter = ReadCutterDefinition(*this);
        RealList holder;
        GetRealListParameter(ToolParam::ToolHolderDefinition, holder);
        m_bodyLength = cutter.GetBodyLength();
        m_holderBase = m_bodyLength - (HolderStartsAtAxis(holder) ? m_holderThickness : 0);
        m_pointBelowFlutes = TipLength(cutter) - cutter.ToolFluteLength;
        TryGetRealParameter(ToolParam::FluteDiameter, m_drillDiameter);
        // The body stands on the drill's point.
        m_drillLength = m_bodyLength + TipLength(cutter);
    }
    if (m_checkOff && m_toDepth) {
        CLogFilePtr(kLogError, GetDatabase()).AppendString(MessageText(kMsgHolderRequiredToDepth));
        return false;
    }

    EntityList members(false);
    {
        CEntityKey plans = kNoEntity;
        TryGetEntityKeyParameter(kParamCycleDrillingPlansIn, plans);
        CEntityHolderR<CPlanOfPlans> planOfPlans(&Database(), plans);
        planOfPlans->AddOwnKey(members);
    }

    DrillingCyclePoints starts;
    DrillingCyclePoints ends;
    EntityList omitted(false);
    const std::vector<CEntityKey>& memberKeys = members.Elements();
    if (!memberKeys.empty()) {
        if (!m_checkOff)
            PrepareCollisionCells(unit);
        const SMemberSettings first = ReadMember(memberKeys.front());
        double planeHeight = 0;
        if (m_fromPlane) {
            const SAxisAngle axisAngle = QuaternionToAxisAngle(first.rotation);
            const Cxyz<double>& a = axisAngle.axis;
            planeHeight = GetRealParameter(kParamDrillingPlaneX) * a.x +
                          GetRealParameter(kParamDrillingPlaneY) * a.y +
                          GetRealParameter(kParamDrillingPlaneZ) * a.z +
                          GetRealParameter(kParamDrillingPlaneDistance);
        }
        const float memberShare = 0.8f / static_cast<float>(memberKeys.size());
        float progress = 0;
        for (std::size_t m = 0; m < memberKeys.size(); ++m) {
            const CEntityKey memberPlan = memberKeys[m];
            const SMemberSettings member = m == 0 ? first : ReadMember(memberPlan);
            // The surfaces and the holes are turned into one tool frame.
            if (SquaredDistance(member.axis, first.axis) >= kSameAxisSquared) {
                CLogFilePtr(kLogError, GetDatabase())
                    .AppendString(MessageText(kMsgCycleMemberAxisDiffers,
                                              EntityLabel(Database(), memberPlan).c_str()));
                return false;
            }
            const std::vector<CEntityKey> holes = [&] {
                CEntityKey dataKey = kNoEntity;
                {
                    CEntityHolderR<CPlanBase> plan(&Database(), memberPlan);
                    dataKey = plan->FindOutputKey(kParamDrillingData);
                }
                CEntityHolderR<CDrillingDataCollection> data(&Database(), dataKey);
                return data->GetMembers().Elements();
            }();
            if (holes.empty()) {
                progress += memberShare;
                unit.SetProgress(progress);
                continue;
            }
            const float holeShare = memberShare / static_cast<float>(holes.size());
            const double givenDiameter = GivenHoleDiameter(memberPlan);
            bool depthGiven = true;
            double depth = member.depth;
            if (m_toDepth) {
                const std::unique_ptr<EvaPlan> evaluator =
                    EvaPlan::EvaPlanInteractive(Database(), memberPlan);
                if (std::fabs(evaluator->GetRealParameter(kParamDrillingDepth)) < kNoDepth) {
                    depth = kUnboundedDepth;
                    depthGiven = false;
                }
            }
            for (const CEntityKey hole : holes) {
                Cxyz<double> top;
                {
                    CEntityHolderR<CDrillingData> data(&Database(), hole);
                    top = QuaternionRotateBack(first.rotation, data->position);
                }
                double holeDepth = depth;
                double startHeight = 0;
                if (m_fromPlane) {
                    if (m_toDepth || !m_measureFromPlane)
                        holeDepth = planeHeight - top.z + holeDepth;
                    startHeight = planeHeight;
                } else {
                    if (m_toDepth)
                        holeDepth -= member.startOffset;
                    startHeight = top.z - member.startOffset;
                }
                holeDepth += m_overshoot;
                double endHeight = startHeight - holeDepth;
                EOutcome outcome = EOutcome::kKeep;
                if (startHeight - endHeight < 0) {
                    // The depth says what made the hole turn upwards: a depth
                    // given below 0, or a plane below the hole's top.
                    CLogFilePtr(kLogWarning, GetDatabase())
                        .AppendString(MessageText(
                            kMsgHoleNegativeDepth, Length(top.x).c_str(), Length(top.y).c_str(),
                            Length(startHeight).c_str(), Length(holeDepth).c_str()));
                    outcome = EOutcome::kOmit;
                } else if (!m_checkOff) {
                    outcome =
                        CheckHole(hole, top, startHeight, endHeight, depthGiven, givenDiameter);
                }
                if (outcome == EOutcome::kCancel)
                    return false;
                if (outcome == EOutcome::kOmit) {
                    omitted.Add(hole);
                } else {
                    WarnOfUncheckedHole(hole, top, endHeight, givenDiameter);
                    starts.push_back({top.x, top.y, startHeight});
                    ends.push_back({top.x, top.y, endHeight});
                }
                progress += holeShare;
                unit.SetProgress(progress);
            }
        }
    }

    bool result = true;
    if (starts.empty()) {
        CLogFilePtr(kLogWarning, GetDatabase())
            .AppendString(MessageText(kMsgCycleHasNoDrillingData));
    } else {
        result = WriteCycleToolpaths(starts, ends, unit);
    }
    CommitFragAdjacency();
    // Omissions are kept only by a run that finished: a cancelled run
    // leaves no trace of the holes it had already looked at.
    if (result)
        RecordOmitted(omitted);
    unit.SetProgress(1.0f);
    return result;
}

void EvaDrillingCyclePlan::PrepareCollisionCells(LiveWorkUnit& unit)
{
    // Without cells every drop of the collision shape visits every facet of
    // the surfaces. The shape is a solid of its own outline, which the offset
    // facet lists (filed for a cutter of radii) never answer: the cells keep
    // the raw facets whatever its side, a straight one included.
    EvaBoxSet& surfaces = Surfaces();
    if (surfaces.built)
        return;
    surfaces.SetCutter(surfaces.baseZ, m_collisionShape.radius, m_collisionShape.cornerRadius);
    // The drops keep the share of the progress that the holes have; the
    // build only checks for a cancel.
    LiveWorkUnit cells(unit, LiveWorkUnit::kKeepProgress);
    surfaces.PrepareForPlan(*this, surfaces.GetAreaBox(), GetModelMargin(m_collisionShape, 0), true,
                            cells);
}

EvaDrillingCyclePlan::EOutcome
EvaDrillingCyclePlan::CheckHole(CEntityKey hole, const Cxyz<double>& top, double startHeight,
                                double& endHeight, bool depthGiven, double givenDiameter)
{
    const double dropFrom = m_protection == 2 && !m_toDepth ? endHeight : kFarBelow;
    const CToolDropPos drop = Surfaces().DropCutterPos(top.x, top.y, dropFrom, m_collisionShape);
    const double contact = drop.TipZ;
    const std::int32_t segment = drop.Segment;

    bool collision = false;
    bool holderContact = true;
    double reachable = 0;
    if (m_protection == 2) {
        collision = segment >= 0 && contact - endHeight > kContactAllowance + kAllowanceSlack;
        holderContact = segment > kSegmentsAboveTool;
        reachable = startHeight - contact;
        if (m_cycleType >= 0 && m_cycleType <= 2)
            reachable += m_pointBelowFlutes;
    } else {
        collision = segment >= 0 &&
                    contact - (endHeight + m_holderBase) > kContactAllowance + kAllowanceSlack;
        reachable = m_bodyLength + startHeight - (m_holderThickness + contact);
    }
    if (contact == kFarBelow && !depthGiven) {
        LogHole(kLogWarning, kMsgHoleNothingTouched, top, startHeight);
        return EOutcome::kOmit;
    }
    reachable = std::min(reachable, std::fabs(endHeight - startHeight));
    if (!collision)
        return EOutcome::kKeep;

    if (m_toDepth) {
        if (IsPeckCycle(m_cycleType) && reachable < m_peckDepth) {
            LogHole(kLogWarning, kMsgToDepthBelowPeck, top, startHeight);
            return EOutcome::kOmit;
        }
        if (reachable > 0) {
            endHeight = startHeight - reachable;
            return EOutcome::kKeep;
        }
        LogHole(kLogWarning, kMsgToDepthCollision, top, startHeight);
        return EOutcome::kOmit;
    }

    const Cxyz<double>& at = drop.ContactPoint;
    const CString position = PositionText(at);
    const CString text = MessageText(holderContact ? kMsgHolderGouge : kMsgToolGouge,
                                     position.c_str(), EntityLabel(Database(), hole).c_str());
    switch (
        DrillingGougeChoice().Choose(GetDatabase(), MessageText(kMsgDetectedGougesCaption), text)) {
    case EDrillingGougeAnswer::kOmitHole:
        CLogFilePtr(kLogWarning, GetDatabase()).AppendString(text);
        if (holderContact)
            AdviseOnHolderContact(top, at, endHeight);
        else
            AdviseOnToolContact(hole, top, at, contact, givenDiameter);
        return EOutcome::kOmit;
    case EDrillingGougeAnswer::kKeepHole:
        return EOutcome::kKeep;
    default:
        return EOutcome::kCancel;
    }
}

double EvaDrillingCyclePlan::NarrowestSection(CEntityKey shapeKey)
{
    if (shapeKey == kNoEntity)
        return 0;
    CEntityHolderR<CCompositeHoleShape> shape(&Database(), shapeKey);
    const std::size_t count = shape->topDiameters.size();
    const std::size_t end =
        m_lastPart >= 1 ? std::min(count, static_cast<std::size_t>(m_lastPart)) : count;
    double narrowest = 0;
    for (std::size_t i = 0; i < end; ++i)
        if (shape->topDiameters[i] > 0 && (narrowest == 0 || shape->topDiameters[i] < narrowest))
            narrowest = shape->topDiameters[i];
    return narrowest;
}

double EvaDrillingCyclePlan::GivenHoleDiameter(CEntityKey memberPlan)
{
    if (const double narrowest = NarrowestSection(MemberHoleShape(Database(), memberPlan));
        narrowest > 0)
        return narrowest;
    // The cycle's own value; its default asks the first member's hole
    // shape, which a member without one cannot answer.
    double given = 0;
    try {
        TryGetRealParameter(kParamHighestDiameter, given);
    } catch (const CExceptionSourceLocation&) {
        given = 0;
    }
    return std::max(0.0, given);
}

double EvaDrillingCyclePlan::HoleDiameter(CEntityKey hole, double givenDiameter)
{
    // The narrowest section the drill goes down through, else the diameter
    // its member gives the holes; a hole of no diameter, read from a
    // points file, has none.
    CEntityKey shapeKey = kNoEntity;
    {
        CEntityHolderR<CDrillingData> data(&Database(), hole);
        shapeKey = data->shapeKey;
    }
    const double narrowest = NarrowestSection(shapeKey);
    return narrowest > 0 ? narrowest : givenDiameter;
}

void EvaDrillingCyclePlan::AdviseOnHolderContact(const Cxyz<double>& top, const Cxyz<double>& at,
                                                 double endHeight)
{
    // The gouge message names a position and the hole's label, not what to
    // change: the drill is too short for the holder to clear the part down
    // to the hole's bottom.
    const CString text = MessageText(
        kMsgHolderMeetsPart, Length(top.x).c_str(), Length(top.y).c_str(), Length(top.z).c_str(),
        Length(m_holderBase).c_str(), PositionText(at).c_str(), Length(endHeight).c_str());
    CLogFilePtr(kLogWarning, GetDatabase()).AppendString(text);
}

void EvaDrillingCyclePlan::AdviseOnToolContact(CEntityKey hole, const Cxyz<double>& top,
                                               const Cxyz<double>& at, double tipHeight,
                                               double givenDiameter)
{
    // The gouge message names a position and the hole's label, not what to
    // change. A drill given as wide at its bottom as its flutes stands on
    // the rim of every hole it fits, which only the width of a pointed
    // drill's point, or no tool check, lets it into.
    const double width = HoleDiameter(hole, givenDiameter);
    const CString holeWidth = width > 0 ? Length(width) : CString("of no given width");
    CString text;
    if (at.z - tipHeight < kContactAllowance) {
        double bottom = 0;
        TryGetRealParameter(ToolParam::ToolCutterDiameter, bottom);
        text = MessageText(kMsgDrillBottomOnRim, Length(top.x).c_str(), Length(top.y).c_str(),
                           Length(top.z).c_str(), holeWidth.c_str(), Length(bottom).c_str());
    } else {
        text = MessageText(kMsgDrillSideMeetsPart, Length(top.x).c_str(), Length(top.y).c_str(),
                           Length(top.z).c_str(), holeWidth.c_str(),
                           Length(m_drillDiameter).c_str(), PositionText(at).c_str());
    }
    CLogFilePtr(kLogWarning, GetDatabase()).AppendString(text);
}

void EvaDrillingCyclePlan::WarnOfUncheckedHole(CEntityKey hole, const Cxyz<double>& top,
                                               double endHeight, double givenDiameter)
{
    const double narrowest = HoleDiameter(hole, givenDiameter);
    // The tool check of protection 2 finds a drill that meets the wall; it
    // is shrunk by this before it does. A tap is wider than the hole it
    // threads.
    const bool tapping = m_cycleType == 4 || m_cycleType == 5;
    double shrink = 0;
    TryGetRealParameter(kParamDrillingGougeProtectionOffset, shrink);
    if (m_protection != 2 && !tapping && narrowest > 0 && m_drillDiameter > narrowest + shrink)
        CLogFilePtr(kLogWarning, GetDatabase())
            .AppendString(MessageText(kMsgDrillWiderThanHole, Length(m_drillDiameter).c_str(),
                                      Length(top.x).c_str(), Length(top.y).c_str(),
                                      Length(top.z).c_str(), Length(narrowest).c_str()));
    // Without a holder nothing stands for what holds the drill above its
    // body.
    const double depth = top.z - endHeight;
    if (m_checkOff && depth > m_drillLength + kContactAllowance)
        CLogFilePtr(kLogWarning, GetDatabase())
            .AppendString(MessageText(kMsgHoleDeeperThanDrill, Length(top.x).c_str(),
                                      Length(top.y).c_str(), Length(top.z).c_str(),
                                      Length(depth).c_str(), Length(m_drillLength).c_str()));
}

void EvaDrillingCyclePlan::LogHole(std::int32_t level, int message, const Cxyz<double>& top,
                                   double startHeight)
{
    CLogFilePtr(level, GetDatabase())
        .AppendString(MessageText(message, Length(top.x).c_str(), Length(top.y).c_str(),
                                  Length(startHeight).c_str()));
}

void EvaDrillingCyclePlan::RecordOmitted(const EntityList& omitted)
{
    CTypedDtbObjectPtrW<CDrillingDataCollection> removed;
    removed.Attach(&Database(), GetPlan().FindOutputKey(kParamDrillingRemovedData));
    removed->completed = true;
    for (const CEntityKey key : omitted.Elements())
        removed->AddKey(key);
}

bool EvaDrillingCyclePlan::WriteCycleToolpaths(const DrillingCyclePoints& starts,
                                               const DrillingCyclePoints& ends, LiveWorkUnit& unit)
{
    const double clearance = GetRealParameter(kParamDrillingSetUpClearance);
    // A plunge and its retract run over one line: thinning them as chords
    // would fold the two moves into none.
    CPipeThinSettings moves = thinSettings;
    moves.mode = 0;
    CPipeThinSettings second;
    const std::size_t n = starts.size();
    const float step = 0.1f / static_cast<float>(n);
    float progress = 0.8f;
    // The frags go into the passes in one write once every hole is written.
    EntityList written(false);
    for (std::size_t i = 0; i < n; ++i) {
        const Cxyz<double> topPoint{starts[i].x, starts[i].y, starts[i].z + clearance};
        const Cxyz<double>& end = ends[i];
        thinToolpath.Init(moves, second);
        thinToolpath.StartPass(topPoint, true, CPipeThinToolpath::kGeneralPassKind, false);
        thinToolpath.AddPoint(end, true);
        thinToolpath.AddPoint(topPoint, true);
        thinToolpath.EndChain();
        CEntityKey key = kNoEntity;
        EntityList frags;
        {
            LiveWorkUnit write;
            thinToolpath.WriteToolpath(key, Database(), frags, nullptr, kTypeTessToolpathDrilling,
                                       write, static_cast<std::int32_t>(i));
        }
        if (key != kNoEntity) {
            AddOutputFrag(key);
            written.Unite(frags);
        }
        progress += step;
        unit.SetProgress(progress);
    }
    CEntityHolderW<CMachiningPassesCollection> passes;
    passes.Attach(&Database(), GetPlan().FindOutputKey(kParamCycleMachiningPasses));
    passes->AddKeys(written);
    return true;
}
