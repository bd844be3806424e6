/*
 * Exercises triangulated surfaces in three ways: through a memory archive and back, through the
 * rebuilding of their bounds, and through a transformed copy made inside a database. Most archive
 * tests fill a sample surface, write it whole or piece by piece, load it into a second surface and
 * then check that no bytes are left over. The handwritten records reproduce the field order the
 * loader expects, so a change of layout has to be made in them too. The copy tests share a fixture
 * holding one source surface with a name and number attached.
 */
#include "Tessellation/TriangulatedSurface.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
// Expected for every refused record below, whether a version is unknown or an index word does not
// fit 32 bits.
constexpr const char* kNewerVersion =
    "This archive was created with a newer version of the software or is corrupt. Some or all of "
    "the archive has not been read.";

// Gives the fields values that differ from those of an empty surface, so that one lost on the way
// through an archive shows up in the comparison.
void FillSample(CTriangulatedSurface& surface)
{
    surface.vertices = {{0, 0, 0}, {2, 0, 1}, {2, 3, 1}, {0, 3, 5}};
    // The first word of a run packs the run kind together with the first vertex index, so the
    // strip uses vertices 0, 1, 3, 2 and the list 0, 1, 2. The empty braces leave each group's box
    // to UpdateBounds.
    surface.facetGroups = {{{FacetRunStart(kRunTriangleStrip, 0), 1, 3, 2}, {}},
                           {{FacetRunStart(kRunTriangleList, 0), 1, 2}, {}}};
    // Has to follow the vertices and groups, since the boxes are worked out from both.
    surface.UpdateBounds();
    surface.measuredDeviation = 0.0125;
    surface.samplesOutOfTolerance = 3;
    surface.tessellationPlanKey = 77;
    surface.reversedOrientation = true;
    surface.sourceKey = 12;
}

// Count and bounds, bit for bit.
std::array<float, 7> BoxFields(const FloatBox& b)
{
    // The count is cast so that one float array can hold everything; whole numbers up to 16777216
    // survive the cast exactly.
    return {static_cast<float>(b.count), b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
}

void ExpectSameSurface(const CTriangulatedSurface& read, const CTriangulatedSurface& written)
{
    EXPECT_EQ(read.vertices, written.vertices);
    // A failed ASSERT returns from this helper, which keeps the loop from indexing past the
    // shorter list; the calling test still runs on.
    ASSERT_EQ(read.facetGroups.size(), written.facetGroups.size());
    for (std::size_t i = 0; i < read.facetGroups.size(); ++i) {
        EXPECT_EQ(read.facetGroups[i].indexWords, written.facetGroups[i].indexWords);
        EXPECT_EQ(BoxFields(read.facetGroups[i].box), BoxFields(written.facetGroups[i].box));
    }
    EXPECT_EQ(BoxFields(read.box), BoxFields(written.box));
    EXPECT_EQ(read.measuredDeviation, written.measuredDeviation);
    EXPECT_EQ(read.samplesOutOfTolerance, written.samplesOutOfTolerance);
    EXPECT_EQ(read.tessellationPlanKey, written.tessellationPlanKey);
    EXPECT_EQ(read.reversedOrientation, written.reversedOrientation);
    EXPECT_EQ(read.sourceKey, written.sourceKey);
}

// A record of the given class version up to and including the count; what
// the version adds after it is the caller's.
void WriteRecordHead(CMemoryArchive& archive, std::int32_t version)
{
    // Only the leading version number varies. The body is the same sample each time, written in
    // the order Load reads it.
    CTriangulatedSurface sample;
    FillSample(sample);
    archive.WriteValue(version);
    sample.WriteTessAreaPart(archive);
    WritePointVector(archive, sample.vertices);
    WriteFacetGroups(archive, sample.facetGroups);
    archive.WriteValue(sample.measuredDeviation).WriteValue(sample.samplesOutOfTolerance);
}
}  // namespace

TEST(CTriangulatedSurface, RecordRoundTripsForBothClasses)
{
    CTriangulatedSurface written;
    FillSample(written);
    CMemoryArchive archive;
    written.Save(archive);
    CTriangulatedSurface read;
    read.Load(archive);
    // Nothing left over means Load consumed exactly what Save wrote; the field comparison alone
    // would not notice unread trailing bytes.
    EXPECT_EQ(archive.BytesLeft(), 0u);
    ExpectSameSurface(read, written);

    CBadTriangulatedSurface bad;
    // Filled with the same sample as the plain surface, so the two archive sizes differ only by
    // the wrapper's 4-byte version.
    FillSample(bad);
    CMemoryArchive badArchive;
    bad.Save(badArchive);
    // The variant only wraps the surface record in a version of its own.
    EXPECT_EQ(badArchive.Bytes().size(), archive.Bytes().size() + 4);
    CBadTriangulatedSurface badRead;
    badRead.Load(badArchive);
    EXPECT_EQ(badArchive.BytesLeft(), 0u);
    ExpectSameSurface(badRead, bad);
}

TEST(CTriangulatedSurface, NewSurfaceSavesItsEmptyState)
{
    CTriangulatedSurface empty;
    CMemoryArchive archive;
    empty.Save(archive);
    CTriangulatedSurface read;
    // Loading over a filled surface shows that Load replaces old contents instead of adding to
    // them or leaving them in place.
    FillSample(read);
    read.Load(archive);
    EXPECT_TRUE(read.vertices.empty());
    EXPECT_TRUE(read.facetGroups.empty());
    EXPECT_EQ(read.box.count, 0);
    // An empty box is inverted, its low end above its high end, so its limits mean nothing while
    // the count is 0.
    EXPECT_EQ(read.box.xmin, 99999.99f);
    EXPECT_EQ(read.box.zmax, -8.88888e28f);
    EXPECT_EQ(read.tessellationPlanKey, kNoEntity);
    EXPECT_FALSE(read.reversedOrientation);
}

TEST(CTriangulatedSurface, OlderRecordsLeaveLaterFieldsAtTheirDefaults)
{
    // Version 1 ends after the sample count, version 2 appends the plan key and version 3 appends
    // an integer flag after that. Any nonzero flag reads as true, as the case with 5 shows.
    struct Case
    {
        std::int32_t version;
        bool withKey;
        std::int32_t flag;  // -1: none written
        CEntityKey planKey;
        bool reversed;
    };
    const Case cases[] = {
        {1, false, -1, kNoEntity, false},
        {2, true, -1, 77, false},
        {3, true, 0, 77, false},
        {3, true, 5, 77, true},
    };
    for (const Case& c : cases) {
        // Gives each case its own trace number: 9, 19, 30 and 35.
        SCOPED_TRACE(c.version * 10 + c.flag);
        CMemoryArchive archive;
        WriteRecordHead(archive, c.version);
        if (c.withKey)
            archive.WriteKey(77);
        if (c.flag >= 0)
            archive.WriteValue(c.flag);
        CTriangulatedSurface read;
        // Both later fields start out wrong on purpose, so a version 1 record passes only if Load
        // resets what the record does not contain.
        read.tessellationPlanKey = 5;
        read.reversedOrientation = true;
        read.Load(archive);
        EXPECT_EQ(archive.BytesLeft(), 0u);
        EXPECT_EQ(read.tessellationPlanKey, c.planKey);
        EXPECT_EQ(read.reversedOrientation, c.reversed);
        EXPECT_EQ(read.samplesOutOfTolerance, 3);
        EXPECT_EQ(read.vertices.size(), 4u);
    }
}

TEST(CTriangulatedSurface, UnknownVersionsAndWideIndexWordsFail)
{
    CMemoryArchive newer;
    // One above version 3, the highest that the tests here load successfully.
    WriteRecordHead(newer, 4);
    CTriangulatedSurface surface;
    EXPECT_EQ(FailureText([&] { surface.Load(newer); }), kNewerVersion);

    // The wrapper's version is checked before the inner record is read.
    CMemoryArchive badNewer;
    // The archive holds nothing but this version, and the check for zero bytes left confirms that
    // it was read before the failure.
    badNewer.WriteValue(std::int32_t{2});
    CBadTriangulatedSurface bad;
    EXPECT_EQ(FailureText([&] { bad.Load(badNewer); }), kNewerVersion);
    EXPECT_EQ(badNewer.BytesLeft(), 0u);

    // One group of version 1 with a single 8-byte word, 2^32, the smallest value that does not fit
    // 32 bits. No box follows, because reading must already stop at the word.
    CMemoryArchive wide;
    wide.WriteCount(1);
    wide.WriteValue(std::int32_t{1});
    wide.WriteCount(1);
    wide.WriteValue(std::uint64_t{0x100000000});
    std::vector<FacetGroup> groups;
    EXPECT_EQ(FailureText([&] { ReadFacetGroups(wide, groups); }), kNewerVersion);

    // Apart from its version 2 this group is complete, with zero words and an empty box, so the
    // version alone causes the failure.
    CMemoryArchive groupVersion;
    groupVersion.WriteCount(1);
    groupVersion.WriteValue(std::int32_t{2});
    groupVersion.WriteCount(0);
    EmptyFloatRange().Write(groupVersion);
    EXPECT_EQ(FailureText([&] { ReadFacetGroups(groupVersion, groups); }), kNewerVersion);
}

TEST(CTriangulatedSurface, ShortCountArchivesReadFourByteWords)
{
    // With false here, counts and index words take four bytes each, where the wide-word case above
    // wrote its index word in eight.
    CMemoryArchive archive(nullptr, false);
    archive.WriteValue(std::uint32_t{1});  // groups
    archive.WriteValue(std::int32_t{1});
    archive.WriteValue(std::uint32_t{3});  // words
    for (const std::uint32_t word : {FacetRunStart(kRunTriangleList, 4), 5u, 6u})
        archive.WriteValue(word);
    EmptyFloatRange().Write(archive);
    std::vector<FacetGroup> groups;
    ReadFacetGroups(archive, groups);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    ASSERT_EQ(groups.size(), 1u);
    // The run kind sits in the top byte and the vertex index below it: kind 0x01 with index 4
    // gives 0x01000004.
    EXPECT_EQ(groups[0].indexWords, (std::vector<std::uint32_t>{0x01000004, 5, 6}));
}

// The count goes up once per vertex use, not once per distinct vertex. In the case of two runs,
// the list 0, 1, 2 and the fan 4, 0, 1 give 6 although only four vertices are involved. Words that
// complete no triangle add nothing: the list of five words stops at 3, and vertex 4 does not push
// xmax to 9.
TEST(CTriangulatedSurface, BoxesGrowByTheVerticesOfFacetsOnly)
{
    const std::vector<Cxyz<float>> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0},
                                               {0, 1, 2}, {9, 9, 9}, {-4, 0, 0}};
    struct Case
    {
        const char* name;
        std::vector<std::uint32_t> words;
        std::int32_t count;
        float xmax, zmax;
    };
    const Case cases[] = {
        {"list of five words: one triangle",
         {FacetRunStart(kRunTriangleList, 0), 1, 2, 3, 4},
         3,
         1,
         0},
        {"second list kind", {FacetRunStart(kRunTriangleListSecond, 0), 1, 3}, 3, 1, 2},
        {"fan of three words", {FacetRunStart(kRunTriangleFan, 0), 1, 2}, 3, 1, 0},
        {"strip of four words", {FacetRunStart(kRunTriangleStrip, 0), 1, 2, 3}, 4, 1, 2},
        {"run of two words", {FacetRunStart(kRunTriangleStrip, 0), 4}, 0, 0, 0},
        {"unknown run kind", {FacetRunStart(0x07, 4), 1, 2}, 0, 0, 0},
        {"two runs",
         {FacetRunStart(kRunTriangleList, 0), 1, 2, FacetRunStart(kRunTriangleFan, 4), 0, 1},
         6,
         9,
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTriangulatedSurface surface;
        surface.vertices = vertices;
        surface.facetGroups = {{c.words, {}}};
        surface.UpdateBounds();
        EXPECT_EQ(surface.facetGroups[0].box.count, c.count);
        EXPECT_EQ(surface.box.count, c.count);
        // Without counted vertices the box keeps its inverted limits, so the zeros in those table
        // rows are not compared.
        if (c.count > 0) {
            EXPECT_EQ(surface.box.xmax, c.xmax);
            EXPECT_EQ(surface.box.zmax, c.zmax);
        }
    }

    // Vertices that no facet refers to leave the box empty.
    CTriangulatedSurface noGroups;
    noGroups.vertices = vertices;
    noGroups.UpdateBounds();
    EXPECT_EQ(noGroups.box.count, 0);
}

TEST(CTriangulatedSurface, IndexPastTheVerticesIsBadInput)
{
    CTriangulatedSurface surface;
    surface.vertices = {{0, 0, 0}, {1, 0, 0}};
    // Index 2 is the first one past the two vertices, whose valid indices are 0 and 1.
    surface.facetGroups = {{{FacetRunStart(kRunTriangleList, 0), 1, 2}, {}}};
    // The line number in the message is masked as N, so moving the throwing code does not break
    // the test.
    EXPECT_EQ(MaskedLine(FailureText([&] { surface.UpdateBounds(); }), "Tessellation\\FacetGroup"),
              "Bad input data. [exception thrown from Tessellation\\FacetGroup, line N.]");
}

namespace {
// Holds a source surface whose fields are all set to something recognisable, which lets a test
// tell what a copy carries over from what it resets.
struct STransformFixture
{
    STransformFixture()
    {
        source = MakeTriangulatedSurface(database, {{0, 0, 0}, {1, 0, 0}, {1, 2, 3}},
                                         {{FacetRunStart(kRunTriangleList, 0), 1, 2}});
        {
            // The inner block ends this writable pointer's life before the attributes of the same
            // entity are acquired.
            CTypedDtbObjectPtrW<CTriangulatedSurface> surface;
            surface.Attach(&database, source);
            surface->sourceKey = 41;
            surface->tessellationPlanKey = 42;
            surface->measuredDeviation = 0.5;
            surface->samplesOutOfTolerance = 9;
            surface->reversedOrientation = true;
        }
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&database, source, true);
        attributes->SetName("Face 7");
        attributes->number = 7;
        attributes->showNumber = true;
    }

    CEntityKey WorkPlane(const Cxyz<double>& origin)
    {
        // The key goes in as kNoEntity and comes back naming the new record.
        CEntityKey key = kNoEntity;
        CEntityHolderW<CTessWorkPlane> plane(&database, kTypeTessWorkPlane, key);
        plane->transform.origin = origin;
        return key;
    }

    CEntityKey Copy(CEntityKey workPlane, CEntityKey second)
    {
        CEntityKey key = kNoEntity;
        CEntityHolderW<CTriangulatedSurface> copy(&database, kTypeTriangulatedSurface, key);
        // Opened through the base class, so TransformFrom itself has to establish that the source
        // is a triangulated surface.
        CEntityHolderR<CEntityBase> from(&database, source);
        copy->TransformFrom(*from, workPlane, second, 0.001, 0.001, {0, 0, 0, 1}, {0, 0, 0, 1});
        return key;
    }

    CEntityDatabase database;
    CEntityKey source = kNoEntity;
};
}  // namespace

TEST(CTriangulatedSurface, TransformedCopyThroughATranslatingWorkPlane)
{
    STransformFixture f;
    CEntityKey plane = f.WorkPlane({10, 0, 0});
    // The first key supplies the transform, while this second one is merely stored as the copy's
    // workPlaneKey.
    CEntityKey keptPlane = 99;
    const CEntityKey copyKey = f.Copy(plane, keptPlane);
    CEntityHolderR<CTriangulatedSurface> copy(&f.database, copyKey);
    EXPECT_EQ(copy->vertices, (std::vector<Cxyz<float>>{{10, 0, 0}, {11, 0, 0}, {11, 2, 3}}));
    ASSERT_EQ(copy->facetGroups.size(), 1u);
    EXPECT_EQ(copy->facetGroups[0].indexWords, (std::vector<std::uint32_t>{0x01000000, 1, 2}));
    EXPECT_EQ(copy->box.count, 3);
    // The box is that of the moved vertices: x from 0 to 1 becomes 10 to 11.
    EXPECT_EQ(copy->box.xmin, 10.0f);
    EXPECT_EQ(copy->box.xmax, 11.0f);
    EXPECT_EQ(copy->facetGroups[0].box.xmin, 10.0f);
    EXPECT_EQ(copy->sourceKey, 41u);
    EXPECT_EQ(copy->workPlaneKey, 99u);
    EXPECT_EQ(copy->tessellationPlanKey, 42u);
    // The source had 0.5, 9 and true here. Measurements and orientation start afresh in the copy,
    // unlike the source and plan keys.
    EXPECT_EQ(copy->measuredDeviation, 0.0);
    EXPECT_EQ(copy->samplesOutOfTolerance, 0);
    EXPECT_FALSE(copy->reversedOrientation);
    CEntityAttributesHolderR attributes;
    attributes.OpenForEntity(*copy);
    // The attributes come along as well; the number in brackets appears with showNumber set.
    EXPECT_EQ(attributes->GetDisplayName(), "Face 7 (7)");
}

TEST(CTriangulatedSurface, TransformedCopyNeedsAWorkPlaneAndATriangulatedSource)
{
    STransformFixture f;
    EXPECT_EQ(FailureText([&] { f.Copy(kNoEntity, kNoEntity); }),
              "Record is not of expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrR, line 64.]");
    // An existing entity of the wrong type fails with a different message than a missing one.
    EXPECT_EQ(FailureText([&] { f.Copy(f.source, kNoEntity); }),
              "Record is not of the expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrR, line "
              "111.]");

    // A valid plane this time, so that the failure can only come from the source, which is a work
    // plane and not a surface.
    CEntityKey plane = f.WorkPlane({0, 0, 0});
    CEntityKey none = kNoEntity;
    CEntityKey key = kNoEntity;
    CEntityHolderW<CTriangulatedSurface> copy(&f.database, kTypeTriangulatedSurface, key);
    CEntityHolderR<CEntityBase> notSurface(&f.database, plane);
    EXPECT_THROW(
        copy->TransformFrom(*notSurface, plane, none, 0.001, 0.001, {0, 0, 0, 1}, {0, 0, 0, 1}),
        std::bad_cast);
}
