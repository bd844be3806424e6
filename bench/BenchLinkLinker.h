#pragma once
#include <limits>
#include <optional>

#include "Database/EntityDatabase.h"
#include "Display/DisplayFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/FragOrder/FragOrderFixture.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/Tools/Cutter.h"
#include "StlMesh.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/TessSurfaceCollection.h"

// The linker of the link benchmarks over one box set: one ball for the
// machining and the clearance, no protected surfaces, pattern passes, no
// level step or rise, the lead and curl radii given.
class CBenchLinker : public ILinkMoveLinker
{
public:
    CBenchLinker(EvaBoxSet& surfaces, const CCutter& cutter, const SampleSpacingTest& spacing,
                 CEntityDatabase& database, double leadRadius = 2, double curlRadius = 0)
        : m_surfaces(surfaces), m_cutter(cutter), m_spacing(spacing), m_database(database),
          m_leadRadius(leadRadius), m_curlRadius(curlRadius)
    {
    }
    const CCutter& MachiningCutter() const override { return m_cutter; }
    const CCutter& ClearanceCutter() const override { return m_cutter; }
    EvaBoxSet& SurfacesBoxSet() override { return m_surfaces; }
    EvaBoxSet* ProtectedBoxSet() override { return nullptr; }
    std::int32_t PassesFamily() const override { return 1; }
    bool HorizontalAreaRegions() const override { return false; }
    double LeadInRadius() const override { return m_leadRadius; }
    double LeadOutRadius() const override { return m_leadRadius; }
    double LevelStep() const override { return 0; }
    double LevelHeightAbove(const CFragQueries&) override { return 0; }
    double RampHeightOffset() const override { return 0; }
    double CurlOverRadius() const override { return m_curlRadius; }
    double CurlDownRadius() const override { return m_curlRadius; }
    SDropContact DropLinkCutter(const Cxyz<double>& point, double startHeight) override
    {
        return ::DropLinkCutter(m_surfaces, m_cutter, m_cutter, true, point, startHeight);
    }
    const SampleSpacingTest& SpacingTest() const override { return m_spacing; }
    CEntityDatabase& Database() override { return m_database; }
    double SurfaceRampTangentFactor() override { return 5; }
    double LowestLinkHeight() override { return -std::numeric_limits<double>::infinity(); }
    // An abandoned link rises to the surfaces' top.
    double ClearancePlaneHeight() const override { return m_surfaces.GetExtents().zmax; }

private:
    EvaBoxSet& m_surfaces;
    const CCutter& m_cutter;
    const SampleSpacingTest& m_spacing;
    CEntityDatabase& m_database;
    double m_leadRadius;
    double m_curlRadius;
};

// The model of the link benchmarks: ../shared/bench/mount_rush.stl welded
// into one triangulated surface, its box set filed for a ball of the given
// radius over the model's box widened by 6 with cells of 2.0, that ball, and
// the spacing test of finishing (0.05 to 0.5 mm). A model that could not be
// made leaves its reason in `error` and no set.
struct SBenchLinkModel
{
    explicit SBenchLinkModel(double radius)
    {
        const auto facets = BenchModel();
        if (facets.empty()) {
            error = "../shared/bench/mount_rush.stl is missing or short";
            return;
        }
        model = WeldFacets(facets);
        const CEntityKey surface = MakeTriangulatedSurface(database, model.vertices, {model.words});
        const CEntityKey collection =
            MakeCollection<CTessSurfaceCollection>(database, {surface}, kTypeTessSurfaceCollection);
        FloatBox box = model.box;
        box.xmin -= 6, box.xmax += 6, box.ymin -= 6, box.ymax += 6, box.zmin -= 6, box.zmax += 6;
        set.emplace(database, collection, Quaternion{0, 0, 0, 1}, 0);
        set->BuildForCutter(box.zmin, radius, radius, box, 2.0f);
        if (!set->built) {
            error = "the set was not built";
            set.reset();
            return;
        }
        cutter.InitFromRadii(radius, radius);
        spacing.emplace(0.05, 0.5, -1, -1, cutter, -1, -1);
    }

    SWeldedMesh model;
    SOrderFixture fixture;
    CEntityDatabase& database = fixture.database;
    std::optional<EvaBoxSet> set;
    CCutter cutter;
    std::optional<SampleSpacingTest> spacing;
    const char* error = nullptr;
};
