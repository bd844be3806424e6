#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "Core/HeapContainers.h"
#include "Machining/Fibre/ToolProjection.h"
#include "Machining/RestFinishing/FilletPieces.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Tools/CutterContact.h"

class EvaBoxSet;
class ILogContext;
struct SProjectionRoom;

// Bit 31 of a sample's contact code: the sample is kept in its pass but
// marks too little material there (or no usable push at all).
inline constexpr std::uint32_t kInvalidSampleBit = 0x80000000u;

// One projected sample of a pass over a fillet piece: the push of the
// cutter from start along direction until it touched the part, and where
// it came to rest.
struct CFilletProjection
{
    const CFilletBase* piece = nullptr;
    double s = 0, t = 0;
    FilletPoint target{};
    FilletPoint tip{};
    SCutterContact contact{};
    double travel = 0;
    bool nearPrevious = false;
    FilletPoint direction{};
    FilletPoint start{};
    bool sampled = true;
    // The push left the plan's ball at the tip touching the part at most,
    // within the plan's push slack (SFilletPlan::pushSlack).
    bool clear = false;

    bool Invalid() const { return (contact.code & kInvalidSampleBit) != 0; }
    void SetInvalid(bool invalid)
    {
        contact.code =
            invalid ? contact.code | kInvalidSampleBit : contact.code & ~kInvalidSampleBit;
    }
};

using ProjectedPass = TList<CFilletProjection>;

// The passes of one fillet sequence once projected, in pass order, and the
// order they are machined in.
struct CProjectedFilletSequence
{
    bool across = false;
    bool closed = false;
    TArray<ProjectedPass> passes;
    TArray<std::uint64_t> order;

    // Logs the current count and the reservation before reserving.
    void ReservePasses(std::uint32_t n, const ILogContext* log);
    // Moves the working pass's samples into a new last pass.
    void AddPass(ProjectedPass& working);
    void FillOrder();
};

// The step limits between neighbouring samples of a pass; -1 is off.
struct SFilletStepLimits
{
    double horizontal = -1;  // StepMinHorizontalChange
    double cusp = -1;        // StepMachTolerance
    double far = -1;         // MaxHorizontalStepChange
    double chord = -1;       // StepContactPointChordChange
    double axial = -1;       // StepMaxVerticalChange
};

// What the fillet code reads of the plan that runs it: the surfaces the
// cutter is pushed against, the plan's own cutter and the reference one,
// the step limits and the plan's settings for sequences and passes. Owned
// by the evaluator; a context without one builds and projects nothing.
struct SFilletPlan
{
    EvaBoxSet* surfaces = nullptr;
    const CCutter* cutter = nullptr;
    const CCutter* reference = nullptr;
    const ILogContext* log = nullptr;
    SFilletStepLimits steps;
    double machTolerance = 0;
    double smoothTolerance = 0.02;

    std::int32_t cornerConnections = 2;  // 0 none, 1 XY plane, 2 3D
    std::int32_t spiralConnections = 1;  // 0 none, 1 on surface, 2 off surface
    double cornerAngleLimit = 150;       // degrees
    bool clockwise = true;
    bool cleanFolds = true;
    double foldAngle = 75;        // degrees
    double foldCoarseAngle = 25;  // degrees
    double foldShortSegment = 0.1;
    std::int32_t foldCycles = 20;

    // Made by PrepareCutters from cutter: a ball of its corner radius, the
    // cutter and the ball thinned axially by the tolerance for the clearance
    // drops, and the cusp estimate between samples. The drops from above
    // take the ball: the cutter's outline may carry its holder.
    CCutter ball;
    CCutter clearance;
    CCutter ballClearance;
    // The ball narrowed by the tolerance about its tip, for the drops that
    // judge whether a tip lies under the part: a ball touching a wall from
    // the side is not under it.
    CCutter narrowBall;
    // The narrowed ball is the thinned one (as it is unless the tolerance
    // exceeds the corner radius): a tip's drop for the one serves a move's
    // clearance drop at that tip.
    bool narrowIsBallClearance = false;
    // How far a push's ball may reach into the part, by the rounding of its
    // contacts and its float parameter, for its sample to count as clear: a
    // quarter of the tolerance. The narrowed ball at a clear sample lies
    // inside the pushed one by more, so its drop from the tolerance above
    // the tip does not rise (when it is narrower than the ball at all:
    // clearTipsStay). And the thinned ball on a move between two clear
    // samples at most this long (squared) lies inside the two pushed balls
    // and their shafts: with a the thinned radius and r the pushed, each
    // point within a of a point on the move lies within sqrt(a^2 + L^2/4)
    // of one end's axis, which clearMoveSquared keeps below r less the
    // slack. 0 where the thinned ball is not the narrowed one.
    double pushSlack = 0;
    bool clearTipsStay = false;
    double clearMoveSquared = 0;
    // Something stands above the cutting edges (a shank, neck, body or
    // holder), or the outline is wider than the cut: it may meet the part
    // where the ball does not, and each tip is dropped with the thinned
    // cutter, its outline whole, as well.
    bool bodyReaches = false;
    std::optional<SampleSpacingTest> spacing;
    void PrepareCutters();

    // Projections made, for the benchmarks.
    mutable std::uint64_t queries = 0;
    // The arrays the projections borrow while the passes are projected;
    // null elsewhere, where each projection makes its own.
    SProjectionRoom* room = nullptr;
    // Where along its line the last projection touched (infinite when it
    // met nothing): the next, a neighbour as a rule, touches near there.
    mutable double lastTouch = HUGE_VAL;
    // The facet the last projection's result came from, which the next
    // touches first as a rule.
    mutable std::optional<SProjectionFacet> lastFacet;
    // The last two drops of the narrowed ball, the latest first: where
    // from (x, y, start height) and the tip height each came to. A pass's
    // move ends at the sample whose tip was just dropped, and starts at the
    // one dropped before it.
    struct SDrop
    {
        FilletPoint from;
        double tipZ = 0;
    };
    mutable std::array<std::optional<SDrop>, 2> lastNarrowDrops;
};

// A cap on the samples RefinePass inserts into one gap and into one pass:
// a gap that never converges is left as it is.
inline constexpr std::uint32_t kMaxInsertsPerGap = 64;
inline constexpr std::uint32_t kMaxInsertsPerPass = 100000;
