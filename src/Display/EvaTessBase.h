#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/Quaternion.h"
#include "Core/ValueList.h"
#include "Evaluator/PointVisitor.h"
#include "Evaluator/evaBase.h"
#include "Geometry/FloatBox.h"

class CGeometrySink;
class CTessDisplay;
class CTessDisplayDrawBase;

// The base of the display evaluators of tessellated entities: the entity
// under a read reference, its extents in the view, the view rotation, two
// display modes, the colour keys that override the entity's own colours and
// the pick name the entity is drawn under while picking. Short-lived, one
// thread, the one whose GL context is current while it draws.
class EvaTessBase : public EvaBase
{
public:
    // A depth above the limit raises 5717. The rotation constructor turns
    // the entity's box into the view and leaves the colours unread; the
    // option constructor keeps the box and reads whether any colour of the
    // entity's attributes is transparent.
    EvaTessBase(CEntityDatabase& database, const CEntityKey& key, const Quaternion& rotation,
                std::int32_t depth);
    EvaTessBase(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                std::int32_t secondaryMode, std::int32_t depth);
    ~EvaTessBase() override;

    // The base keeps no offset: false and 0.
    virtual bool SetZOffset(float offset);
    virtual float GetZOffset() const;
    // Answers whether either mode changed.
    virtual bool SetDisplayModes(std::int32_t primaryMode, std::int32_t secondaryMode);
    // The primary mode at a scale of exactly 1, the secondary at any other.
    virtual std::int32_t GetDisplayMode(float scale) const;
    virtual bool SetPartialDisplay(bool partial);
    // renderMode false is picking: the low 32 bits of the key are pushed as
    // the pick name around the drawing.
    virtual void Render(CTessDisplay& context, float scale, bool renderMode);
    virtual void Draw(CTessDisplayDrawBase& context, float scale);  // the base draws nothing
    virtual void VisitPoints(CPointVisitor& visitor);               // the base has no points
    virtual void WriteGeometry(CGeometrySink&) {}                   // nor any geometry to write
    virtual std::uint64_t GetCount() const { return 1; }
    virtual const FloatBox& GetExtents() const { return m_extents; }
    virtual bool IsPlain() const { return true; }

    // Render up to the drawing: the pick name, or the display style, the
    // two-sided flag and the colour keys of the context.
    void PrepareRender(CTessDisplay& context, float scale, bool renderMode);
    // Answers false when the key is already the override key; key 0 keeps
    // the override transparency.
    bool SetColorKey(const CEntityKey& key);
    // Answers false, changing nothing, for the same keys in any order.
    bool SetColorKeys(const EntityList& keys);

    const Quaternion& GetRotation() const { return m_rotation; }
    // w exactly 1 is the identity: then nothing is rotated.
    bool HasRotation() const { return m_rotation.w != 1.0; }
    std::int32_t GetEntityType() const { return m_entityType; }
    bool IsTransparent() const { return m_transparent; }
    bool IsOverrideTransparent() const { return m_overrideTransparent; }
    // Which colours the drawing takes: the override key's, else its own.
    bool IsDrawnTransparent() const
    {
        return m_overrideColorKey != kNoEntity ? m_overrideTransparent : m_transparent;
    }
    CEntityKey GetColorKey() const { return m_overrideColorKey; }
    const EntityList& GetColorKeys() const { return m_overrideColorKeys; }
    bool IsPartialDisplay() const { return m_partialDisplay; }
    std::int32_t GetPrimaryMode() const { return m_primaryMode; }
    std::int32_t GetSecondaryMode() const { return m_secondaryMode; }

protected:
    // The held entity as its class; another class raises 5726, reported
    // from the caller's place.
    template <class T>
    const T* HeldEntityAs(const char* file = __builtin_FILE(), int line = __builtin_LINE()) const
    {
        const T* entity = dynamic_cast<const T*>(GetEntity());
        if (!entity)
            ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType, file, line);
        return entity;
    }
    void SetExtents(const FloatBox& extents) { m_extents = extents; }
    // A new view rotation, for an entity that carries its own frame; the
    // extents are the caller's to turn.
    void SetViewRotation(const Quaternion& rotation) { m_rotation = rotation; }
    // Colour definitions whose alpha is not 1; a null key names none.
    static bool IsTransparentColor(CEntityDatabase& database, CEntityKey key);

private:
    void ReadTransparency();

    Quaternion m_rotation{0, 0, 0, 1};
    FloatBox m_extents;
    bool m_transparent = false;
    bool m_overrideTransparent = false;
    std::int32_t m_primaryMode = 1;
    std::int32_t m_secondaryMode = 1;
    bool m_partialDisplay = false;
    std::int32_t m_entityType = 0;
    CEntityKey m_overrideColorKey = kNoEntity;
    EntityList m_overrideColorKeys;
};

// Adds the colour keys of the entity's attributes; none without attributes.
void ReadAttributeColors(CEntityKey entity, CEntityDatabase& database, EntityList& keys);
