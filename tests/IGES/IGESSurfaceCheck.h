#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Support/FaceTriangulation.h"
#include "plans/Utility/DetectTopPlans.h"
#include "IGESTestFiles.h"

// A surface written out from its entity's formula, independent of the
// evaluators: the position at (u, v) over the parameter box.
struct SDirectSurface
{
    std::function<Cxyz<double>(double, double)> position;
    double u0, u1, v0, v1;
    // What the evaluator's derivatives are per: 1 per unit of the
    // parameter; 180 / pi for angles in degrees whose derivatives are per
    // radian, as those of the analytic surfaces are.
    double perU = 1, perV = 1;
};

// The evaluator of any geometry entity through the factory.
inline CEvaluatorHolder EntityEvaluator(CEntityDatabase& database, CEntityKey key)
{
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    return CEvaluatorHolder(
        CreateGeometryEvaluator(database, key, noWorkPlane, 0, false, noSurface, 0, noPlacement));
}

// The Global section of a file in millimetres, so that the tessellation
// (in mm) and the file's numbers compare directly.
inline std::string MillimetreGlobal()
{
    return IGESGlobal("Kavrel test writer", ",2,2HMM,1,0.1,15H20261215.120000,0.001,100.0,"
                                            "4Hnone,4Hnone,11,0,15H20261215.120000;");
}

// The surface evaluator of an entity.
inline EvaluatorHolder<EvaSurface> SurfaceEvaluator(CEntityDatabase& database, CEntityKey key)
{
    EvaluatorHolder<EvaSurface> surface;
    surface.Assign(EntityEvaluator(database, key));
    return surface;
}

// The evaluator against the formula at random parameters: positions within
// tolerance, derivatives against central differences of the formula.
inline void ExpectEvaluatorFollowsFormula(EvaSurface& surface, const SDirectSurface& direct,
                                          double tolerance, int samples = 1000)
{
    std::mt19937 random(149);
    std::uniform_real_distribution<double> unit(0, 1);
    const double hu = (direct.u1 - direct.u0) * 1e-6;
    const double hv = (direct.v1 - direct.v0) * 1e-6;
    double worstPosition = 0;
    double worstDerivative = 0;
    for (int i = 0; i < samples; ++i) {
        const double u = direct.u0 + (direct.u1 - direct.u0) * unit(random);
        const double v = direct.v0 + (direct.v1 - direct.v0) * unit(random);
        worstPosition =
            std::max(worstPosition, Length(surface.Position(u, v) - direct.position(u, v)));
        const double ua = std::max(direct.u0, u - hu), ub = std::min(direct.u1, u + hu);
        const double va = std::max(direct.v0, v - hv), vb = std::min(direct.v1, v + hv);
        const Cxyz<double> du =
            (direct.position(ub, v) - direct.position(ua, v)) * (direct.perU / (ub - ua));
        const Cxyz<double> dv =
            (direct.position(u, vb) - direct.position(u, va)) * (direct.perV / (vb - va));
        // Relative to the derivative's size, the difference quotient's error
        // is far below this.
        worstDerivative = std::max(
            {worstDerivative, Length(surface.DerivativeU(u, v) - du) / std::max(Length(du), 1.0),
             Length(surface.DerivativeV(u, v) - dv) / std::max(Length(dv), 1.0)});
    }
    EXPECT_LE(worstPosition, tolerance);
    EXPECT_LE(worstDerivative, 1e-4);
}

// The distance from p to the formula's surface: Gauss-Newton from (u, v) to
// the nearest point, kept in the parameter box. Every step's point bounds
// the distance, so a step that the box's edge turns aside cannot make it
// larger than one already found.
inline double DistanceToFormula(const SDirectSurface& direct, const Cxyz<double>& p, double u,
                                double v)
{
    const double hu = (direct.u1 - direct.u0) * 1e-7;
    const double hv = (direct.v1 - direct.v0) * 1e-7;
    double nearest = Length(p - direct.position(u, v));
    for (int iteration = 0; iteration < 30; ++iteration) {
        const Cxyz<double> s = direct.position(u, v);
        nearest = std::min(nearest, Length(p - s));
        const double ua = std::max(direct.u0, u - hu), ub = std::min(direct.u1, u + hu);
        const double va = std::max(direct.v0, v - hv), vb = std::min(direct.v1, v + hv);
        const Cxyz<double> su = (direct.position(ub, v) - direct.position(ua, v)) / (ub - ua);
        const Cxyz<double> sv = (direct.position(u, vb) - direct.position(u, va)) / (vb - va);
        const Cxyz<double> r = p - s;
        const double a = Dot(su, su), b = Dot(su, sv), c = Dot(sv, sv);
        const double det = a * c - b * b;
        if (!(det > 0))
            break;
        const double du = (c * Dot(su, r) - b * Dot(sv, r)) / det;
        const double dv = (a * Dot(sv, r) - b * Dot(su, r)) / det;
        u = std::clamp(u + du, direct.u0, direct.u1);
        v = std::clamp(v + dv, direct.v0, direct.v1);
        if (std::abs(du) <= hu && std::abs(dv) <= hv)
            break;
    }
    return std::min(nearest, Length(p - direct.position(u, v)));
}

// The face triangulated at tolerance: every inside vertex on the formula's
// surface at its own parameters, and every triangle's middle within the
// tolerance of the surface.
inline void ExpectTessellationOnFormula(CEntityDatabase& database,
                                        const EvaluatorHolder<EvaTrimmedSurface>& face,
                                        const SDirectSurface& direct, double tolerance)
{
    Triangulator triangulator;
    ASSERT_TRUE(TriangulateFaceMesh(triangulator, database, face, tolerance));
    const PSMesh& mesh = triangulator.ResultMesh();
    double worstVertex = 0;
    double worstMiddle = 0;
    std::size_t inside = 0;
    for (const PSTriangle& t : mesh.Triangles) {
        if (t.Inside != kInsideTrimmed)
            continue;
        ++inside;
        Cxyz<double> middle{0, 0, 0};
        double mu = 0, mv = 0;
        for (int k = 0; k < 3; ++k) {
            const PSVertex& p = mesh.Vertices[static_cast<std::size_t>(t.Vertices[k])];
            const Cxyz<double> xyz{p.X, p.Y, p.Z};
            worstVertex = std::max(worstVertex, Length(xyz - direct.position(p.U, p.V)));
            middle = middle + xyz / 3.0;
            mu += p.U / 3;
            mv += p.V / 3;
        }
        worstMiddle = std::max(worstMiddle, DistanceToFormula(direct, middle, mu, mv));
    }
    EXPECT_GT(inside, 0u);
    EXPECT_LE(worstVertex, tolerance);
    EXPECT_LE(worstMiddle, tolerance);
}

// The top-level surfaces of what the fixture loaded, by the rules of the
// detect-top plan: untrimmed candidates without the referenced ones, then
// the trimmed candidates.
inline std::vector<CEntityKey> TopLevelSurfaces(SIGESLoadFixture& load)
{
    CEntityKey plan = kNoEntity;
    EXPECT_TRUE(load.log.database.CreateEntity(kTypeDetectTopEntitiesPlan, plan));
    EvaDetectTopEntitiesPlan detect(load.log.database, plan);
    EntityList references(false), untrimmed(false), trimmed(false);
    for (const CEntityKey key : load.loaded.Elements())
        detect.CheckSurfaceEntity(key, references, untrimmed, trimmed, false, false);
    std::vector<CEntityKey> top;
    for (const CEntityKey key : untrimmed.Elements())
        if (std::find(references.Elements().begin(), references.Elements().end(), key) ==
                references.Elements().end() &&
            std::find(top.begin(), top.end(), key) == top.end())
            top.push_back(key);
    for (const CEntityKey key : trimmed.Elements())
        if (std::find(top.begin(), top.end(), key) == top.end())
            top.push_back(key);
    return top;
}

// The trimmed surface evaluator of a face entity (144, 143, 510).
inline EvaluatorHolder<EvaTrimmedSurface> TrimmedEvaluator(CEntityDatabase& database,
                                                           CEntityKey key)
{
    EvaluatorHolder<EvaTrimmedSurface> face;
    face.Assign(EntityEvaluator(database, key));
    return face;
}
