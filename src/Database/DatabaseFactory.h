#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>

#include "Platform/CString.h"

class CEntityBase;

using EntityCreateFunction = std::unique_ptr<CEntityBase> (*)();
// Creates the null entity that stands for a number of another format's
// structure without a class of its own, recording that number.
using PlaceholderCreateFunction = std::unique_ptr<CEntityBase> (*)(std::int32_t typeNumber);

template <class T> std::unique_ptr<CEntityBase> CreateEntityOf()
{
    return std::make_unique<T>();
}

// The class a folder builds for a type number of the table.
struct SEntityCreatorRow
{
    std::int32_t number;
    EntityCreateFunction create;
};

// How one type number is created and shown.
struct EntityTypeRegistration
{
    EntityCreateFunction create;
    std::uint32_t nameId;     // string-table id of the display name
    std::int32_t imageIndex;  // icon in the entity icon strip, 0 to 130
    std::int32_t category;    // 0 to 12
};

// The plan group and the string-table ids of the default expressions of the
// parameters DefaultEntityLabel (7131) and Strategy (7015) of a plan type.
struct PlanTypeDefaults
{
    std::int32_t group;  // 1 to 28
    std::uint32_t labelId;
    std::uint32_t strategyId;
};

// Category of a number that is not registered, and of things that are no
// surface, curve, plan or collection.
inline constexpr std::int32_t kCategoryOther = 12;
inline constexpr std::int32_t kCategoryCollection = 10;

// The process-wide registry of entity type numbers, through which every entity
// is created. Instance first answers with the stored table of numbers, each
// created by a placeholder; the folders that own the classes hand their
// creators over while the library loads, and the program's types never change
// afterwards, so any thread may read it without a lock. Register exists for
// types that only tests know; it must run before other threads use the
// factory.
class CDatabaseFactory
{
public:
    static CDatabaseFactory& Instance();

    // A unique insert: a number registered before keeps its first record.
    bool Register(std::int32_t typeNumber, const EntityTypeRegistration& registration);
    // Gives the numbers of the table the classes of a folder in place of their
    // placeholders; at load only. A number the table has no row for, or one
    // given a creator before, is a fault of the build and raises
    // std::logic_error before anything changes.
    void RegisterCreators(std::span<const SEntityCreatorRow> rows);
    // The creator of the entities that stand for the 21 IGES annotation and
    // structure numbers; without one they have no class.
    void SetPlaceholderCreator(PlaceholderCreateFunction create);
    // A new entity of the type, or null for a number without a class. The 21
    // IGES annotation and structure numbers give the placeholder creator's
    // entity standing for them.
    std::unique_ptr<CEntityBase> Create(std::int32_t typeNumber) const;
    const EntityTypeRegistration* Find(std::int32_t typeNumber) const;
    const PlanTypeDefaults* FindPlanTypeDefaults(std::int32_t typeNumber) const;
    std::int32_t GetCategory(std::int32_t typeNumber) const;  // kCategoryOther when unknown

private:
    CDatabaseFactory();
    void RegisterEntityTypes();
    void RegisterPlanTypes();

    std::map<std::int32_t, EntityTypeRegistration> m_registrations;
    std::set<std::int32_t> m_classCreators;  // numbers given their class's creator
    PlaceholderCreateFunction m_placeholderCreate = nullptr;
    std::map<std::int32_t, PlanTypeDefaults> m_planDefaults;
};

std::int32_t GetEntityCategory(std::int32_t typeNumber);
// Whether a type counts as a plan: categories 5 to 9 and 11.
bool IsPlanCategory(std::int32_t category);
std::uint32_t GetEntityTypeNameId(std::int32_t typeNumber);  // 0 when unknown
CString GetEntityTypeName(std::int32_t typeNumber);          // empty when unknown
// The type table's name, or for a plan kind it leaves untitled a name of
// what the plan does; empty when neither is known.
CString EntityKindTitle(std::int32_t typeNumber);
// The type's number and what it is, for messages: "5159 (Boundaries Plan)",
// or with the separator given in place of the brackets "5159, Boundaries
// Plan"; the number alone where neither the type table nor what the plan
// does names it.
CString EntityKindText(std::int32_t typeNumber, const char* separator = nullptr);
