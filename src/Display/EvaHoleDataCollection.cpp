/*
 * Draws the holes of a collection through their member evaluators and reports the hole positions
 * as its points. Drawing goes through the member list, each member being prepared before it draws.
 * Visiting points goes past the evaluators and reads the hole entities named by the collection, so
 * it needs no member to have been made.
 */
#include "Display/EvaHoleDataCollection.h"

#include <GL/gl.h>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Display/TessDisplay.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"

EvaHoleDataCollection::EvaHoleDataCollection(CEntityDatabase& database, const CEntityKey& key,
                                             std::int32_t primaryMode, std::int32_t secondaryMode,
                                             std::int32_t depth)
    : EvaTessBaseCollection(database, key, primaryMode, secondaryMode, depth),
      m_collection(dynamic_cast<const CHoleDataCollection*>(GetEntity()))
{
    // The cast gives null for an entity of another class; raising here lets VisitPoints use
    // m_collection without a test.
    if (!m_collection)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
}

EvaHoleDataCollection::~EvaHoleDataCollection() = default;

void EvaHoleDataCollection::Draw(CTessDisplayDrawBase& context, float scale)
{
    UpdateMembers(true);
    auto* display = dynamic_cast<CTessDisplay*>(&context);
    for (std::uint64_t i = 0; i < GetCount(); ++i) {
        EvaTessBase& member = *GetMember(i);
        // A target without colours of its own has no style to prepare.
        if (display)
            member.PrepareRender(*display, scale, true);
        member.Draw(context, scale);
    }
}

std::int32_t EvaHoleDataCollection::DrawMembers(CTessDisplay& context, float scale, bool renderMode,
                                                std::int32_t, std::int32_t)
{
    GLint glMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &glMode);
    // In selection mode the list is not updated, so a pick runs over the members already there.
    // GL_RENDER stands as the answer if the query writes nothing.
    if (glMode != GL_SELECT)
        UpdateMembers(true);
    for (std::uint64_t i = 0; i < GetCount(); ++i) {
        EvaTessBase& member = *GetMember(i);
        member.PrepareRender(context, scale, renderMode);
        member.Draw(context, scale);
        // Balances the name put on the GL stack when the member was prepared for picking; without
        // the pop the stack would grow with each member.
        if (!renderMode)
            glPopName();
    }
    return 0;
}

void EvaHoleDataCollection::VisitPoints(CPointVisitor& visitor)
{
    for (const CEntityKey member : m_collection->GetMembers().Elements()) {
        CEntityHolderR<CDrillingData> hole(&GetDatabase(), member);
        const Cxyz<double>& p = hole->position;
        visitor.AddPoint(
            {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}, 0);
    }
}
