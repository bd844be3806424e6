#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "Core/Singleton.h"
#include "Core/EntityKey.h"

class CEntityDatabase;
class CPlanBaseDlg;

// Builds one dialog class over (database, plan key); the caller owns it.
using PlanDlgCreator = std::unique_ptr<CPlanBaseDlg> (*)(CEntityDatabase& database,
                                                         CEntityKey planKey);

// Maps each plan kind that has a dialog class of its own to the function that
// builds it; every other kind gets the plain plan dialog. Built once, under
// the class lock, with every kind registered; read without a lock afterwards.
class CPlanDlgFactory : public CSingleton<CPlanDlgFactory>
{
public:
    CPlanDlgFactory();

    // A unique insert: a kind registered before keeps its first creator.
    bool Register(std::int32_t planKind, PlanDlgCreator creator);
    // The dialog of the kind the store records for the key; the plain plan
    // dialog for a kind without a creator, and for a key without an entity
    // (type 1), whose constructor then refuses it. A constructor's exception
    // passes to the caller.
    std::unique_ptr<CPlanBaseDlg> Create(CEntityDatabase* database, CEntityKey planKey) const;
    // The creator of the kind, or null.
    PlanDlgCreator FindCreator(std::int32_t planKind) const;
    std::size_t Size() const { return m_creators.size(); }

private:
    void RegisterAll();

    std::map<std::int32_t, PlanDlgCreator> m_creators;
};
