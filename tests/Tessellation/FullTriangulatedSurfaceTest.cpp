/*
 * Checks what the full triangulated surface and its two view records write, read back, refer to
 * and copy. FillSample gives a surface a value in each part of the record, and ExpectSame compares
 * a surface that was read with the one written. WriteRewritten edits saved bytes to imitate other
 * class versions. Targets are often filled with other values first, so a field that loading fails
 * to set shows up.
 */
#include "Tessellation/FullTriangulatedSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Support/TestWorkPlanes.h"
#include "Templates/EntityHolder.h"

namespace {
// Sets only start and count and leaves the rest at its defaults, which is all ExpectSame compares
// for a grid.
GridC TwoPointGrid(std::uint64_t first)
{
    GridC grid;
    grid.start = first;
    grid.count = 2;
    return grid;
}

void FillSample(CFullTriangulatedSurface& surface)
{
    surface.vertices = {{0, 0, 0}, {2, 0, 1}, {2, 3, 1}};
    surface.facetGroups = {{{FacetRunStart(kRunTriangleList, 0), 1, 2}, {}}};
    // Needs the vertices and facetGroups set above, so it follows them.
    surface.UpdateBounds();
    surface.tessellationPlanKey = 41;
    surface.vertexParameters = {{0, 0}, {1, 0}, {1, 1.5}};
    surface.untrimmedFacetGroups = {{{FacetRunStart(kRunTriangleFan, 0), 1, 2}, {}}};
    surface.class2FacetGroups = {{{FacetRunStart(kRunTriangleList, 2), 1, 0}, {}}};
    // Two groups without words and, below, a curve without grids: empty entries must survive the
    // round trip as entries, not vanish.
    surface.class0FacetGroups = {{}, {}};
    surface.trimCurveGrids = {{TwoPointGrid(0), TwoPointGrid(1)}, {}};
    surface.uRange = {0, 1};
    surface.vRange = {0, 1.5};
    surface.planKey = 41;
    surface.hasClass2Facets = true;
}

// Flattens the index words for comparison and leaves the groups' boxes out. The separator keeps
// the grouping visible: without it, one group of six words would equal two of three, and the empty
// class-0 groups would not show at all.
std::vector<std::uint32_t> Words(const std::vector<FacetGroup>& groups)
{
    std::vector<std::uint32_t> all;
    for (const FacetGroup& group : groups) {
        all.push_back(0xFFFFFFFF);  // group separator
        all.insert(all.end(), group.indexWords.begin(), group.indexWords.end());
    }
    return all;
}

// The planKey is left to the caller, because its expected value depends on the version that was
// read.
void ExpectSame(const CFullTriangulatedSurface& read, const CFullTriangulatedSurface& written)
{
    EXPECT_EQ(read.vertices, written.vertices);
    EXPECT_EQ(Words(read.facetGroups), Words(written.facetGroups));
    EXPECT_EQ(read.tessellationPlanKey, written.tessellationPlanKey);
    EXPECT_EQ(read.vertexParameters, written.vertexParameters);
    EXPECT_EQ(Words(read.untrimmedFacetGroups), Words(written.untrimmedFacetGroups));
    EXPECT_EQ(Words(read.class2FacetGroups), Words(written.class2FacetGroups));
    EXPECT_EQ(Words(read.class0FacetGroups), Words(written.class0FacetGroups));
    // The sizes are asserted rather than expected, since the loops index both surfaces with the
    // same counter.
    ASSERT_EQ(read.trimCurveGrids.size(), written.trimCurveGrids.size());
    for (std::size_t c = 0; c < read.trimCurveGrids.size(); ++c) {
        ASSERT_EQ(read.trimCurveGrids[c].size(), written.trimCurveGrids[c].size());
        for (std::size_t g = 0; g < read.trimCurveGrids[c].size(); ++g) {
            EXPECT_EQ(read.trimCurveGrids[c][g].start, written.trimCurveGrids[c][g].start);
            EXPECT_EQ(read.trimCurveGrids[c][g].count, written.trimCurveGrids[c][g].count);
        }
    }
    EXPECT_EQ(read.uRange, written.uRange);
    EXPECT_EQ(read.vRange, written.vRange);
    EXPECT_EQ(read.hasClass2Facets, written.hasClass2Facets);
}

// Writes the surface's record into archive with its class version replaced
// and, for version 1, the trailing plan key dropped.
void WriteRewritten(CFullTriangulatedSurface& surface, std::int32_t version,
                    CMemoryArchive& archive)
{
    CMemoryArchive written;
    surface.Save(written);
    std::vector<std::uint8_t> bytes = written.Bytes();
    // The class version is the first four bytes of the record, so it can be overwritten in place.
    std::memcpy(bytes.data(), &version, sizeof version);
    // The plan key is the last field, so cutting its size off the end gives the version 1 layout.
    // Any field saved after it would break this.
    if (version == 1)
        bytes.resize(bytes.size() - sizeof(CEntityKey));
    archive.Write(bytes.data(), bytes.size());
}
}  // namespace

TEST(CFullTriangulatedSurface, RecordRoundTripsAndVersionOneHasNoPlanKey)
{
    CFullTriangulatedSurface written;
    FillSample(written);
    for (const std::int32_t version : {2, 1}) {
        SCOPED_TRACE(version);
        CMemoryArchive archive;
        WriteRewritten(written, version, archive);
        CFullTriangulatedSurface read;
        // A stale value set beforehand: loading version 1 must reset the key to kNoEntity, not
        // merely leave it untouched.
        read.planKey = 9;
        read.Load(archive);
        // Nothing left over shows that each version reads exactly its own length.
        EXPECT_EQ(archive.BytesLeft(), 0u);
        ExpectSame(read, written);
        EXPECT_EQ(read.planKey, version == 2 ? written.planKey : kNoEntity);
    }
    // Version 3 keeps the full version 2 body, so only the version value can cause the refusal.
    CMemoryArchive newer;
    WriteRewritten(written, 3, newer);
    CFullTriangulatedSurface read;
    EXPECT_EQ(FailureText([&] { read.Load(newer); }), kArchiveNewerVersionText);
}

TEST(CFullTriangulatedSurface, NewSurfaceKeepsItsSentinelRangesAndClearFlag)
{
    CFullTriangulatedSurface empty;
    // The first bound is far above the second, which marks the range as empty. The exact doubles
    // matter because they go into the record as they are.
    EXPECT_EQ(empty.uRange.first, 99999.9921875);
    EXPECT_EQ(empty.uRange.second, -8.888880207560043e28);
    CMemoryArchive archive;
    empty.Save(archive);
    CFullTriangulatedSurface read;
    // Filled first, so the empty record has to clear the flag, the curves, the ranges and the plan
    // key, not just leave defaults in place.
    FillSample(read);
    read.Load(archive);
    for (const ParameterRange& range : {read.uRange, read.vRange}) {
        EXPECT_EQ(range.first, 99999.9921875);
        EXPECT_EQ(range.second, -8.888880207560043e28);
    }
    EXPECT_FALSE(read.hasClass2Facets);
    EXPECT_TRUE(read.trimCurveGrids.empty());
    EXPECT_EQ(read.planKey, kNoEntity);

    // Field 8 sits after the base record, the parameters and four doubles.
    CTriangulatedSurface base;
    CMemoryArchive baseBytes;
    base.Save(baseBytes);
    // Four bytes of version, the base record, eight for the empty parameter list and four doubles
    // of eight bytes each. A default base surface serves as the measure because the saved one is
    // empty too.
    const std::size_t flagAt = 4 + baseBytes.Bytes().size() + 8 + 4 * 8;
    // Starts at -1 so that the 0 checked below must have come from the record.
    std::int32_t flag = -1;
    std::memcpy(&flag, archive.Bytes().data() + flagAt, sizeof flag);
    EXPECT_EQ(flag, 0);
}

TEST(CFullTriangulatedSurface, ViewsRoundTripReportTheirSurfaceAndRefuseOtherVersions)
{
    CUntrimmedTriangulatedSurface untrimmed;
    untrimmed.fullSurfaceKey = 31;
    untrimmed.sourceKey = 4;
    CTriangulatedSurfacePCurve curve;
    curve.fullSurfaceKey = 31;
    curve.curveIndex = 2;
    curve.workPlaneKey = 6;

    CMemoryArchive archive;
    // Both views go into one archive, one after the other. If the first read took too many or too
    // few bytes, the second would go wrong as well.
    untrimmed.Save(archive);
    curve.Save(archive);
    CUntrimmedTriangulatedSurface untrimmedRead;
    CTriangulatedSurfacePCurve curveRead;
    untrimmedRead.Load(archive);
    curveRead.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(untrimmedRead.fullSurfaceKey, 31);
    EXPECT_EQ(untrimmedRead.sourceKey, 4);
    EXPECT_EQ(curveRead.fullSurfaceKey, 31);
    EXPECT_EQ(curveRead.curveIndex, 2);
    EXPECT_EQ(curveRead.workPlaneKey, 6);

    // A list made with true holds a key once, so the 31 reported by both views counts as one.
    // Reporting 4 or 6 as well would raise the size.
    EntityList keys(true);
    untrimmedRead.GetReferencedKeys(keys);
    curveRead.GetReferencedKeys(keys);
    EXPECT_EQ(keys.Size(), 1u);

    // Nothing after the version is read.
    CMemoryArchive newer;
    newer.WriteValue(std::int32_t{2});
    newer.WriteValue(std::int32_t{0});
    EXPECT_EQ(FailureText([&] { curveRead.Load(newer); }), kArchiveNewerVersionText);
    // Of the eight bytes written, only the four of the version are gone: the refusal comes before
    // any field is read.
    EXPECT_EQ(newer.BytesLeft(), 4u);
}

TEST(CFullTriangulatedSurface, TransformedCopyKeepsOnlyTheTriangulatedSurfaceFields)
{
    CEntityDatabase database;
    const CEntityKey plane = AddTestWorkPlane(database, {1, 10, 0, 0, 0});
    CEntityKey sourceKey = kNoEntity;
    {
        CEntityHolderW<CFullTriangulatedSurface> source(&database, kTypeFullTriangulatedSurface,
                                                        sourceKey);
        // Fills the full-surface fields too, so their absence from the copy below means something.
        FillSample(*source);
        source->sourceKey = 5;
    }
    CEntityKey key = kNoEntity;
    CEntityHolderW<CFullTriangulatedSurface> copy(&database, kTypeFullTriangulatedSurface, key);
    {
        CEntityHolderR<CEntityBase> from(&database, sourceKey);
        // The same plane and the same 0.01 are passed for both sides, and both orientations are
        // the identity, so the expected change is just the shift seen in x below.
        copy->TransformFrom(*from, plane, plane, 0.01, 0.01, IdentityOrientation(),
                            IdentityOrientation());
    }
    ASSERT_EQ(copy->vertices.size(), 3u);
    // Vertex 1 had x = 2 and the plane was made with 10, giving 12.
    EXPECT_EQ(copy->vertices[1].x, 12.0f);
    // The copy keeps the source's 41 here rather than the key of the plane passed in, whereas
    // planKey, also 41 in the source, is not carried over.
    EXPECT_EQ(copy->tessellationPlanKey, 41);
    EXPECT_EQ(copy->sourceKey, 5);
    EXPECT_TRUE(copy->vertexParameters.empty());
    EXPECT_TRUE(copy->untrimmedFacetGroups.empty());
    EXPECT_TRUE(copy->class2FacetGroups.empty());
    EXPECT_TRUE(copy->trimCurveGrids.empty());
    EXPECT_EQ(copy->uRange, EmptyParameterRange());
    EXPECT_EQ(copy->planKey, kNoEntity);
    EXPECT_FALSE(copy->hasClass2Facets);
}
