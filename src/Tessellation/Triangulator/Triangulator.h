#pragma once
#include <vector>

#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/GridC.h"
#include "Platform/CString.h"
#include "Tessellation/Triangulator/PSMesh.h"
#include "Tessellation/Triangulator/TriangulatorSettings.h"
#include "Tessellation/Triangulator/TrimSegment.h"

class CEntityDatabase;
class ILogContext;
class LiveWorkUnit;

// The state of the triangulation of one surface: the surface with its
// boundary curves, the settings, the two meshes of the current pass and the
// per-loop lists. Built, filled and dropped by the caller for one surface on
// one worker thread; it owns its evaluators, which no other thread may use,
// and every container lives on that thread's private heap.
class Triangulator
{
public:
    Triangulator();
    Triangulator(const Triangulator&) = delete;
    Triangulator& operator=(const Triangulator&) = delete;

    // Runs the passes with the retries and the out-of-bounds check; the
    // results are the flags and the two meshes.
    void Triangulate();
    void RunPass(bool withPS, const PSRange& uRange, const PSRange& vRange, LiveWorkUnit& unit);
    // The parameter-space extent of the boundary curves, with a margin.
    bool FindPSBox(PSRange& uRange, PSRange& vRange) const;
    void CheckCoordinates();
    // Empties both meshes, marks the surface failed and logs 1078.
    void RefuseOutOfBounds();
    // The unit, when given, is the orientation's own: its floods check it.
    void OrientRegions(const TArray<LoopPiece>& trimEdges, bool withPSInfo,
                       LiveWorkUnit* unit = nullptr);
    // After Triangulate, under child units of Unit ending at 0.902 and 0.99:
    // the result mesh moved along the surface normals (recorded in
    // OffsetMade and OffsetDistance; a failed offset moves nothing), and its
    // analysis against the surface.
    bool OffsetResult(bool useHelpDirection, const Cxyz<double>& helpDirection, double distance);
    PSMesh::SAnalysis AnalyseResult();

    // Per loop of the pass, its grids of GridMesh or TrimmedMesh vertices
    // (the mesh the result is in).
    void BuildBoundaryGrids(std::vector<std::vector<GridC>>& grids) const;
    const PSMesh& ResultMesh() const { return Oriented ? TrimmedMesh : GridMesh; }
    PSMesh& ResultMesh() { return Oriented ? TrimmedMesh : GridMesh; }

    CEntityDatabase* Database = nullptr;
    EvaluatorHolder<EvaSurface> Surface;
    EvaluatorHolder<EvaTrimmedSurface> TrimmedSurface;  // empty for an untrimmed surface
    CString Name;
    TriangulatorSettings Settings;
    PSMesh GridMesh;
    PSMesh TrimmedMesh;
    bool UsePSInfo = false;
    bool Abandoned = false;
    bool NoFacets = false;
    bool Failed = false;
    bool Oriented = false;
    bool TooLarge = false;
    // The pass ran out of the work its limits allow: the grid's refinement
    // stopped at its most triangles, or the angle improvement of its regions
    // at the work the grid's limit allows; logged as a surface too large.
    bool WorkCut = false;
    // The result was told as too large: it may not keep the tolerance, and
    // the caller measures by how much.
    bool Approximate = false;
    // The tolerance the last pass's grid kept: Tolerance, or the coarser
    // one a grid too large for its lines was refined to; 0 when the grid was
    // cut to its lines and keeps none.
    double KeptTolerance = 0;  // mm
    bool BoundaryOrientation = false;
    bool AreaUnbounded = false;
    // Per loop: its trim points in (u, v), empty without a parameter form.
    TArray<TArray<SParameterPair>> LoopPoints;
    // Per loop: its chains of GridMesh vertex codes.
    TArray<TArray<TGridC>> LoopGrids;
    LiveWorkUnit* Unit = nullptr;  // the caller's; none: a detached unit
    bool OffsetMade = false;
    double OffsetDistance = 0;  // mm

private:
    // The loops of one pass sampled: their 3-D points, and whether the one
    // loop runs along the box sides in (u, v) or none winds round anything.
    struct SSampledLoops
    {
        TArray<TArray<Cxyz<double>>> Points3D;
        bool OnBox = true;
        bool AllZeroWinding = false;
    };
    // The pieces of each loop, and what imprinting them found.
    struct SImprintedLoops
    {
        TArray<TArray<LoopPiece>> Pieces;
        bool AllCollapsed = true;
        bool WithPSInfo = true;  // every loop came with (u, v) points
        bool AllOnBox = true;
    };

    // The steps of one pass, in order.
    void ResetPass();
    // False when the grid stage gave up.
    bool BuildGrid(bool withPS, const PSRange& uRange, const PSRange& vRange, LiveWorkUnit& unit);
    bool WarnIfDegenerate() const;
    void TrimByLoops(bool withPS, bool degenerate, LiveWorkUnit& unit);
    // The boundary curves the pass trims by, as the edit-trim settings leave them.
    TArray<EvaCurve*> PassLoops() const;
    SSampledLoops SampleLoops(const TArray<EvaCurve*>& loops, bool degenerate, LiveWorkUnit& unit);
    SImprintedLoops ImprintLoops(const SSampledLoops& sampled, LiveWorkUnit& unit);
    void TriangulateRegions(const TArray<TArray<LoopPiece>>& pieces, bool withPSInfo,
                            LiveWorkUnit& unit);

    const ILogContext* LogContext() const;
    void Warn(int message) const;
};
