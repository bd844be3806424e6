#include "Database/DatabaseFactory.h"

#include <algorithm>
#include <array>

#include "Core/MessageTable.h"
#include "Database/EntityBase.h"
#include "Database/EntityTypeTable.h"
#include "IGES/IGESNull.h"

namespace {
// IGES annotation and structure types that the database keeps as IGESNull
// placeholders recording the IGES number they stand for.
constexpr std::array<std::int32_t, 21> kIGESPlaceholderTypes = {132, 202, 206, 210, 212, 214, 216,
                                                                218, 220, 222, 228, 230, 304, 312,
                                                                320, 322, 402, 404, 406, 410, 420};
}  // namespace

CDatabaseFactory& CDatabaseFactory::Instance()
{
    // A function-local static: built once, and other threads wait for it.
    static CDatabaseFactory factory;
    return factory;
}

CDatabaseFactory::CDatabaseFactory()
{
    RegisterEntityTypes();
    RegisterPlanTypes();
}

void CDatabaseFactory::RegisterEntityTypes()
{
    for (const SEntityTypeRow& row : EntityTypeRows())
        Register(row.number, {row.create, row.nameId, row.imageIndex, row.category});
}

void CDatabaseFactory::RegisterPlanTypes()
{
    for (const SPlanTypeRow& row : PlanTypeRows())
        m_planDefaults.emplace(row.number,
                               PlanTypeDefaults{row.group, row.labelId, row.strategyId});
}

bool CDatabaseFactory::Register(std::int32_t typeNumber, const EntityTypeRegistration& registration)
{
    return m_registrations.emplace(typeNumber, registration).second;
}

std::unique_ptr<CEntityBase> CDatabaseFactory::Create(std::int32_t typeNumber) const
{
    if (const EntityTypeRegistration* registration = Find(typeNumber))
        return registration->create();
    if (std::ranges::binary_search(kIGESPlaceholderTypes, typeNumber)) {
        auto placeholder = std::make_unique<IGESNull>();
        placeholder->SetIGESEntityType(typeNumber);
        return placeholder;
    }
    return nullptr;
}

const EntityTypeRegistration* CDatabaseFactory::Find(std::int32_t typeNumber) const
{
    const auto found = m_registrations.find(typeNumber);
    return found == m_registrations.end() ? nullptr : &found->second;
}

const PlanTypeDefaults* CDatabaseFactory::FindPlanTypeDefaults(std::int32_t typeNumber) const
{
    const auto found = m_planDefaults.find(typeNumber);
    return found == m_planDefaults.end() ? nullptr : &found->second;
}

std::int32_t CDatabaseFactory::GetCategory(std::int32_t typeNumber) const
{
    const EntityTypeRegistration* registration = Find(typeNumber);
    return registration ? registration->category : kCategoryOther;
}

std::int32_t GetEntityCategory(std::int32_t typeNumber)
{
    return CDatabaseFactory::Instance().GetCategory(typeNumber);
}

bool IsPlanCategory(std::int32_t category)
{
    return (category >= 5 && category <= 9) || category == 11;
}

std::uint32_t GetEntityTypeNameId(std::int32_t typeNumber)
{
    const EntityTypeRegistration* registration = CDatabaseFactory::Instance().Find(typeNumber);
    return registration ? registration->nameId : 0;
}

CString GetEntityTypeName(std::int32_t typeNumber)
{
    const std::uint32_t nameId = GetEntityTypeNameId(typeNumber);
    if (nameId == 0)
        return {};
    const char* text = CMessageTable::Main().Find(nameId);
    return text ? CString(text) : CString();
}
