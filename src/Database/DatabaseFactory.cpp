#include "Database/DatabaseFactory.h"

#include "Database/EntityBase.h"

CDatabaseFactory& CDatabaseFactory::Instance()
{
    static CDatabaseFactory factory;
    return factory;
}

bool CDatabaseFactory::Register(std::int32_t typeNumber, const EntityTypeRegistration& registration)
{
    return m_registrations.emplace(typeNumber, registration).second;
}

std::unique_ptr<CEntityBase> CDatabaseFactory::Create(std::int32_t typeNumber) const
{
    const EntityTypeRegistration* registration = Find(typeNumber);
    return registration ? registration->create() : nullptr;
}

const EntityTypeRegistration* CDatabaseFactory::Find(std::int32_t typeNumber) const
{
    const auto found = m_registrations.find(typeNumber);
    return found == m_registrations.end() ? nullptr : &found->second;
}
