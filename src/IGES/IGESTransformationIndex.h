#pragma once
#include <array>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "Core/EntityKey.h"

class CEntityDatabase;
class IGESTransformationMatrix;
struct SMatrixValues;

// While it lives, FindOrCreateTransformation answers on its thread from an
// index of the database's matrices by parent and values instead of reading
// every matrix per call, with the same answer: the lowest key that matches.
// The index is built on first use; every maker of matrix values reports
// them (NoteTransformationValues), so that it follows the values the scan
// would read. Matrices made while it lives are kept for the load to take.
class CTransformationIndexScope
{
public:
    explicit CTransformationIndexScope(CEntityDatabase& database);
    ~CTransformationIndexScope();
    CTransformationIndexScope(const CTransformationIndexScope&) = delete;
    CTransformationIndexScope& operator=(const CTransformationIndexScope&) = delete;

    // The scope of the calling thread for the database, or null.
    static CTransformationIndexScope* Active(const CEntityDatabase* database);

    // The lowest indexed key with the parent and values, 0 for none.
    CEntityKey Find(CEntityKey parentKey, const SMatrixValues& values);
    void Note(CEntityKey key, CEntityKey parentKey, const SMatrixValues& values);
    void NoteMade(CEntityKey key) { m_made.push_back(key); }
    // The matrices made since the last call.
    std::vector<CEntityKey> TakeMade();

private:
    struct SIndexKey
    {
        CEntityKey parent;
        std::array<double, 13> values;
        bool operator<(const SIndexKey& other) const
        {
            return parent != other.parent ? parent < other.parent : values < other.values;
        }
    };
    static bool MakeIndexKey(CEntityKey parentKey, const SMatrixValues& values, SIndexKey& key);
    void Build();

    CEntityDatabase& m_database;
    CTransformationIndexScope* m_previous;
    bool m_built = false;
    std::map<SIndexKey, std::set<CEntityKey>> m_byValues;
    std::unordered_map<CEntityKey, SIndexKey> m_indexed;
    std::vector<CEntityKey> m_made;
};

// Reports the matrix's current parent and values to the thread's index.
void NoteTransformationValues(const IGESTransformationMatrix& matrix);
