/*
 * Holds the display state shared by the tessellation evaluators: the entity's box in the view,
 * transparency, display modes and colour overrides. The setters store a value and answer whether
 * it changed. Render passes this state to the context through PrepareRender, calls the virtual
 * Draw, and in a pass without render mode brackets it with a GL name for selection.
 */
#include "Display/EvaTessBase.h"

#include <GL/gl.h>

#include <algorithm>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Display/TessDisplay.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/TessGeometryBase.h"

namespace {
constexpr std::int32_t kModeSmoothArea = 13;
constexpr std::int32_t kModeArea = 11;

// A depth equal to the maximum is still accepted.
void CheckDepth(std::int32_t depth)
{
    if (depth > kMaxEvaluatorDepth)
        ThrowSourceLocationException("Evaluator\\evaBase", 24, kMsgBadInputData);
}

// Compares sorted copies, so the same keys in another order count as equal and cause no change.
bool SameKeys(const EntityList& a, const EntityList& b)
{
    if (a.Size() != b.Size())
        return false;
    std::vector<CEntityKey> x = a.Elements(), y = b.Elements();
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    return x == y;
}
}  // namespace

// Adds to keys without emptying it, so callers that want just this entity's colours must clear it
// first. An entity without attributes adds nothing.
void ReadAttributeColors(CEntityKey entity, CEntityDatabase& database, EntityList& keys)
{
    if (database.GetEntityStore().GetAttributesKey(entity) == kNoEntity)
        return;
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&database, entity, true);
    keys.Unite(attributes->colours);
}

EvaTessBase::EvaTessBase(CEntityDatabase& database, const CEntityKey& key,
                         const Quaternion& rotation, std::int32_t depth)
    : EvaBase(database, key), m_rotation(rotation), m_extents(EmptyFloatRange())
{
    CheckDepth(depth);
    m_entityType = GetEntity()->GetTypeNumber();
    // Entities that are not tessellated geometry keep the empty box set above.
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
    // The rotation form does not read transparency.
    ReadTransparency();
}

EvaTessBase::~EvaTessBase() = default;

void EvaTessBase::ReadTransparency()
{
    if (!dynamic_cast<const CTessBase*>(GetEntity()))
        return;
    EntityList colours;
    ReadAttributeColors(GetEntityKey(), GetDatabase(), colours);
    // One transparent colour is enough to make the whole entity transparent.
    for (const CEntityKey colour : colours.Elements())
        if (IsTransparentColor(GetDatabase(), colour)) {
            m_transparent = true;
            return;
        }
}

bool EvaTessBase::IsTransparentColor(CEntityDatabase& database, CEntityKey key)
{
    // Attributes keep a null key in a slot without a colour of its own.
    if (key == kNoEntity)
        return false;
    CEntityHolderR<CColorDefinition> colour(&database, key);
    return colour->alpha != 1.0f;
}

// The base has no offset to store, so it answers that nothing changed.
bool EvaTessBase::SetZOffset(float)
{
    return false;
}

float EvaTessBase::GetZOffset() const
{
    return 0.0f;
}

bool EvaTessBase::SetDisplayModes(std::int32_t primaryMode, std::int32_t secondaryMode)
{
    const bool changed = primaryMode != m_primaryMode || secondaryMode != m_secondaryMode;
    m_primaryMode = primaryMode;
    m_secondaryMode = secondaryMode;
    return changed;
}

std::int32_t EvaTessBase::GetDisplayMode(float scale) const
{
    // Any scale other than exactly 1 selects the secondary mode, 0.5 as well as 2.
    return scale == 1.0f ? m_primaryMode : m_secondaryMode;
}

bool EvaTessBase::SetPartialDisplay(bool partial)
{
    const bool changed = partial != m_partialDisplay;
    m_partialDisplay = partial;
    return changed;
}

bool EvaTessBase::SetColorKey(const CEntityKey& key)
{
    if (key == m_overrideColorKey)
        return false;
    // The colour is looked up before the key is stored, so if opening it throws, the old key
    // stays. A null key names no colour and skips the lookup.
    if (key != kNoEntity)
        m_overrideTransparent = IsTransparentColor(GetDatabase(), key);
    m_overrideColorKey = key;
    return true;
}

bool EvaTessBase::SetColorKeys(const EntityList& keys)
{
    if (SameKeys(keys, m_overrideColorKeys))
        return false;
    m_overrideColorKeys.Clear();
    m_overrideColorKeys.Unite(keys);
    return true;
}

void EvaTessBase::PrepareRender(CTessDisplay& context, float scale, bool renderMode)
{
    if (!renderMode) {
        context.m_colorKeys.Clear();
        // GL names have 32 bits, so the low half of the key is pushed. Render pops the name after
        // Draw; any other caller of PrepareRender must do the same.
        glPushName(static_cast<GLuint>(GetEntityKey() & 0xFFFFFFFFu));
        return;
    }
    std::int32_t mode = GetDisplayMode(scale);
    // A raw surface is drawn in the plain area mode when the smooth one is asked for; the stored
    // mode stays as it was.
    if (m_entityType == kTypeTessRawSurface && mode == kModeSmoothArea)
        mode = kModeArea;
    context.SetDisplayStyle(mode);
    // Two-sided drawing needs several override colours and no single override key, since that key
    // takes precedence. Colours come from the single key, else the list, else the entity's
    // attributes.
    context.m_twoSided = m_overrideColorKey == kNoEntity && m_overrideColorKeys.Size() > 1;
    context.m_colorKeys.Clear();
    if (m_overrideColorKey != kNoEntity)
        context.m_colorKeys.Add(m_overrideColorKey);
    else if (m_overrideColorKeys.Size() != 0)
        context.m_colorKeys.Unite(m_overrideColorKeys);
    else
        ReadAttributeColors(GetEntityKey(), GetDatabase(), context.m_colorKeys);
}

void EvaTessBase::Render(CTessDisplay& context, float scale, bool renderMode)
{
    PrepareRender(context, scale, renderMode);
    Draw(context, scale);
    // Balances the push in PrepareRender; without it the name stack would grow with each entity.
    if (!renderMode)
        glPopName();
}

void EvaTessBase::Draw(CTessDisplayDrawBase&, float) {}

void EvaTessBase::VisitPoints(CPointVisitor&) {}
