#include "Machining/Tools/MaterialList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "Core/Exceptions.h"
#include "Core/NumberText.h"
#include "Machining/Tools/CatalogueFileAction.h"
#include "Machining/Tools/ToolCatalogueSinks.h"
#include "Machining/Tools/ToolDatabaseArchive.h"

namespace {
constexpr int kColumnCount = 3;
}  // namespace

CMaterialList::CMaterialList(CString path) : m_path(std::move(path)) {}

bool CMaterialList::Load()
{
    std::error_code error;
    if (m_path.empty() || !std::filesystem::exists(m_path.c_str(), error))
        return false;
    SMaterialFile file;
    const bool read =
        CatalogueFileActionSucceeds([&] { return ReadMaterialFileEitherCounts(m_path, file); });
    m_loadFailed = !read;
    if (!read)
        return false;
    m_nextId = file.nextId;
    for (auto& [id, material] : file.materials)
        m_materials.insert_or_assign(id, std::move(material));
    return true;
}

bool CMaterialList::Save()
{
    if (m_path.empty() || m_loadFailed)
        return false;
    SMaterialFile file;
    file.path = m_path;
    file.nextId = m_nextId;
    file.materials = m_materials;
    return CatalogueFileActionSucceeds([&] {
        WriteMaterialFile(m_path, file);
        return true;
    });
}

void CMaterialList::FillMaterialList(IListSink& list) const
{
    for (const auto& [id, material] : m_materials) {
        const int row =
            list.InsertItem(list.GetItemCount(), FormatInt(material.Number), IListSink::kNoImage);
        list.SetItemData(row, material.Number);
        list.SetItemText(row, 1, material.Name);
        list.SetItemText(row, 2, material.GetCuttingSpeedText());
    }
    for (int column = 0; column < kColumnCount; ++column)
        list.SetColumnWidth(column, std::max(list.ContentsWidth(column), list.HeaderWidth(column)));
    // The number travels with the row but is not shown.
    list.SetColumnWidth(0, 0);
}
