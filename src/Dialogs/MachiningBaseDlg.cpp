#include "Dialogs/MachiningBaseDlg.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr std::int32_t kParamDatabaseForTool = 7158;
constexpr std::int32_t kParamDatabaseIDForTool = 7159;
constexpr std::int32_t kParamToolLibraryCatalogue = 7262;
constexpr std::int32_t kParamToolLibraryToolTipID = 7263;
constexpr std::int32_t kParamDatabasesForHolder = 7203;
constexpr std::int32_t kParamDatabaseIDsForHolder = 7205;

constexpr const char* kUnlinkedName = "\"\"";
constexpr std::int32_t kUnlinkedId = -1;
constexpr const char* kUnlinkedNames = "[s: ]";
constexpr const char* kUnlinkedIds = "[i: ]";

// Values a catalogue wrote for the cutter: a new one unties tool and cutter.
constexpr std::int32_t kCutterValues[] = {6845, 6995, 7000, 7141, 7142, 7145, 7146, 7206, 7258,
                                          7275, 7386, 7455, 7456, 7457, 7530, 7539, 7556, 7804};
// ToolHolderDefinition and ToolHolderName: a new one unties tool and holder.
constexpr std::int32_t kHolderValues[] = {6968, 7157};
// ToolHolderThickness, ToolToolNumber and ToolName belong to the tool alone.
constexpr std::int32_t kToolValues[] = {6998, 7133, 7144};

template <std::size_t N> bool Holds(const std::int32_t (&ids)[N], std::int32_t id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}
}  // namespace

CMachiningBaseDlg::CMachiningBaseDlg(CEntityDatabase& database, CEntityKey planKey,
                                     std::uint32_t flags, std::int32_t toolKind)
    : CPlanBaseDlg(database, planKey), m_flags(flags), m_toolKind(toolKind)
{
}

void CMachiningBaseDlg::AddStandardPages() {}

void CMachiningBaseDlg::OnWatchedParameterChanged(std::int32_t id)
{
    if (Holds(kCutterValues, id)) {
        ClearToolLink();
        ClearCutterLink();
    } else if (Holds(kHolderValues, id)) {
        ClearToolLink();
        ClearHolderLink();
    } else if (Holds(kToolValues, id)) {
        ClearToolLink();
    }
}

void CMachiningBaseDlg::ClearToolLink()
{
    SetParameterValue(kParamDatabaseForTool, kUnlinkedName);
    SetIntParameter(kParamDatabaseIDForTool, kUnlinkedId);
}

void CMachiningBaseDlg::ClearCutterLink()
{
    SetParameterValue(kParamToolLibraryCatalogue, kUnlinkedName);
    SetIntParameter(kParamToolLibraryToolTipID, kUnlinkedId);
}

void CMachiningBaseDlg::ClearHolderLink()
{
    SetParameterValue(kParamDatabasesForHolder, kUnlinkedNames);
    SetParameterValue(kParamDatabaseIDsForHolder, kUnlinkedIds);
}
