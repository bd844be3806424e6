#include "IGES/IGESTransformationIndex.h"

#include <cmath>

#include "Database/EntityDatabase.h"
#include "IGES/IGESTransformationMatrix.h"
#include "Templates/EntityHolder.h"

namespace {
thread_local CTransformationIndexScope* t_activeScope = nullptr;
}  // namespace

CTransformationIndexScope::CTransformationIndexScope(CEntityDatabase& database)
    : m_database(database), m_previous(t_activeScope)
{
    t_activeScope = this;
}

CTransformationIndexScope::~CTransformationIndexScope()
{
    t_activeScope = m_previous;
}

CTransformationIndexScope* CTransformationIndexScope::Active(const CEntityDatabase* database)
{
    for (CTransformationIndexScope* scope = t_activeScope; scope; scope = scope->m_previous)
        if (&scope->m_database == database)
            return scope;
    return nullptr;
}

bool CTransformationIndexScope::MakeIndexKey(CEntityKey parentKey, const SMatrixValues& values,
                                             SIndexKey& key)
{
    key.parent = parentKey;
    for (std::size_t i = 0; i < key.values.size(); ++i) {
        // A NaN equals nothing, as in the comparison of the scan; -0 and 0
        // order as equal, as they compare.
        if (std::isnan(values.values[i]))
            return false;
        key.values[i] = values.values[i];
    }
    return true;
}

void CTransformationIndexScope::Build()
{
    m_built = true;
    const EntityList matrices =
        m_database.GetEntityStore().GetKeysOfType(kTypeIGESTransformationMatrix);
    for (const CEntityKey key : matrices.Elements()) {
        CEntityHolderR<IGESTransformationMatrix> matrix(&m_database, key);
        Note(key, matrix->GetTransformKey(), MatrixValues(*matrix));
    }
}

CEntityKey CTransformationIndexScope::Find(CEntityKey parentKey, const SMatrixValues& values)
{
    if (!m_built)
        Build();
    SIndexKey key{};
    if (!MakeIndexKey(parentKey, values, key))
        return kNoEntity;
    const auto found = m_byValues.find(key);
    return found == m_byValues.end() || found->second.empty() ? kNoEntity : *found->second.begin();
}

void CTransformationIndexScope::Note(CEntityKey key, CEntityKey parentKey,
                                     const SMatrixValues& values)
{
    // Before the first look-up the build reads every matrix anyway.
    if (!m_built || key == kNoEntity)
        return;
    const auto old = m_indexed.find(key);
    if (old != m_indexed.end()) {
        const auto bucket = m_byValues.find(old->second);
        if (bucket != m_byValues.end()) {
            bucket->second.erase(key);
            if (bucket->second.empty())
                m_byValues.erase(bucket);
        }
        m_indexed.erase(old);
    }
    SIndexKey indexKey{};
    if (!MakeIndexKey(parentKey, values, indexKey))
        return;
    m_byValues[indexKey].insert(key);
    m_indexed.emplace(key, indexKey);
}

std::vector<CEntityKey> CTransformationIndexScope::TakeMade()
{
    std::vector<CEntityKey> made;
    made.swap(m_made);
    return made;
}

void NoteTransformationValues(const IGESTransformationMatrix& matrix)
{
    if (CTransformationIndexScope* scope = CTransformationIndexScope::Active(matrix.GetDatabase()))
        scope->Note(matrix.GetKey(), matrix.GetTransformKey(), MatrixValues(matrix));
}
