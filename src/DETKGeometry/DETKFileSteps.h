/*
 * Provides the guard, the entity creation and the checked cast on which the reader's conversions
 * are built. A conversion holds a CVisit while it follows references, then calls Make once its
 * child keys are ready. The guard's depth and record set live in the CDETKFile, so nested calls
 * share them.
 */
#pragma once
// The steps every conversion of the reader shares; included only by the
// reader's own source files.
#include "Database/EntityDatabase.h"
#include "DETKGeometry/DETKFile.h"
#include "Templates/EntityHolder.h"

namespace detk_steps {
inline constexpr int kMaxDepth = 100;
}

class CDETKFile::CVisit
{
public:
    CVisit(CDETKFile& file, const void* record, std::int32_t kind) : m_file(file), m_record(record)
    {
        // Tests come before the increment, so 100 visits may be open and the next is refused. A
        // constructor that throws runs no destructor, and neither failing test leaves anything
        // behind to undo.
        if (m_file.m_depth >= detk_steps::kMaxDepth)
            m_file.Damaged(kind, "nested deeper than 100 records");
        if (!m_file.m_inProgress.insert(record).second)
            m_file.Damaged(kind, "refers to itself");
        ++m_file.m_depth;
    }
    ~CVisit()
    {
        --m_file.m_depth;
        m_file.m_inProgress.erase(m_record);
    }
    // A copy would lower the depth and erase the record twice.
    CVisit(const CVisit&) = delete;
    CVisit& operator=(const CVisit&) = delete;

private:
    CDETKFile& m_file;
    const void* m_record;
};

template <class T, class TFill>
CEntityKey CDETKFile::Make(const SDetkRecord* withInfo, const TFill& fill)
{
    CEntityKey key = kNoEntity;
    {
        // The inner block ends the holder's life before CommitEntity runs. The key is noted in
        // m_made before fill, so it is listed even if fill throws.
        CEntityHolderW<T> entity(m_database, static_cast<std::uint32_t>(T().GetTypeNumber()), key);
        m_made.push_back(key);
        entity->SetSourceKey(m_sourceKey);
        if (withInfo) {
            entity->blankedStatus = withInfo->info.blankedStatus;
            entity->subordinateFlag = withInfo->info.subordinateFlag;
        }
        fill(*entity);
    }
    m_database->GetEntityStore().CommitEntity(key);
    if (withInfo)
        SetAttributes(key, withInfo->info);
    return key;
}

template <class R> const R* CDETKFile::RecordOf(std::int32_t kind, const SDetkRecord* record) const
{
    // A null record also fails the cast and is reported.
    const auto* typed = dynamic_cast<const R*>(record);
    if (!typed)
        Damaged(kind, "the record is not of its kind");
    return typed;
}
