/*
 * Builds a database scene for the area detection tests: a mesh, a plan bound to it and to a box
 * boundary, and readers for the results. A test makes the surfaces, hands them to MakeAreaPlan,
 * runs an evaluator on the returned plan, then reads the outlines with Loops and the messages with
 * LinesWith. MakeAreaPlan puts the Boundaries output first in the plan, and OutputOf and Loops
 * rely on that place.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessBoundary.h"
#include "plans/Boundary/AreaDetectionPlans.h"
#include "plans/Boundary/EvaAreaDetectPlans.h"
#include "plans/Framework/MachiningBaseFixture.h"

using AreaTexts = std::vector<std::pair<std::int32_t, CString>>;

// Area detection plans over meshes built in code, inside one box of
// boundaries, with their Boundaries collection and the loops they wrote.
struct SAreaDetectionDatabase : SMachiningBaseDatabase
{
    // The hemisphere of the radius on the plane z = 0 about the origin, its
    // facets within the chord tolerance, with a ring edge at every multiple
    // of 30 degrees from the pole so that the slope limits meet edges.
    CEntityKey HemisphereOnPlane(double radius, double chord, float plane = 40)
    {
        const double turn = std::acos(-1.0) * 2;
        // A chord spanning an angle s sags by radius * (1 - cos(s / 2)), and this solves for s.
        // Radius 20 and chord 0.001 give a step of about 0.02 radians. The chord must be positive,
        // or the step is zero and divides the counts below.
        const double step = 2 * std::acos(1 - chord / radius);
        // Rounded up for each 30 degrees rather than for the whole quarter, so that a ring falls
        // exactly on 30 and 60 degrees. A step of 0.02 gives 26.2, hence 27 per thirty, 81 rings
        // and 315 points around.
        const int perThirty = static_cast<int>(std::ceil(turn / 12 / step));
        const int rings = 3 * perThirty;
        const int around = static_cast<int>(std::ceil(turn / step));
        std::vector<Cxyz<float>> vertices{{0, 0, static_cast<float>(radius)}};
        for (int k = 1; k <= rings; ++k) {
            const double polar = turn / 4 * k / rings;
            for (int i = 0; i < around; ++i) {
                const double a = turn * i / around;
                vertices.push_back({static_cast<float>(radius * std::sin(polar) * std::cos(a)),
                                    static_cast<float>(radius * std::sin(polar) * std::sin(a)),
                                    static_cast<float>(radius * std::cos(polar))});
            }
        }
        // Vertex 0 is the pole and ring k starts at 1 + (k - 1) * around. The modulo joins the
        // last facet of a ring to its first point, so callers may pass i + 1 without a check.
        const auto at = [&](int ring, int i) {
            return static_cast<std::uint32_t>(1 + (ring - 1) * around + (i % around));
        };
        // The head word already carries the first vertex index, here 0 for the pole. The first
        // triangle of the fan therefore adds two indices and the later ones three; pushing the
        // pole for i = 0 as well would shift the whole list by one.
        std::vector<std::uint32_t> words{FacetRunStart(kRunTriangleList, 0)};
        for (int i = 0; i < around; ++i) {
            if (i != 0)
                words.push_back(0);
            words.insert(words.end(), {at(1, i), at(1, i + 1)});
        }
        // Splits each quad between two rings along the same diagonal. The corners run
        // anticlockwise seen from outside, as in the fan at the pole and on the plane, so the
        // facets of both surfaces face outwards or up.
        for (int k = 1; k < rings; ++k)
            for (int i = 0; i < around; ++i)
                words.insert(words.end(), {at(k, i), at(k + 1, i), at(k + 1, i + 1), at(k, i),
                                           at(k + 1, i + 1), at(k, i + 1)});
        const CEntityKey sphere = MakeTriangulatedSurface(database, vertices, {words});
        const CEntityKey base = MakeTriangulatedSurface(
            database,
            {{-plane, -plane, 0}, {plane, -plane, 0}, {plane, plane, 0}, {-plane, plane, 0}},
            {{FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 2, 3}});
        CEntityKey key = kNoEntity;
        {
            // The holder fills in key, which starts as no entity, and its block ends before the
            // key is committed.
            CEntityHolderW<CTessSurfaceCollection> collection(&database, kTypeTessSurfaceCollection,
                                                              key);
            collection->AddKey(sphere);
            collection->AddKey(base);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // The plan of the kind with a Ø6 ball unless the texts say otherwise,
    // its Boundaries output an empty collection.
    CEntityKey MakeAreaPlan(std::int32_t kind, CEntityKey surfaces, const FloatBox& box,
                            AreaTexts texts = {})
    {
        AreaTexts all = {{ToolParam::ToolCutterDiameter, "6"}, {ToolParam::ToolCornerRadius, "3"}};
        // The texts are applied in order, so a caller's text for the same parameter comes after
        // the ball's default and replaces it.
        all.insert(all.end(), texts.begin(), texts.end());
        CEntityKey plan = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kind), plan))
            throw std::runtime_error("no plan of kind " + std::to_string(kind));
        const CEntityKey output =
            MakeCollection<CTessBoundaryCollection>(kTypeTessBoundaryCollection);
        Edit(plan, [&](CPlanBase& p) {
            // Goes in front of outputs the plan may already have, because OutputOf takes the first
            // one.
            p.Outputs().insert(p.Outputs().begin(), {static_cast<std::uint32_t>(kOutputBoundaries),
                                                     kOutputKind, output, false});
            for (const auto& [id, text] : all) {
                CParameterDefinition* definition = p.FindParameter(id);
                // Throws on a parameter the plan does not declare, so that a test cannot run on
                // with a setting that was silently dropped.
                if (!definition)
                    throw std::runtime_error("the plan does not declare " + std::to_string(id));
                definition->defaultText = text;
            }
        });
        BindInput(plan, MachParam::ConstraintBoundaries,
                  MakeSourcePlan(kOutputBoundaries, MakeBoundaries({box})));
        BindInput(plan, MachParam::Surfaces, MakeSourcePlan(kOutputTessellations, surfaces));
        return plan;
    }

    CEntityKey OutputOf(CEntityKey plan)
    {
        CEntityHolderR<CPlanBase> held(&database, plan);
        return held->Outputs().front().key;
    }

    // The loops written, one a boundary, as the points of its passes.
    std::vector<std::vector<Cxyz<float>>> Loops(CEntityKey plan)
    {
        std::vector<std::vector<Cxyz<float>>> loops;
        CEntityHolderR<CEntityCollection> collection(&database, OutputOf(plan));
        for (const CEntityKey frag : collection->GetMembers().Elements()) {
            CEntityHolderR<CToolpathFrag> held(&database, frag);
            // The output holds toolpath frags rather than boundaries; the boundary is reached
            // through each frag's toolpathKey.
            CEntityHolderR<CTessBoundary> boundary(&database, held->toolpathKey);
            std::vector<Cxyz<float>> loop;
            // A pass stores indices into the boundary's shared points. Several passes of one
            // boundary are joined into a single loop, with no mark where one ends and the next
            // starts.
            for (const GridC& pass : boundary->passes)
                for (std::uint64_t i = 0; i < pass.count; ++i)
                    loop.push_back(boundary->points.Point(pass.GetGridVal(i).PointIndex()));
            loops.push_back(std::move(loop));
        }
        return loops;
    }

    // Counts log texts that contain the part, so a text with the part twice still counts once. The
    // match is exact, spaces and case included.
    std::size_t LinesWith(const std::string& part)
    {
        std::size_t count = 0;
        for (const std::string& text : log.window.Texts())
            if (text.find(part) != std::string::npos)
                ++count;
        return count;
    }
};
