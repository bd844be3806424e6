#pragma once
#include <cstdint>

#include "Dialogs/PlanBaseDlg.h"

// Dialog flags of the machining plan dialogs.
inline constexpr std::uint32_t kMachiningDlgViewOnly = 1;
inline constexpr std::uint32_t kMachiningDlgTechnology = 2;
inline constexpr std::uint32_t kMachiningDlgSelectable = 8;
// The flags the dialog kinds pass.
inline constexpr std::uint32_t kMachiningDlgPasses = 14;
inline constexpr std::uint32_t kMachiningDlgAreaDetection = 12;
inline constexpr std::uint32_t kMachiningDlgFiveAxisConversion = 6;
inline constexpr std::uint32_t kMachiningDlgToolholder = 4;

// Tool kinds, the tool categories of the machining dialogs.
inline constexpr std::int32_t kToolKindNone = 0;
inline constexpr std::int32_t kToolKindMillingCutter = 1;

// The dialog of every machining plan kind: it keeps the plan's tool, cutter
// and holder parameters tied to the tool catalogues, so that typing a new
// value for one that a catalogue wrote unties the link. Threads as
// CPlanBaseDlg.
// Placeholder: the five tool pages, the catalogue checks of the window's
// initialisation, the recent-tools record and the body-value operations are
// missing; on the plan-building road only parameter texts are written.
class CMachiningBaseDlg : public CPlanBaseDlg
{
public:
    CMachiningBaseDlg(CEntityDatabase& database, CEntityKey planKey, std::uint32_t flags,
                      std::int32_t toolKind);

    // Appends the standard tool pages before a derived dialog's own.
    // Placeholder: the tool pages are missing, so it appends none.
    void AddStandardPages();
    void OnWatchedParameterChanged(std::int32_t id) override;

    void ClearToolLink();
    void ClearCutterLink();
    void ClearHolderLink();

    std::uint32_t GetFlags() const { return m_flags; }
    std::int32_t GetToolKind() const { return m_toolKind; }

private:
    std::uint32_t m_flags;
    std::int32_t m_toolKind;
};
