/*
 * Holds one process-wide pointer to an installed gouge choice and falls back to a built-in one
 * that answers without asking. The pointer is atomic, so one thread may install while another
 * asks.
 */
#include "plans/Drilling/DrillingGougeChoice.h"

#include <atomic>

namespace {
class CUnattendedGougeChoice final : public IDrillingGougeChoice
{
public:
    EDrillingGougeAnswer Choose(const CEntityDatabase*, const CString&, const CString&) override
    {
        return EDrillingGougeAnswer::kOmitHole;
    }
};

CUnattendedGougeChoice g_unattended;
std::atomic<IDrillingGougeChoice*> g_installed{nullptr};
}  // namespace

IDrillingGougeChoice& DrillingGougeChoice()
{
    IDrillingGougeChoice* installed = g_installed.load();
    return installed ? *installed : g_unattended;
}

void SetDrillingGougeChoice(IDrillingGougeChoice* choice)
{
    g_installed.store(choice);
}
