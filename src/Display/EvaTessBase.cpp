#include "Display/EvaTessBase.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Tessellation/TessGeometryBase.h"

namespace {
void CheckDepth(std::int32_t depth)
{
    if (depth > kMaxEvaluatorDepth)
        ThrowSourceLocationException("Evaluator\\evaBase", 24, kMsgBadInputData);
}
}  // namespace

EvaTessBase::EvaTessBase(CEntityDatabase& database, const CEntityKey& key,
                         const Quaternion& rotation, std::int32_t depth)
    : EvaBase(database, key), m_rotation(rotation), m_extents(EmptyFloatRange())
{
    CheckDepth(depth);
    m_entityType = GetEntity()->GetTypeNumber();
    if (const auto* geometry = dynamic_cast<const CTessGeometryBase*>(GetEntity()))
        m_extents = HasRotation() ? QuaternionRotateBox(m_rotation, geometry->box) : geometry->box;
}

EvaTessBase::EvaTessBase(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                         std::int32_t secondaryMode, std::int32_t depth)
    : EvaBase(database, key), m_extents(EmptyFloatRange()), m_primaryMode(primaryMode),
      m_secondaryMode(secondaryMode)
{
    CheckDepth(depth);
    m_entityType = GetEntity()->GetTypeNumber();
    if (const auto* geometry = dynamic_cast<const CTessGeometryBase*>(GetEntity()))
        m_extents = geometry->box;
}

EvaTessBase::~EvaTessBase() = default;

bool EvaTessBase::SetDisplayModes(std::int32_t primaryMode, std::int32_t secondaryMode)
{
    const bool changed = primaryMode != m_primaryMode || secondaryMode != m_secondaryMode;
    m_primaryMode = primaryMode;
    m_secondaryMode = secondaryMode;
    return changed;
}

std::int32_t EvaTessBase::GetDisplayMode(float scale) const
{
    return scale == 1.0f ? m_primaryMode : m_secondaryMode;
}

void EvaTessBase::Draw(CTessDisplayDrawBase&, float) {}

void EvaTessBase::VisitPoints(CPointVisitor&) {}
