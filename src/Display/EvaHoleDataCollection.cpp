#include "Display/EvaHoleDataCollection.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"

EvaHoleDataCollection::EvaHoleDataCollection(CEntityDatabase& database, const CEntityKey& key,
                                             std::int32_t primaryMode, std::int32_t secondaryMode,
                                             std::int32_t depth)
    : EvaTessBaseCollection(database, key, primaryMode, secondaryMode, depth),
      m_collection(dynamic_cast<const CHoleDataCollection*>(GetEntity()))
{
    if (!m_collection)
        ThrowSourceLocationException("Tessellation\\EvaHoleDataCollection", 15,
                                     kMsgRecordNotOfTheExpectedType);
}

EvaHoleDataCollection::~EvaHoleDataCollection() = default;

void EvaHoleDataCollection::VisitPoints(CPointVisitor& visitor)
{
    for (const CEntityKey member : m_collection->GetMembers().Elements()) {
        CEntityHolderR<CDrillingData> hole(&GetDatabase(), member);
        const Cxyz<double>& p = hole->position;
        visitor.AddPoint(
            {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}, 0);
    }
}
