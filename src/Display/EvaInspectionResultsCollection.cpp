/*
 * Draws a collection of inspection results as coloured shapes with labels. The constructor looks
 * up the plan that made the collection, and each drawing opens that plan for its settings and
 * circle tasks. Drawing then runs in two steps: circle tasks with enough results come first, one
 * sphere for each, and the results left over follow one by one. The set of indexes filled in the
 * first step keeps the second from showing a result twice.
 */
#include "Display/EvaInspectionResultsCollection.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityAttributes.h"
#include "Display/EvaInspectionResult.h"
#include "Display/InspectionResultsPlanView.h"
#include "Display/TessDisplay.h"
#include "Tessellation/InspectionCollections.h"
#include "Tessellation/InspectionEntities.h"
#include "Tessellation/TessellationMessages.h"

namespace {
constexpr float kGroupAlpha = 0.75f;
constexpr float kPointAlpha = 0.25f;
// The grey an out-of-tolerance colour fades to as its deviation shrinks.
constexpr double kFadeGrey = 0.95;
// Magnified deviations below this have no direction to show a cone along.
constexpr double kSmallestCone = 1e-6;
// Disks stand this far in front of the nominal point, towards the probe.
constexpr double kDiskLift = 0.1;
// The seeds of the largest positive and smallest negative deviation.
constexpr double kNoDeviation = 450359962737049.6;

using SColour = std::array<float, 3>;

Cxyz<double> ToDouble(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}

// v over its length; a zero length counts as 1.
Cxyz<double> UnitOrSelf(const Cxyz<double>& v)
{
    const double length = Length(v);
    return v / (length == 0 ? 1.0 : length);
}

// Blends each channel from the grey at t = 0 to the full colour at t = 1. With t = 0.25 a channel
// of 1 becomes 0.25 + 0.75 * 0.95 = 0.9625, and a channel of 0 becomes 0.7125.
SColour Fade(const SColour& full, double t)
{
    SColour c{};
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = static_cast<float>(t * full[i] + (1 - t) * kFadeGrey);
    return c;
}

SColour Grey()
{
    const auto g = static_cast<float>(kFadeGrey);
    return {g, g, g};
}

bool IsFinite(const Cxyz<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
}  // namespace

EvaInspectionResultsCollection::EvaInspectionResultsCollection(CEntityDatabase& database,
                                                               const CEntityKey& key,
                                                               std::int32_t primaryMode,
                                                               std::int32_t secondaryMode,
                                                               std::int32_t depth)
    : EvaTessBaseCollection(database, key, primaryMode, secondaryMode, depth),
      m_collection(HeldEntityAs<CInspectionResultsCollection>())
{
    // The lookup is a function pointer that may be unset. The plan key is then not set here, and
    // DrawMembers raises if it finds none once there are results to draw.
    if (const auto find = InspectionResultsPlans().findProducer)
        SetPlanKey(find(database, key));
}

EvaInspectionResultsCollection::~EvaInspectionResultsCollection() = default;

std::int32_t EvaInspectionResultsCollection::DrawMembers(CTessDisplay& context, float scale,
                                                         bool renderMode, std::int32_t,
                                                         std::int32_t)
{
    if (!m_collection)
        return 0;
    UpdateMembers(false);
    const std::vector<CEntityKey>& members = m_collection->GetMembers().Elements();
    if (IsEmpty() || members.empty())
        return 0;
    CEntityDatabase& database = GetDatabase();
    const SInspectionResultsPlans& plans = InspectionResultsPlans();
    // Checked only after the empty cases have returned, so a collection without results needs no
    // plan.
    if (GetPlanKey() == kNoEntity || !plans.open)
        ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
    const std::unique_ptr<IInspectionResultsPlanView> plan = plans.open(database, GetPlanKey());
    const SInspectionDisplaySettings settings = plan->ReadDisplaySettings();
    const CircleTasks tasks = plan->GetCircleTasks();
    const bool labels = scale == 1.0f;
    using E = SInspectionDisplaySettings;
    const auto& colours = settings.colours;

    if (renderMode) {
        // The first member's colour keys serve the whole map. Taking front() relies on the empty
        // list having returned above.
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&database, members.front(), true);
        context.SetElementKeys(attributes->colours);
    } else {
        context.SetElementKeys(EntityList(false));
    }

    std::set<std::size_t> grouped;
    // Steps from one task text to the next, since upper_bound jumps over all entries with the same
    // text. With the texts A, A, A, B, B the body runs twice: A becomes one sphere, and the two
    // results of B are left to the second loop.
    for (auto it = tasks.begin(); it != tasks.end(); it = tasks.upper_bound(it->first)) {
        const auto [first, last] = tasks.equal_range(it->first);
        // Three points are the fewest that determine a circle, so smaller groups are shown as
        // single results.
        if (std::distance(first, last) < 3)
            continue;
        // The mapped value is an index into members, the same index the second loop tests; the
        // order of members must therefore match the one the tasks were made from.
        for (auto member = first; member != last; ++member)
            grouped.insert(member->second);
        SCircleTaskMeasure measure;
        plan->EvaluateCircleTask(it->first, measure);
        // A group takes this one colour whatever its deviations are.
        const SColour& c = colours[E::kOverSizeIn];
        context.DrawSphere(measure.nominalCentre, settings.sphereSize, c[0], c[1], c[2],
                           kGroupAlpha);
        if (labels) {
            const CString text =
                it->first + "= " +
                MessageText(kMsgCircleTaskLabel, InspectionLength(measure.centreDeviation).c_str(),
                            InspectionLength(measure.radiusDeviation).c_str());
            context.DrawLabel(measure.nominalCentre, text, settings.labelTextSize,
                              settings.labelBorderSpace, settings.labelBorderSize, c[0], c[1],
                              c[2]);
        }
    }

    const bool disks = settings.displayType == 1;
    double maxPositive = -kNoDeviation;
    double minNegative = kNoDeviation;
    // Finds the largest deviation on each side, which the fading below divides by. All members
    // count, including grouped ones and those in tolerance, so a result that is not drawn by
    // itself can still set the scale.
    if (disks)
        for (const CEntityKey key : members) {
            CEntityHolderR<CInspectionResult> result(&database, key);
            if (result->positive)
                maxPositive = std::max(maxPositive, result->deviation);
            else
                minNegative = std::min(minNegative, result->deviation);
        }

    for (std::size_t i = 0; i < members.size(); ++i) {
        if (grouped.contains(i))
            continue;
        CEntityHolderR<CInspectionResult> result(&database, members[i]);
        const double deviation = result->deviation;
        SColour colour{};
        // Results in tolerance keep their full colour; only disks out of tolerance fade. Both
        // numbers of an under-size ratio are negative, so -0.1 against a minimum of -0.4 gives t =
        // 0.25, just as 0.1 against 0.4 does. The sign tests before the divisions keep a zero or a
        // left-over seed from being the divisor.
        if (result->inTolerance)
            colour = colours[result->positive ? E::kOverSizeIn : E::kUnderSizeIn];
        else if (!disks)
            colour = colours[result->positive ? E::kOverSizeOut : E::kUnderSizeOut];
        else if (result->positive)
            colour =
                maxPositive > 0 ? Fade(colours[E::kOverSizeOut], deviation / maxPositive) : Grey();
        else
            colour =
                minNegative < 0 ? Fade(colours[E::kUnderSizeOut], deviation / minNegative) : Grey();
        const CString label =
            InspectionDeviationLabel(InspectionAttributesText(database, members[i]), deviation);
        const Cxyz<double> q = ToDouble(result->nominalPoint);
        // Holds label and colour by reference, so it must be called within the same round of the
        // loop. An anchor that is not finite is replaced by the nominal point.
        const auto drawLabel = [&](const Cxyz<double>& anchor) {
            if (labels)
                context.DrawLabel(IsFinite(anchor) ? anchor : q, label, settings.labelTextSize,
                                  settings.labelBorderSpace, settings.labelBorderSize, colour[0],
                                  colour[1], colour[2]);
        };
        if (disks) {
            // If the direction point coincides with the nominal point, u is the zero vector and
            // the disk is not lifted.
            const Cxyz<double> u = UnitOrSelf(ToDouble(result->directionPoint) - q);
            context.DrawDisk(q + u * kDiskLift, u, settings.diskSize, colour[0], colour[1],
                             colour[2]);
            drawLabel(q);
        } else {
            const Cxyz<double> display = ToDouble(result->displayPoint);
            // The length is measured from the shifted nominal point, but the direction w from the
            // nominal point itself, so the two can differ when the shift is not zero.
            const double a = Length(display - ToDouble(result->shiftedNominalPoint));
            const Cxyz<double> w = UnitOrSelf(display - q);
            const double opening =
                result->positive ? settings.conePlusSize : settings.coneMinusSize;
            // Without a magnification, or with values that are not numbers,
            // there is no cone to size: the result shows as a point.
            const double endRadius = a * opening / settings.zoomFactor;
            // The radius is worked out before the zero test, as a floating-point division that
            // yields no number to use, and is dropped here. The finite tests are needed as well
            // because a NaN is not below kSmallestCone. A result that carries a name also shows as
            // a sphere, whatever its length.
            if (a < kSmallestCone || !result->name.empty() || settings.zoomFactor == 0 ||
                !std::isfinite(a) || !std::isfinite(endRadius) || !IsFinite(w)) {
                context.DrawSphere(q, settings.sphereSize, colour[0], colour[1], colour[2],
                                   kPointAlpha);
            } else {
                // The axis is turned round for an under-size result. With q at the origin, the
                // shifted point there too and the display point at z = -2, a is 2, w points down
                // and the cone is given the upward axis.
                context.DrawCone(q, result->positive ? w : -w, endRadius, a, colour[0], colour[1],
                                 colour[2]);
            }
            // Follows the same axis as the cone, so in that example the label stands at z = +2.
            // For a result shown as a sphere the label is still moved by a.
            const Cxyz<double> v = result->positive ? display - q : q - display;
            drawLabel(q + UnitOrSelf(v) * a);
        }
        context.EndPrimitive();
    }
    return 0;
}
