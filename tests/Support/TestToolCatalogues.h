#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Machining/Tools/ToolCatalogueLookup.h"
#include "Machining/Tools/ToolDefinitions.h"

// Catalogues held in memory; the stacking answers a fixed outline and keeps
// the expression it was asked.
class CTestCatalogues final : public IToolCatalogueLookup
{
public:
    CTestCatalogues() { InstallToolCatalogues(this); }
    ~CTestCatalogues() override { InstallToolCatalogues(nullptr); }

    bool FindHolderSegment(const CString& catalogue, std::int32_t id,
                           CHolderSegment& segment) override
    {
        const auto found = segments.find({catalogue, id});
        if (found == segments.end())
            return false;
        segment = found->second;
        return true;
    }
    bool FindCutter(const CString& catalogue, std::int32_t id, CCutterDefinition& cutter) override
    {
        const auto found = cutters.find({catalogue, id});
        if (found == cutters.end())
            return false;
        cutter = found->second;
        return true;
    }
    bool EvaluateRealList(const CString& expression, RealList& result) override
    {
        expressions.push_back(expression);
        result = joined;
        return true;
    }

    void AddSegment(const CString& catalogue, std::int32_t id, const CString& name,
                    const RealList& outline)
    {
        CHolderSegment& segment = segments[{catalogue, id}];
        segment.Catalogue = catalogue;
        segment.CatalogueID = id;
        segment.Name = name;
        segment.Definition = outline;
    }

    std::map<std::pair<CString, std::int32_t>, CHolderSegment> segments;
    std::map<std::pair<CString, std::int32_t>, CCutterDefinition> cutters;
    RealList joined;
    std::vector<CString> expressions;
};
