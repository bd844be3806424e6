#include "plans/Framework/ParameterFactory.h"

namespace {
const CString kNoName;
}  // namespace

CParameterFactory::CParameterFactory()
{
    // A unique insert: a repeated id would keep its first name.
    for (const SParameterName& row : ParameterNameRows())
        m_names.emplace(row.id, row.name);
}

CParameterFactory::~CParameterFactory()
{
    m_names.clear();
}

const CString& CParameterFactory::GetName(std::int32_t parameterId) const
{
    const auto found = m_names.find(parameterId);
    return found == m_names.end() ? kNoName : found->second;
}
