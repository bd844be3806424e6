/*
 * Answers questions about one toolpath frag: its ends in its own direction, its lengths in space
 * or in plan, and whether its toolpath is planar or flat. Both constructors read the planar
 * settings once, and each length query then builds its own CFragIterator and hands it to
 * MeasureWalk. Only GetCachedFragLength keeps a result between calls.
 */
#include "Machining/Toolpath/EvaToolpathFrag.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessLinear.h"

namespace {
constexpr const char* kSource = "Machining\\EvaToolpathFrag";

// A walk in the frag's own direction from its start, rewound as the length
// queries restart it.
double MeasureWalk(CFragIterator& walk, bool planOnly)
{
    walk.currentIndex = walk.walkStart.index;
    walk.wrapCount = 0;
    walk.LoadSegment();
    return MeasureFragLength(walk, planOnly);
}
}  // namespace

EvaToolpathFrag::EvaToolpathFrag(CEntityDatabase& database, const CEntityKey& key, std::int32_t,
                                 std::int32_t, std::int32_t)
    : EvaBase(database, key)
{
    ReadPlanarSettings();
}

EvaToolpathFrag::EvaToolpathFrag(CEntityDatabase& database, const CEntityKey& key, const Quaternion&,
                                 std::int32_t)
    : EvaBase(database, key)
{
    ReadPlanarSettings();
}

EvaToolpathFrag::~EvaToolpathFrag() = default;

void EvaToolpathFrag::ReadPlanarSettings()
{
    m_frag = dynamic_cast<const CToolpathFrag*>(GetEntity());
    // The cast gives null for a missing entity as well as for one of another type, so this check
    // must come before toolpathKey is read.
    if (!m_frag)
        ThrowSourceLocationException(kSource, 38, kMsgRecordNotOfTheExpectedType);
    CEntityHolderR<CTessLinearBase> toolpath(&GetDatabase(), m_frag->toolpathKey);
    const MsArray& points = toolpath->points;
    m_planar = points.planar;
    m_flat = m_planar && points.HasZeroDirection();
    // An offset of 0.1 becomes about 0.1000000015, so an exact comparison with the unrounded
    // offset fails.
    m_planarHeight = m_flat ? static_cast<double>(static_cast<float>(points.offset)) : 0;
}

// The reference points into the frag record, so it must not be used after the evaluator is gone.
const FragPosition& EvaToolpathFrag::GetFragStartPosition() const
{
    return m_frag->reversed ? m_frag->end : m_frag->start;
}

const FragPosition& EvaToolpathFrag::GetFragEndPosition() const
{
    return m_frag->reversed ? m_frag->start : m_frag->end;
}

double EvaToolpathFrag::GetFragLength() const
{
    CFragIterator walk(*this, false);
    return MeasureWalk(walk, false);
}

double EvaToolpathFrag::GetFragPlanLength() const
{
    CFragIterator walk(*this, false);
    return MeasureWalk(walk, true);
}

double EvaToolpathFrag::GetFragLengthBetween(const FragPosition& from, const FragPosition& to) const
{
    CFragIterator walk(*this, from, to);
    return MeasureWalk(walk, false);
}

double EvaToolpathFrag::GetFragPlanLengthBetween(const FragPosition& from,
                                                 const FragPosition& to) const
{
    CFragIterator walk(*this, from, to);
    return MeasureWalk(walk, true);
}

double EvaToolpathFrag::GetCachedFragLength()
{
    // A negative value marks a length not yet measured; a frag of length 0 is therefore measured
    // once as well.
    if (m_length < 0)
        m_length = GetFragLength();
    return m_length;
}
