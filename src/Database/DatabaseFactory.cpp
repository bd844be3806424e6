/*
 * Creates entities from type numbers and answers how each type is named and classed. The single
 * factory fills its maps from two tables when Instance is first called; RegisterCreators later
 * swaps in the real creators, and Create then calls whichever one the number's record holds. The
 * free functions at the end go through Instance, and turn name ids into text with the message
 * table.
 */
#include "Database/DatabaseFactory.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>

#include "Core/EntityTypeNumbers.h"
#include "Core/MessageTable.h"
#include "Database/EntityBase.h"
#include "Database/EntityTypeTable.h"

namespace {
// IGES annotation and structure types that the database keeps as null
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

// Runs inside the initialization of Instance's static, so nothing called from here may go through
// Instance: entering it again on the same thread is undefined.
CDatabaseFactory::CDatabaseFactory()
{
    RegisterEntityTypes();
    RegisterPlanTypes();
}

void CDatabaseFactory::RegisterEntityTypes()
{
    // Register's answer is dropped, so of two rows with one number the first stands.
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

void CDatabaseFactory::RegisterCreators(std::span<const SEntityCreatorRow> rows)
{
    // Every row is checked before one is applied, so a throw leaves the registry as it was. The
    // class creators catch a number given in an earlier call, and this set one repeated within the
    // call: for rows 5 and 5 the second insert fails and raises.
    std::set<std::int32_t> given;
    for (const SEntityCreatorRow& row : rows) {
        if (!m_registrations.contains(row.number))
            throw std::logic_error("entity type " + std::to_string(row.number) +
                                   " has a creator but no row in the type table");
        if (m_classCreators.contains(row.number) || !given.insert(row.number).second)
            throw std::logic_error("entity type " + std::to_string(row.number) +
                                   " is given a creator twice");
    }
    // The first pass has found every number, so at cannot throw here. Only the creator is
    // replaced; name, icon and category stay those of the table.
    for (const SEntityCreatorRow& row : rows)
        m_registrations.at(row.number).create = row.create;
    m_classCreators.merge(given);
}

void CDatabaseFactory::SetPlaceholderCreator(PlaceholderCreateFunction create)
{
    m_placeholderCreate = create;
}

std::unique_ptr<CEntityBase> CDatabaseFactory::Create(std::int32_t typeNumber) const
{
    if (const EntityTypeRegistration* registration = Find(typeNumber))
        return registration->create();
    // The binary search needs the placeholder list in ascending order; a number added out of place
    // could be missed. A registered number never gets this far, even if it is in the list.
    if (m_placeholderCreate && std::ranges::binary_search(kIGESPlaceholderTypes, typeNumber))
        return m_placeholderCreate(typeNumber);
    return nullptr;
}

const EntityTypeRegistration* CDatabaseFactory::Find(std::int32_t typeNumber) const
{
    // Map nodes do not move, so the pointer stays good while other types are registered, and it
    // shows a creator replaced later by RegisterCreators.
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
    // Takes a category, not a type number. 9 and 11 are plans, while 10 between them is the
    // collection category and is not.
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
    // An id without a text gives null, which becomes an empty name just as an unknown type does.
    const char* text = CMessageTable::Main().Find(nameId);
    return text ? CString(text) : CString();
}

CString EntityKindTitle(std::int32_t typeNumber)
{
    // Three plan kinds have no display name in the type table; what they
    // do gives them one in a message.
    static const std::map<std::int32_t, const char*> kUntitled = {
        {kTypeConvertPCurveToTopCurvePlan, "Convert P-Curves To Top Curves Plan"},
        {kTypeLoadToolpathsPlan, "Load Toolpaths Plan"},
        {kTypeCompositeCurvesPlan, "Composite Curves Plan"},
    };
    // The type table comes first; a title from the list is used only while the table's name is
    // empty.
    CString name = GetEntityTypeName(typeNumber);
    if (const auto found = kUntitled.find(typeNumber); name.empty() && found != kUntitled.end())
        name = found->second;
    return name;
}

CString EntityKindText(std::int32_t typeNumber, const char* separator)
{
    const CString name = EntityKindTitle(typeNumber);
    const CString number = std::to_string(typeNumber);
    if (name.empty())
        return number;
    // Only a null separator selects the brackets. An empty one counts as given and joins number
    // and name directly, as in "5159Boundaries Plan".
    return separator ? number + separator + name : number + " (" + name + ")";
}
