#include "Machining/Fibre/SideProfileContacts.h"

#include <atomic>

#include "Core/Exceptions.h"
#include "Core/Messages.h"

namespace {
// Placeholder: stands until the contact kernels are installed.
class CNoSideProfileContacts final : public ISideProfileContacts
{
public:
    bool TriangleContact(const Cxyz<double> (&)[3], const CCutter&, const SSideProfileFrame&,
                         SContactInterval&) override
    {
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    }
    bool EdgeContact(const Cxyz<double>&, const Cxyz<double>&, const CCutter&,
                     const SSideProfileFrame&, SContactInterval&) override
    {
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    }
};

CNoSideProfileContacts g_none;
std::atomic<ISideProfileContacts*> g_installed{nullptr};
}  // namespace

ISideProfileContacts& SideProfileContacts()
{
    ISideProfileContacts* installed = g_installed.load();
    return installed ? *installed : g_none;
}

void InstallSideProfileContacts(ISideProfileContacts* contacts)
{
    g_installed.store(contacts);
}
