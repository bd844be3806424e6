#pragma once
#include <vector>

#include "Platform/CString.h"

// The external KPOST post-processors: their installation and list tool.
// Placeholder: the list tool is not run yet; no post-processor is listed.
class CKPOSTInterface
{
public:
    class CKPOSTPostProcessor
    {
    public:
        const CString& GetName() const { return m_name; }

        CString m_name;
        CString m_extension;
        CString m_description;
    };

    // Fills the list; false when it could not be made.
    bool GetPostProcessors(std::vector<CKPOSTPostProcessor>& list);
};
