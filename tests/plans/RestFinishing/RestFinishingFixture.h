#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Machining/Pencil/PencilFixtures.h"
#include "plans/Framework/MachiningBaseFixture.h"
#include "plans/RestFinishing/EvaRestFinishingPassesPlan.h"
#include "plans/RestFinishing/RestFinishingPassesPlan.h"

using RestTexts = std::vector<std::pair<std::int32_t, CString>>;

// Rest finishing plans over small meshes, each face its own surface, inside
// one box of boundaries.
struct SRestFinishingDatabase : SMachiningBaseDatabase
{
    CEntityKey SurfacesOf(const PencilMesh& mesh)
    {
        std::vector<CEntityKey> faces;
        for (const std::vector<PencilFacet>& face : mesh)
            faces.push_back(MakeFacets(database, face));
        return MakeSurfaceCollection(database, faces);
    }

    // A Ø6 ball tool unless the texts say otherwise.
    CEntityKey MakeRestPlan(const PencilMesh& mesh, const FloatBox& box, RestTexts texts = {})
    {
        RestTexts all = {{ToolParam::ToolCutterDiameter, "6"}, {ToolParam::ToolCornerRadius, "3"}};
        all.insert(all.end(), texts.begin(), texts.end());
        return MakeKindPlan(kTypeRestFinishingPassesPlan, all, MakeBoundaries({box}),
                            SurfacesOf(mesh));
    }

    std::unique_ptr<EvaRestFinishingPassesPlan> Evaluator(CEntityKey plan)
    {
        return std::make_unique<EvaRestFinishingPassesPlan>(database, plan);
    }

    std::size_t LinesWith(const std::string& part)
    {
        std::size_t count = 0;
        for (const std::string& text : log.window.Texts())
            if (text.find(part) != std::string::npos)
                ++count;
        return count;
    }

    // The scratch toolpaths and frags the contact paths could leave.
    std::size_t ToolpathEntities()
    {
        return database.GetEntityStore().GetKeysOfType(5076).Size() +
               database.GetEntityStore().GetKeysOfType(5087).Size();
    }
};

// The V groove z = |y| along x, its boundary x 5..45, y -9..11.
inline PencilMesh Groove()
{
    return VGrooveFacets(-10, 60, 30);
}
inline FloatBox GrooveBox()
{
    return SMachiningBaseDatabase::Box(5, 45, -9, 11);
}
