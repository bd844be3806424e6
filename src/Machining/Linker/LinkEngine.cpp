#include "Machining/Linker/LinkEngine.h"

#include <utility>

#include "Core/Quaternion.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"

CPlaceholderLinkEngine::CPlaceholderLinkEngine(CEntityDatabase& database, LinkOutputSink sink)
    : m_database(&database), m_sink(std::move(sink))
{
}

void CPlaceholderLinkEngine::Prepare(const EntityList&, EvaFragAdjacency*)
{
    m_batch.Clear();
    m_pending = kNoEntity;
    m_pendingLength = 0;
    m_linkedLength = 0;
    m_previousLinked = false;
}

void CPlaceholderLinkEngine::ReleasePending()
{
    if (m_pending == kNoEntity)
        return;
    m_batch.Add(m_pending);
    m_linkedLength += m_pendingLength;
    m_pending = kNoEntity;
    m_pendingLength = 0;
}

void CPlaceholderLinkEngine::LinkFrag(CEntityKey frag, const OrderedFragEntry&, LiveWorkUnit&)
{
    m_previousLinked = m_pending != kNoEntity;
    ReleasePending();
    m_pending = frag;
    m_pendingLength = CuttingLengthOfFrag(*m_database, frag);
}

void CPlaceholderLinkEngine::LinkLastFrag(const OrderedFragEntry&, bool, LiveWorkUnit&)
{
    ReleasePending();
}

void CPlaceholderLinkEngine::FlushOutput(LiveWorkUnit& unit)
{
    if (m_sink && !m_batch.IsEmpty())
        m_sink(m_batch, unit);
    m_batch.Clear();
}

double CuttingLengthOfFrag(CEntityDatabase& database, CEntityKey frag)
{
    CFragQueriesHolder queries(database, frag, Quaternion{0, 0, 0, 1}, 0);
    if (queries->GetFrag().moveClass == 0)
        return 0;
    return queries->GetCachedFragLength();
}
