/*
 * Round-trips the B-rep, trimming and subfigure entities through an archive. One table of filled
 * samples feeds two shared checks, that a class loads what it saved and that it refuses versions
 * it does not know. The last test bypasses saving: it writes a loop record number by number and
 * lets Load read it back, which pins the field order and the 4-byte widths as well as the values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "IGES/IGESBRepEntities.h"
#include "IGES/IGESSubfigures.h"
#include "IGES/IGESTrimmingEntities.h"
#include "IGESArchiveTestSupport.h"

namespace {

// Builds the samples afresh for each call. The keys are plain numbers with no entities behind
// them, so a sample serves for saving and loading but not for resolving. Counts must agree with
// the lengths of the arrays they describe.
std::vector<SClass> Classes()
{
    return {
        Filled<IGESVertexList>("vertex list",
                               [](IGESVertexList& v) {
                                   v.VertexCount = 2;
                                   v.VertexX = {1, 2}, v.VertexY = {3, 4}, v.VertexZ = {5, 6};
                               }),
        Filled<IGESEdgeList>("edge list",
                             [](IGESEdgeList& e) {
                                 e.EdgeCount = 1;
                                 // One edge on curve 4, from vertex 1 of list 5 to vertex 2 of
                                 // list 6; two different vertex lists keep a mix-up of the start
                                 // and end keys visible.
                                 e.EdgeCurveKeys = {4}, e.StartVertexListKeys = {5};
                                 e.StartVertexIndices = {1}, e.EndVertexListKeys = {6};
                                 e.EndVertexIndices = {2};
                             }),
        Filled<IGESBoundary>("boundary",
                             [](IGESBoundary& b) {
                                 b.surfaceKey = b.BoundarySurfaceKey = 3;
                                 b.modelCurveKey = 9, b.parameterCurveKey = 10, b.preference = 1;
                                 b.BoundaryType = 1, b.BoundaryPreference = 2;
                                 b.BoundaryCurveCount = 2;
                                 b.ModelCurveKeys = {4, 5}, b.CurveSenses = {1, 2};
                                 // The arrays are ragged on purpose of coverage: the first curve
                                 // has two parameter curves and composite 8, the second has none
                                 // and the null key 0.
                                 b.CurvePCurveKeys = {{6, 7}, {}};
                                 b.CurvePCurveComposites = {8, 0};
                             }),
        Filled<IGESBoundedSurface>("bounded surface",
                                   [](IGESBoundedSurface& s) {
                                       s.BoundedSurfaceType = 1, s.SurfaceKey = 3;
                                       s.BoundaryCount = 2, s.BoundaryKeys = {4, 5};
                                       s.OrientationMark =
                                           IGESBoundedSurface::kOrientationFromReader;
                                   }),
        Filled<IGESLoop>("loop",
                         [](IGESLoop& l) {
                             l.surfaceKey = 3, l.modelCurveKey = 4, l.parameterCurveKey = 5;
                             l.EdgeUseCount = 2;
                             l.EdgeUseTypes = {0, 1}, l.EdgeListKeys = {6, 7};
                             l.EdgeIndices = {2, 1}, l.EdgeOrientations = {false, true};
                             // The counts 2 and 0 must match the inner lengths of the flags and
                             // curve keys below, including the empty second edge use.
                             l.PCurveCounts = {2, 0};
                             l.IsoparametricFlags = {{true, false}, {}};
                             l.PCurveKeys = {{8, 9}, {}};
                         }),
        Filled<IGESFace>("face",
                         [](IGESFace& f) {
                             f.SurfaceKey = 3, f.LoopCount = 2, f.OuterLoopFlag = true;
                             // These two flags are the reverse of what a version 1 face record
                             // loads as, so losing them on the way cannot pass for a correct load.
                             f.LoopKeys = {4, 5}, f.InShell = true, f.ShellOrientation = false;
                         }),
        Filled<IGESShell>("shell",
                          [](IGESShell& s) {
                              s.FaceCount = 3, s.FaceKeys = {4, 5, 6};
                              s.FaceOrientations = {true, false, true};
                          }),
        Filled<IGESManifoldSolidBRepObject>("manifold solid",
                                            [](IGESManifoldSolidBRepObject& s) {
                                                s.ShellKey = 4, s.OuterShellOrientation = true;
                                                s.VoidShellCount = 1, s.VoidShellKeys = {5};
                                                s.VoidShellOrientations = {true};
                                                s.KeyList = EntityList(true);
                                                // 9 goes in before 8, so the keys are not added in
                                                // ascending order.
                                                s.KeyList.Add(9);
                                                s.KeyList.Add(8);
                                            }),
        Filled<IGESSubfigureDefinition>("subfigure definition",
                                        [](IGESSubfigureDefinition& d) {
                                            d.Depth = 2, d.Name = "BOLT", d.Count = 2;
                                            // The null second key still counts as a member: Count
                                            // is 2.
                                            d.EntityKeys = {4, 0};
                                        }),
        Filled<IGESSingularSubfigureInstance>("singular subfigure instance",
                                              [](IGESSingularSubfigureInstance& i) {
                                                  i.DefinitionKey = 4, i.X = 1, i.Y = 2, i.Z = 3;
                                                  i.S = 0.5, i.InstanceTransformationKey = 5;
                                                  i.CloneList.Add(7);
                                                  i.CloneList.Add(6);
                                              }),
    };
}

TEST(IGESBRepArchive, EveryClassLoadsWhatItSaved)
{
    ExpectEveryClassLoadsWhatItSaved(Classes());
}

TEST(IGESBRepArchive, UnknownVersionsAreRefused)
{
    ExpectUnknownVersionsRefused(Classes());
}

// An archive of the older format: every count in 4 bytes. The loop's record
// laid out by hand, as its table gives it.
TEST(IGESBRepArchive, ALoopReadsFromAnArchiveOfShortCounts)
{
    // The lambdas below append to this archive and Load then reads from it, so the writes must
    // follow the order of the reads exactly. Calls joined by a comma run left to right.
    CMemoryArchive archive(nullptr, false);
    const auto u32 = [&](std::uint32_t value) { archive.WriteUInt32(value); };
    const auto key = [&](CEntityKey value) { archive.WriteKey(value); };
    // The version numbers come first, from the loop inwards to its base parts, before any of their
    // fields.
    u32(2);                           // the loop
    u32(1);                           // the curve on a surface
    u32(1);                           // the IGES part
    u32(3), u32(3), key(11), key(0);  // the geometry and entity parts
    u32(0), u32(0), u32(0), u32(0);   // no associativities, no properties
    // The ninth of these ten numbers, 17, is the one that loads as sequenceNumber.
    for (std::uint32_t value : {1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 17u, 0u})
        u32(value);
    key(0), key(0), key(0), key(0);
    // The parameter curve, 5, precedes the model curve, 4; the check on modelCurveKey below fails
    // if they are read the other way round.
    u32(0), key(3), key(5), key(4), u32(0);  // creation, surface, B, C, preference
    // EdgeUseCount is a field of its own, and each array after it still starts with its own
    // length, again 2.
    u32(2);                                  // EdgeUseCount
    u32(2), u32(0), u32(1);                  // EdgeUseTypes
    u32(2), key(6), key(7);                  // EdgeListKeys
    u32(2), u32(2), u32(1);                  // EdgeIndices
    // A flag takes 4 bytes here and 5 must load as true, so the reader has to test for nonzero and
    // not for 1.
    u32(2), u32(0), u32(5);                  // EdgeOrientations
    u32(2), u32(2), u32(0);                  // PCurveCounts
    // Nested arrays give the outer length, then a length before each inner array: 2 outer, then 2
    // with the flags 1 and 0, then 0 for the empty one. PCurveKeys follows the same pattern.
    u32(2), u32(2), u32(1), u32(0), u32(0);  // IsoparametricFlags
    u32(2), u32(2), key(8), key(9), u32(0);  // PCurveKeys
    IGESLoop loop;
    loop.Load(archive);
    // Nothing left over shows that the widths agreed to the end of the record, even for fields not
    // compared below.
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(loop.sequenceNumber, 17);
    EXPECT_EQ(loop.modelCurveKey, 4u);
    EXPECT_EQ(loop.EdgeListKeys, (std::vector<CEntityKey>{6, 7}));
    EXPECT_EQ(loop.EdgeOrientations, (std::vector<bool>{false, true}));
    EXPECT_EQ(loop.IsoparametricFlags, (std::vector<std::vector<bool>>{{true, false}, {}}));
    EXPECT_EQ(loop.PCurveKeys, (std::vector<std::vector<CEntityKey>>{{8, 9}, {}}));
}

}  // namespace
