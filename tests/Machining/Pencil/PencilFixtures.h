#pragma once
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "Evaluator/EvaluatorFactory.h"
#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"

using PencilFacet = std::array<Cxyz<float>, 3>;
// Faces of a part, each its own triangulated surface: faces that meet at a
// sharp edge share no vertex, so that no vertex normal is averaged across it.
using PencilMesh = std::vector<std::vector<PencilFacet>>;

// The two triangles of the quad a, b, c, d (in order round it).
inline void AddQuad(std::vector<PencilFacet>& facets, Cxyz<float> a, Cxyz<float> b, Cxyz<float> c,
                    Cxyz<float> d)
{
    facets.push_back({a, b, c});
    facets.push_back({a, c, d});
}

// The planes z = |y| over x in [x0, x1], y in [-half, half].
inline PencilMesh VGrooveFacets(float x0, float x1, float half)
{
    PencilMesh mesh(2);
    AddQuad(mesh[0], {x0, -half, half}, {x1, -half, half}, {x1, 0, 0}, {x0, 0, 0});
    AddQuad(mesh[1], {x0, 0, 0}, {x1, 0, 0}, {x1, half, half}, {x0, half, half});
    return mesh;
}

// The outline of the rectangle [x0, x1] x [y0, y1] with its corners rounded
// to the radius, counterclockwise, each corner in steps chords.
inline std::vector<Cxyz<float>> RoundedOutline(float x0, float y0, float x1, float y1, float radius,
                                               int steps, float z)
{
    const double quarter = std::acos(-1.0) / 2;
    const float cx[4] = {x1 - radius, x1 - radius, x0 + radius, x0 + radius};
    const float cy[4] = {y0 + radius, y1 - radius, y1 - radius, y0 + radius};
    std::vector<Cxyz<float>> points;
    for (int corner = 0; corner < 4; ++corner)
        for (int k = 0; k <= steps; ++k) {
            const double a = (corner - 1) * quarter + quarter * k / steps;
            points.push_back({cx[corner] + radius * static_cast<float>(std::cos(a)),
                              cy[corner] + radius * static_cast<float>(std::sin(a)), z});
        }
    return points;
}

// A box pocket with rounded corners: the floor [x0, x1] x [y0, y1] at z 0
// inside vertical walls of height top, and the part's top face around it
// out to the margin.
inline PencilMesh PocketFacets(float x0, float y0, float x1, float y1, float top, float margin)
{
    const float radius = std::min(x1 - x0, y1 - y0) / 4;
    const std::vector<Cxyz<float>> floor = RoundedOutline(x0, y0, x1, y1, radius, 8, 0);
    const std::vector<Cxyz<float>> rim = RoundedOutline(x0, y0, x1, y1, radius, 8, top);
    const std::vector<Cxyz<float>> outer =
        RoundedOutline(x0 - margin, y0 - margin, x1 + margin, y1 + margin, radius + margin, 8, top);
    const Cxyz<float> centre{(x0 + x1) / 2, (y0 + y1) / 2, 0};
    PencilMesh mesh(3);
    const std::size_t n = floor.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t m = (k + 1) % n;
        mesh[0].push_back({centre, floor[k], floor[m]});
        AddQuad(mesh[1], floor[k], floor[m], rim[m], rim[k]);
        AddQuad(mesh[2], rim[k], outer[k], outer[m], rim[m]);
    }
    return mesh;
}

// A flat square [x0, x1]^2 at height z.
inline PencilMesh FlatFacets(float x0, float x1, float z)
{
    PencilMesh mesh(1);
    AddQuad(mesh[0], {x0, x0, z}, {x1, x0, z}, {x1, x1, z}, {x0, x1, z});
    return mesh;
}

// A closed rectangular boundary as a built raw tool box set.
struct SPencilBoundary
{
    SPencilBoundary(float x0, float y0, float x1, float y1)
    {
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        std::vector<CGridVal> codes;
        for (const auto& c : corners) {
            points.AppendPoint({c[0], c[1], 0});
            codes.emplace_back(static_cast<std::uint64_t>(points.PointCount() - 1));
        }
        codes.push_back(codes.front());
        grid = TGridC(codes.data(), codes.size());
        grid.closed = true;
        row = FGridC(grid);
        set = std::make_unique<ToolBoxSetRaw>(FMsArray(points), &row, 1, -1, true, true, true);
        set->BuildToolBoxSetRoundEverything(false, std::max(x1 - x0, y1 - y0) / 8, 0);
    }
    TMsArray points;
    TGridC grid;
    FGridC row;
    std::unique_ptr<ToolBoxSetRaw> set;
};

// The limits of a pencil run, as a pencil passes plan gives them.
struct SPencilLimits
{
    double minimum = 0.02;        // StepMinHorizontalChange, PencilBiTangentMinHorizontalChange
    double cell = 2.5;            // PencilCellResolution
    double chord = 0.3472963553;  // 2 sin(10 degrees): a normal change of 20 degrees
    double stepforward = 2.0;     // PencilBiTangentMaxVerticalStepforward
    double tolerance = 0.01;      // StepMachTolerance
    double maxStep = 1.0;         // MaxHorizontalStepChange
    double stepChord = 0.0698;    // StepContactPointChordChange, about 4 degrees
    double maxVertical = 0.5;     // StepMaxVerticalChange
};

// The owner of a net over a mesh: its triangle box set for the cutter, the
// boundary and the cutter grown by the overthickness for the drops.
class CMeshPencilOwner : public IPencilNetOwner
{
public:
    CMeshPencilOwner(const PencilMesh& mesh, const SPencilBoundary& boundary, double radius,
                     double corner, double overthickness, float floor)
        : m_boundary(boundary), m_cutter(CutterFromRadii(radius, corner)),
          m_dropCutter(CutterFromRadii(radius + overthickness, corner + overthickness)),
          m_zero(overthickness == 0)
    {
        std::vector<CEntityKey> faces;
        for (const std::vector<PencilFacet>& face : mesh)
            faces.push_back(MakeFacets(m_database, face));
        m_collection = MakeSurfaceCollection(m_database, faces);
        float box[7] = {6, 1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
        for (const std::vector<PencilFacet>& face : mesh)
            for (const PencilFacet& f : face)
                for (const Cxyz<float>& p : f) {
                    box[1] = std::min(box[1], p.x);
                    box[2] = std::max(box[2], p.x);
                    box[3] = std::min(box[3], p.y);
                    box[4] = std::max(box[4], p.y);
                    box[5] = std::min(box[5], p.z);
                    box[6] = std::max(box[6], p.z);
                }
        m_surfaces =
            std::make_unique<EvaBoxSet>(m_database, m_collection, IdentityOrientation(), 0);
        m_surfaces->BuildForCutter(
            floor, radius + overthickness, corner + overthickness,
            {static_cast<std::int32_t>(box[0]), box[1], box[2], box[3], box[4], box[5], box[6]},
            1.0f);
    }

    ToolBoxSet& PencilToolBoxSet() override { return *m_boundary.set; }
    EvaBoxSet& PencilSurfaces() override { return *m_surfaces; }
    const CCutter& PencilDropCutter() const override { return m_dropCutter; }
    const CCutter& PencilCutter() const override { return m_cutter; }
    bool PencilOverthicknessIsZero() const override { return m_zero; }
    std::int32_t AdjustContactPoint(CSCutL&) override { return 0; }
    bool NodeInRange(const CSCutLB&) override { return true; }

    SampleSpacingTest BiTangentTest(const SPencilLimits& l) const
    {
        return SampleSpacingTest(l.minimum, l.cell, l.chord, l.stepforward, m_dropCutter, -1, -1);
    }
    SampleSpacingTest StepTest(const SPencilLimits& l) const
    {
        SampleSpacingTest test(l.minimum, l.maxStep, l.stepChord, l.maxVertical, m_dropCutter, -1,
                               -1);
        test.cuspLimit = l.tolerance;
        test.chordTolerance = l.tolerance;
        return test;
    }

private:
    const SPencilBoundary& m_boundary;
    CEntityDatabase m_database;
    CEntityKey m_collection;
    std::unique_ptr<EvaBoxSet> m_surfaces;
    CCutter m_cutter;
    CCutter m_dropCutter;
    bool m_zero;
};
