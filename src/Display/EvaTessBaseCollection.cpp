#include "Display/EvaTessBaseCollection.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Tessellation/EntityCollection.h"

EvaTessBaseCollection::EvaTessBaseCollection(CEntityDatabase& database, const CEntityKey& key,
                                             std::int32_t primaryMode, std::int32_t secondaryMode,
                                             std::int32_t depth)
    : EvaTessBase(database, key, primaryMode, secondaryMode, depth)
{
    const auto* collection = dynamic_cast<const CEntityCollection*>(GetEntity());
    if (!collection)
        ThrowSourceLocationException("Display\\EvaTessBaseCollection", 18,
                                     kMsgRecordNotOfTheExpectedType);
    for (CEntityKey member : collection->GetMembers().Elements()) {
        std::unique_ptr<EvaBase> evaluator =
            CreateEvaluatorWithOptions(database, member, primaryMode, secondaryMode, depth);
        if (auto* display = dynamic_cast<EvaTessBase*>(evaluator.get())) {
            evaluator.release();
            m_members.emplace_back(display);
        }
    }
}

EvaTessBaseCollection::~EvaTessBaseCollection() = default;

void EvaTessBaseCollection::Draw(CTessDisplayDrawBase& context, float scale)
{
    for (const std::unique_ptr<EvaTessBase>& member : m_members)
        member->Draw(context, scale);
}

std::int32_t EvaTessBaseCollection::RenderMembers(CTessDisplayDrawBase& context, float scale,
                                                  std::int32_t, bool, std::int32_t)
{
    Draw(context, scale);
    return 0;
}

void EvaTessBaseCollection::VisitPoints(CPointVisitor& visitor)
{
    for (const std::unique_ptr<EvaTessBase>& member : m_members)
        member->VisitPoints(visitor);
}
