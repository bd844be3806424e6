/*
 * Holds only the address of the installed services, which must outlive every later
 * DatabaseServices call, and throws until some are installed.
 */
#include "Database/DatabaseServices.h"

#include <stdexcept>

namespace {
const IDatabaseServices* g_services = nullptr;
}  // namespace

void InstallDatabaseServices(const IDatabaseServices& services)
{
    g_services = &services;
}

const IDatabaseServices& DatabaseServices()
{
    if (!g_services)
        throw std::logic_error("no database services are installed");
    return *g_services;
}
