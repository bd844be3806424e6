#include "MarlstoneGeometry/MarlstoneEntities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "Core/ValueList.h"
#include "Database/MemoryArchive.h"
#include "Support/FailureText.h"

namespace {
const std::string kArchiveRefused =
    "This archive was created with a newer version of the software or is corrupt. Some or all "
    "of the archive has not been read.";

struct SClass
{
    const char* name;
    std::function<std::unique_ptr<CMarlstoneBase>()> empty;
    std::function<void(CMarlstoneBase&)> fill;
};

template <class T> SClass Row(const char* name, std::function<void(T&)> fill)
{
    return {name, [] { return std::make_unique<T>(); },
            [fill](CMarlstoneBase& e) { fill(static_cast<T&>(e)); }};
}

void FillAnalytic(CMarlstoneAnalyticSurface& a)
{
    a.coordinateSystemKey = 31;
    a.uStart = -1.5;
    a.uEnd = 2.25;
    a.vStart = 0.125;
    a.vEnd = 9;
}

std::vector<SClass> Classes()
{
    return {
        Row<CMarlstoneFace>("face",
                            [](CMarlstoneFace& f) {
                                f.surfaceKey = 12;
                                f.boundaryKeys = {14, 13, 15};
                                f.noOuterBoundary = true;
                                f.reversed = true;
                            }),
        Row<CMarlstoneBoundary>("boundary",
                                [](CMarlstoneBoundary& b) {
                                    b.curveKeys = {21, 22};
                                    b.surfaceKey = 12;
                                    b.outer = false;
                                    b.modelSpace = true;
                                }),
        Row<CMarlstoneBSplineSurface>(
            "B-spline surface",
            [](CMarlstoneBSplineSurface& s) {
                s.SetData(1, 2, {0, 0, 1, 1}, {0, 0, 0, 2, 2, 2},
                          {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
                          {1, 2, 3, 4, 5, 6});
            }),
        Row<CMarlstoneBSplineCurve>("B-spline curve",
                                    [](CMarlstoneBSplineCurve& c) {
                                        c.degree = 2;
                                        c.controlPoints = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
                                        c.knots = {0, 0, 0, 1, 1, 1};
                                        c.weights = {1, 0.5, 1};
                                    }),
        Row<CMarlstoneCoordinateSystem>("coordinate system",
                                        [](CMarlstoneCoordinateSystem& f) {
                                            f.xAxis = {0, 1, 0};
                                            f.yAxis = {-1, 0, 0};
                                            f.origin = {4, 5, 6};
                                        }),
        Row<CMarlstonePlane>("plane", [](CMarlstonePlane& p) { FillAnalytic(p); }),
        Row<CMarlstoneCylinder>("cylinder",
                                [](CMarlstoneCylinder& c) {
                                    FillAnalytic(c);
                                    c.radius = 3.5;
                                }),
        Row<CMarlstoneCone>("cone",
                            [](CMarlstoneCone& c) {
                                FillAnalytic(c);
                                c.halfAngle = 0.25;
                            }),
        Row<CMarlstoneDatum>("datum",
                             [](CMarlstoneDatum& d) {
                                 d.zAxis = {0, 0, -1};
                                 d.origin = {0, 0, 12};
                             }),
        Row<CMarlstoneCompositeCurve>("composite curve",
                                      [](CMarlstoneCompositeCurve& c) {
                                          c.segmentKeys = {41, 43, 42};
                                      }),
    };
}

std::vector<std::uint8_t> Saved(CMarlstoneBase& entity)
{
    CMemoryEntityArchive archive;
    entity.Save(archive);
    return archive.Bytes();
}

void LoadBytes(CMarlstoneBase& entity, const std::vector<std::uint8_t>& bytes,
               bool longCounts = true)
{
    CMemoryEntityArchive archive(nullptr, longCounts);
    archive.Write(bytes.data(), bytes.size());
    entity.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
}

std::vector<CEntityKey> ReferencedKeys(CMarlstoneBase& entity)
{
    EntityList keys(false);
    entity.GetReferencedKeys(keys);
    return keys.Elements();
}
}  // namespace

TEST(MarlstoneEntityArchive, EveryClassLoadsWhatItSavedIntoAnEmptyEntity)
{
    for (const SClass& c : Classes()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CMarlstoneBase> saved = c.empty();
        c.fill(*saved);
        saved->blankStatus = 1;
        saved->dependencyStatus = 3;
        saved->kernelId = 77;
        saved->SetSourceKey(9);
        saved->SetTransformKey(8);
        const std::vector<std::uint8_t> bytes = Saved(*saved);
        std::unique_ptr<CMarlstoneBase> loaded = c.empty();
        LoadBytes(*loaded, bytes);
        EXPECT_EQ(Saved(*loaded), bytes);
        EXPECT_EQ(loaded->blankStatus, 1);
        EXPECT_EQ(loaded->dependencyStatus, 3);
        EXPECT_EQ(loaded->kernelId, -1);  // the kernel is gone after a reload
        EXPECT_EQ(loaded->GetSourceKey(), 9u);
        EXPECT_EQ(loaded->GetTransformKey(), 8u);
        EXPECT_EQ(ReferencedKeys(*loaded), ReferencedKeys(*saved));
        // Another class version, or another base version, is refused.
        for (const std::size_t at : {std::size_t{0}, std::size_t{4}}) {
            std::vector<std::uint8_t> wrong = bytes;
            const std::uint32_t version = 9;
            std::memcpy(wrong.data() + at, &version, sizeof version);
            CMemoryEntityArchive refused;
            refused.Write(wrong.data(), wrong.size());
            EXPECT_EQ(FailureText([&] { c.empty()->Load(refused); }), kArchiveRefused) << at;
        }
    }
}

TEST(MarlstoneEntityArchive, ReferencesBringWhatTheEvaluatorsRead)
{
    const struct
    {
        const char* name;
        std::vector<CEntityKey> keys;
    } expected[] = {
        {"face", {12, 14, 13, 15}},
        {"boundary", {21, 22, 12}},
        {"B-spline surface", {}},
        {"B-spline curve", {}},
        {"coordinate system", {}},
        {"plane", {31}},
        {"cylinder", {31}},
        {"cone", {31}},
        {"datum", {}},
        {"composite curve", {41, 43, 42}},
    };
    const std::vector<SClass> classes = Classes();
    ASSERT_EQ(classes.size(), std::size(expected));
    for (std::size_t i = 0; i < classes.size(); ++i) {
        SCOPED_TRACE(classes[i].name);
        EXPECT_STREQ(classes[i].name, expected[i].name);
        std::unique_ptr<CMarlstoneBase> entity = classes[i].empty();
        classes[i].fill(*entity);
        EXPECT_EQ(ReferencedKeys(*entity), expected[i].keys);
    }
}

TEST(MarlstoneEntityArchive, FirstVersionFacesAndBoundariesRead)
{
    CMarlstoneFace face;
    face.surfaceKey = 5;
    face.boundaryKeys = {6, 7};
    face.noOuterBoundary = true;
    face.reversed = true;
    // Version 1 ends in one integer where version 2 has the two flags.
    std::vector<std::uint8_t> bytes = Saved(face);
    bytes.resize(bytes.size() - 4);
    bytes[0] = 1;
    CMarlstoneFace oldFace;
    LoadBytes(oldFace, bytes);
    EXPECT_EQ(oldFace.surfaceKey, 5u);
    EXPECT_EQ(oldFace.boundaryKeys, (std::vector<CEntityKey>{6, 7}));
    EXPECT_FALSE(oldFace.noOuterBoundary);
    EXPECT_FALSE(oldFace.reversed);

    for (const bool outer : {false, true}) {
        SCOPED_TRACE(outer);
        CMarlstoneBoundary boundary;
        boundary.curveKeys = {3};
        boundary.surfaceKey = 5;
        boundary.outer = outer;
        boundary.modelSpace = false;
        bytes = Saved(boundary);
        bytes.resize(bytes.size() - 4);  // its last integer is then the outer flag
        bytes[0] = 1;
        CMarlstoneBoundary oldBoundary;
        LoadBytes(oldBoundary, bytes);
        EXPECT_EQ(oldBoundary.outer, outer);
        EXPECT_TRUE(oldBoundary.modelSpace);
        EXPECT_EQ(oldBoundary.surfaceKey, 5u);
    }
}

TEST(MarlstoneEntityArchive, OlderArchivesCountInFourBytes)
{
    CMarlstoneBSplineSurface surface;
    surface.SetData(1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}},
                    {});
    std::vector<std::uint8_t> bytes = Saved(surface);
    // The base part, then the two degrees: the counts and the list counts
    // that follow each lose their upper four bytes.
    const std::size_t countsAt = bytes.size() - (8 + 8 + 8 + 4 * 8 + 8 + 4 * 8 + 8 + 4 * 24 + 8);
    std::vector<std::uint8_t> older(bytes.begin(), bytes.begin() + countsAt);
    std::size_t at = countsAt;
    const auto narrow = [&] {
        older.insert(older.end(), bytes.begin() + at, bytes.begin() + at + 4);
        at += 8;
    };
    const auto keep = [&](std::size_t n) {
        older.insert(older.end(), bytes.begin() + at, bytes.begin() + at + n);
        at += n;
    };
    narrow();
    narrow();
    narrow();
    keep(4 * 8);
    narrow();
    keep(4 * 8);
    narrow();
    keep(4 * 24);
    narrow();
    ASSERT_EQ(at, bytes.size());
    CMarlstoneBSplineSurface loaded;
    LoadBytes(loaded, older, false);
    EXPECT_EQ(loaded.countU, 2);
    EXPECT_EQ(loaded.countV, 2);
    EXPECT_EQ(loaded.controlPoints, surface.controlPoints);
    EXPECT_EQ(loaded.knotsV, surface.knotsV);
    EXPECT_TRUE(loaded.weights.empty());
}
