#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/ValueList.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "DETKGeometry/DETKEntities.h"
#include "DETKGeometry/DETKFile.h"
#include "DETKGeometry/DETKFileProperties.h"
#include "DETKGeometry/DetkLibrary.h"
#include "DETKGeometry/EvaDETKBounded.h"
#include "Evaluator/SubEvaluators.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/Triangulator/Triangulator.h"
#include "Tessellation/Triangulator/TriangulatorSettings.h"

namespace {

// Records of the fake library live here for the whole test.
struct SPool
{
    template <class T, class... TArgs> T* New(TArgs... args)
    {
        auto owned = std::make_unique<T>(args...);
        T* raw = owned.get();
        m_items.push_back(
            std::shared_ptr<void>(owned.release(), [](void* p) { delete static_cast<T*>(p); }));
        return raw;
    }

private:
    std::vector<std::shared_ptr<void>> m_items;
};

struct SEntry
{
    std::int32_t kind = 0;
    std::int32_t typeCode = 1;
    std::int32_t answer = 0;
    const SDetkRecord* record = nullptr;
    bool throws = false;
};

struct SModel
{
    SDetkHeader header;
    std::vector<SEntry> entries;
    bool initFails = false;
};

// An in-memory library serving synthetic models.
class CFakeLibrary : public IDetkLibrary
{
public:
    std::int32_t GetListComponent(const std::string&, std::vector<std::string>& names) override
    {
        if (listAnswer < 0)
            return listAnswer;
        for (std::size_t i = 0; i < models.size(); ++i)
            names.push_back("model" + std::to_string(i + 1));
        return static_cast<std::int32_t>(models.size());
    }
    std::int32_t InitRead(const std::string&, const std::string& logPath,
                          std::int32_t model) override
    {
        logPaths.push_back(logPath);
        opened.push_back(model);
        m_current = &models.at(static_cast<std::size_t>(model - 1));
        return m_current->initFails ? 1 : 0;
    }
    void EndRead() override { ++ended; }
    const SDetkHeader* GetHeader() override { return &m_current->header; }
    std::int32_t GetNbEntity() override
    {
        return static_cast<std::int32_t>(m_current->entries.size());
    }
    bool IsEntityIndependant(std::int32_t) override { return true; }
    std::int32_t GetEntityIndex(std::int32_t position) override { return position + 1; }
    std::int32_t ReadEntity(std::int32_t index, std::int32_t& kind, std::int32_t& typeCode,
                            const SDetkRecord*& record) override
    {
        const SEntry& e = m_current->entries.at(static_cast<std::size_t>(index - 1));
        if (e.throws)
            throw std::runtime_error("NULL Pointer");
        kind = e.kind;
        typeCode = e.typeCode;
        record = e.record;
        return e.answer;
    }
    void FreeEntity(std::int32_t, const SDetkRecord*) override { ++freed; }
    const SDetkCompositeCurve* GetOuterBoundaryUV(const SDetkRecord* surface) override
    {
        return outer.count(surface) ? outer[surface] : nullptr;
    }
    std::int32_t GetNbInnerBoundaries(const SDetkRecord* surface) override
    {
        return static_cast<std::int32_t>(inner[surface].size());
    }
    const SDetkCompositeCurve* GetInnerBoundaryUV(const SDetkRecord* surface,
                                                  std::int32_t i) override
    {
        return inner[surface].at(static_cast<std::size_t>(i));
    }
    // ---- V5
    struct SShellSpec
    {
        int form = 0;  // 0 topology, 1 axis placement, 2 infinite plane
        const SDetkShell* shell = nullptr;
        const SDetkTransformationOperator3D* axis = nullptr;
        std::string name;
    };
    std::int32_t GetFileVersion(const std::string&) override { return version; }
    std::int32_t InitReadV5(const std::string&, const std::string& logPath) override
    {
        logPaths.push_back(logPath);
        return 0;
    }
    void EndReadV5() override { ++ended; }
    std::int32_t InitAssembly(const std::string&) override { return assemblyKind; }
    void EndAssembly() override {}
    const SDetkHeader* GetHeaderV5() override { return &header; }
    std::int32_t GetAsmRoot() override { return 1; }
    std::int32_t GetAsmRootVisibility(std::int32_t) override { return rootVisibility; }
    std::int32_t GetAsmRootActivation(std::int32_t) override { return rootActivation; }
    SDetkTransform GetAsmRootMatrix(std::int32_t) override { return rootMatrix; }
    std::int32_t GetListTreeAssembly(std::int32_t, const std::string& path,
                                     std::vector<SDetkChild>& children) override
    {
        const auto found = products.find(path);
        if (found == products.end())
            return 1;
        children = found->second;
        return 0;
    }
    std::int32_t InitPart(const std::string& path) override
    {
        const auto found = parts.find(path);
        if (found == parts.end())
            return 1;
        partsRead.push_back(path);
        m_shells = &found->second;
        m_nextShell = 0;
        return 0;
    }
    void EndPart() override { m_shells = nullptr; }
    std::int32_t GetNbShells() override
    {
        return m_shells ? static_cast<std::int32_t>(m_shells->size()) : 0;
    }
    std::int32_t GetNextShell() override { return m_nextShell++; }
    bool IsAxisPlacementShell(std::int32_t id) override { return Spec(id).form == 1; }
    std::int32_t ReadAxisPlacementShell(std::int32_t id,
                                        const SDetkTransformationOperator3D*& record) override
    {
        record = Spec(id).axis;
        return 0;
    }
    std::string GetShellName(std::int32_t id) override { return Spec(id).name; }
    bool IsInfinitePlaneShell(std::int32_t id) override { return Spec(id).form == 2; }
    std::int32_t ReadShell(std::int32_t id, const SDetkShell*& out) override
    {
        out = Spec(id).shell;
        return 0;
    }
    void EndShell() override { ++shellsEnded; }
    void TransformEntity(const SDetkTransform& placement, std::int32_t, const SDetkRecord*) override
    {
        placements.push_back(placement);
    }

    std::int32_t GetRGBColor(std::int32_t id, std::int32_t& r, std::int32_t& g, std::int32_t& b,
                             std::int32_t& a) override
    {
        r = id * 10;
        g = 20;
        b = 30;
        a = 255;
        return 0;
    }

    std::vector<SModel> models;
    std::int32_t listAnswer = 0;
    std::map<const SDetkRecord*, const SDetkCompositeCurve*> outer;
    std::map<const SDetkRecord*, std::vector<const SDetkCompositeCurve*>> inner;
    std::vector<std::int32_t> opened;
    std::vector<std::string> logPaths;
    int ended = 0;
    int freed = 0;

    std::int32_t version = 12;
    std::int32_t assemblyKind = 2;
    SDetkHeader header = [] {
        SDetkHeader h;
        h.lengthConversion = 1;  // evaluators scale by the source's unit
        return h;
    }();
    std::int32_t rootVisibility = 0, rootActivation = 1;
    SDetkTransform rootMatrix;
    std::map<std::string, std::vector<SDetkChild>> products;
    std::map<std::string, std::vector<SShellSpec>> parts;
    std::vector<std::string> partsRead;
    std::vector<SDetkTransform> placements;
    int shellsEnded = 0;

private:
    const SShellSpec& Spec(std::int32_t id) { return m_shells->at(static_cast<std::size_t>(id)); }
    SModel* m_current = nullptr;
    std::vector<SShellSpec>* m_shells = nullptr;
    std::int32_t m_nextShell = 0;
};

class DETKFileTest : public ::testing::Test
{
public:
    CEntityDatabase& db() { return m_log.database; }
    std::vector<std::string> LogTexts() { return m_log.window.Texts(); }
    bool LogHas(const std::string& text)
    {
        for (const std::string& line : LogTexts())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    const SDetkBarePoint* Bare(double x, double y, double z = 0)
    {
        auto* p = m_pool.New<SDetkBarePoint>();
        p->xyz = {x, y, z};
        return p;
    }
    SDetkLine* Line(Cxyz<double> from, Cxyz<double> to, std::int32_t colour = 0)
    {
        auto* direction = m_pool.New<SDetkDirection>();
        const double length = Length(to - from);
        direction->ratios = (to - from) / length;
        auto* vector = m_pool.New<SDetkVector>();
        vector->direction = direction;
        vector->magnitude = length;
        auto* line = m_pool.New<SDetkLine>();
        line->point = Bare(from.x, from.y, from.z);
        line->secondPoint = Bare(to.x, to.y, to.z);
        line->vector = vector;
        line->info.colourId = colour;
        return line;
    }
    const SDetkSelect* Select(std::int32_t kind, const SDetkRecord* record)
    {
        auto* s = m_pool.New<SDetkSelect>();
        s->kind = kind;
        s->record = record;
        return s;
    }
    // A closed polygon in the surface's parameter space.
    SDetkCompositeCurve* Polygon(const std::vector<Cxyz<double>>& corners)
    {
        auto* curve = m_pool.New<SDetkCompositeCurve>();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            auto* segment = m_pool.New<SDetkCompositeCurveSegment>();
            segment->transition = 1;
            segment->parentCurve =
                Select(detk::kLine, Line(corners[i], corners[(i + 1) % corners.size()]));
            curve->segments.push_back(segment);
        }
        curve->segmentCount = static_cast<std::int32_t>(corners.size());
        return curve;
    }
    // A bilinear patch over [0,40]² at z=5, u along x and v along y.
    SDetkBSplineSurface* Patch()
    {
        auto* s = m_pool.New<SDetkBSplineSurface>();
        s->uDegree = s->vDegree = 1;
        s->uCount = s->vCount = 2;
        s->controlPoints = {{Bare(0, 0, 5), Bare(0, 40, 5)}, {Bare(40, 0, 5), Bare(40, 40, 5)}};
        s->uKnotCount = s->vKnotCount = 2;
        s->uMultiplicities = s->vMultiplicities = {2, 2};
        s->uKnots = s->vKnots = {0, 1};
        return s;
    }
    // The curve-bounded surface of the V4 model: the patch less a square
    // hole of a quarter of its area.
    SDetkCurveBoundedSurface* Face(std::int32_t colour)
    {
        auto* face = m_pool.New<SDetkCurveBoundedSurface>();
        face->basisSurface = Select(detk::kBSplineSurfaceWithKnots, Patch());
        face->boundaryCount = 2;
        face->info.colourId = colour;
        face->info.name = "pocket floor";
        m_library.outer[face] = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        m_library.inner[face] = {
            Polygon({{0.25, 0.25, 0}, {0.25, 0.75, 0}, {0.75, 0.75, 0}, {0.75, 0.25, 0}})};
        return face;
    }
    SModel Model(std::vector<SEntry> entries)
    {
        SModel model;
        model.header.originatingSystem = "fake";
        model.header.lengthConversion = 1;
        model.entries = std::move(entries);
        return model;
    }
    SEntry LineEntry() { return {detk::kLine, 1, 0, Line({0, 0, 0}, {10, 0, 0}, 7)}; }

    bool Read(bool loadAll = false, const CCATIAFile::ModelChooser& chooser = {})
    {
        m_reader = std::make_unique<CCATIAFile>(m_library, "part.model");
        return m_reader->Read(db(), loadAll, &m_geometry, nullptr, chooser);
    }
    std::int32_t Type(CEntityKey key) { return db().GetEntityStore().GetEntityType(key); }
    int Count(std::int32_t type)
    {
        int n = 0;
        for (const CEntityKey key : m_reader->Made())
            n += Type(key) == type;
        return n;
    }
    bool NothingLeft()
    {
        for (const CEntityKey key : m_made)
            if (Type(key) != kTypeUnknownEntity)
                return false;
        return m_geometry.IsEmpty();
    }

    // The area of a face's facets inside its trim; every facet vertex must lie
    // on z=5, and none may lie inside the square [10,30]².
    double TrimmedArea(CEntityKey face, bool hole)
    {
        CEntityKey k = face, noWorkPlane = kNoEntity, noPlacement = kNoEntity;
        CEvaluatorHolder noSurface;
        auto made =
            CreateGeometryEvaluator(db(), k, noWorkPlane, 0, false, noSurface, -1, noPlacement);
        EvaluatorHolder<EvaTrimmedSurface> trimmed;
        trimmed.Assign(std::move(made));
        EXPECT_TRUE(trimmed);
        if (!trimmed)
            return 0;
        Triangulator triangulator;
        LiveWorkUnit unit;
        triangulator.Database = &db();
        triangulator.Surface.Assign(trimmed->surface);
        triangulator.TrimmedSurface = trimmed;
        triangulator.Name = "face";
        triangulator.UsePSInfo = true;
        const double tolerance = 0.01;
        triangulator.Settings = PlanDefaultTriangulatorSettings(tolerance, tolerance, 10, true);
        triangulator.Unit = &unit;
        triangulator.Triangulate();
        EXPECT_FALSE(triangulator.Abandoned || triangulator.NoFacets || triangulator.Failed);
        double area = 0;
        const PSMesh& mesh = triangulator.TrimmedMesh;
        for (const PSTriangle& t : mesh.Triangles) {
            if (t.Inside != kInsideTrimmed)
                continue;
            Cxyz<double> p[3];
            for (int c = 0; c < 3; ++c) {
                const PSVertex& v = mesh.Vertices[static_cast<std::size_t>(t.Vertices[c])];
                p[c] = {v.X, v.Y, v.Z};
                EXPECT_NEAR(v.Z, 5, tolerance);
            }
            const Cxyz<double> centroid = (p[0] + p[1] + p[2]) / 3.0;
            if (hole) {
                EXPECT_FALSE(centroid.x > 10 + tolerance && centroid.x < 30 - tolerance &&
                             centroid.y > 10 + tolerance && centroid.y < 30 - tolerance)
                    << "inside the hole";
            }
            area += Length(Cross(p[1] - p[0], p[2] - p[0])) / 2;
        }
        return area;
    }

    // ---- V5 pieces
    // A rational straight line in parameter space, as kind 126.
    const SDetkSelect* UVLine(Cxyz<double> from, Cxyz<double> to)
    {
        auto* c = m_pool.New<SDetkBSplineCurve>();
        c->kind = detk::kRationalBSplineCurveWithKnots;
        c->degree = 1;
        c->controlPointCount = 2;
        c->controlPoints = {Bare(from.x, from.y), Bare(to.x, to.y)};
        c->weights = {1, 1};
        c->knotCount = 2;
        c->multiplicities = {2, 2};
        c->knots = {0, 1};
        return Select(detk::kRationalBSplineCurveWithKnots, c);
    }
    // A V5 face over the rational patch, bounded by the unit square of its
    // parameters, with a square hole; senses[i] is the sense of outer coedge i.
    SDetkFace* V5Face(std::int32_t entityNumber, std::vector<std::int32_t> senses = {1, 1, 1, 1})
    {
        auto* surface = Patch();
        surface->kind = detk::kRationalBSplineSurfaceWithKnots;
        surface->weights = {{1, 1}, {1, 1}};
        surface->info.entityNumber = entityNumber;
        auto* face = m_pool.New<SDetkFace>();
        face->surface = {detk::kRationalBSplineSurfaceWithKnots, surface};
        const auto loop = [&](std::vector<Cxyz<double>> corners, bool outer) {
            auto* l = m_pool.New<SDetkLoop>();
            l->face = face;
            l->isOuter = outer;
            for (std::size_t i = 0; i < corners.size(); ++i) {
                auto* coedge = m_pool.New<SDetkCoedge>();
                coedge->face = face;
                coedge->sense = outer ? senses[i] : 1;
                coedge->curve = *UVLine(corners[i], corners[(i + 1) % corners.size()]);
                l->coedges.push_back(coedge);
            }
            return l;
        };
        face->loops = {
            loop({{0.25, 0.25, 0}, {0.25, 0.75, 0}, {0.75, 0.75, 0}, {0.75, 0.25, 0}}, false),
            loop({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true)};
        return face;
    }
    const SDetkShell* Shell(std::vector<const SDetkFace*> faces, std::int32_t blanked = 0)
    {
        auto* shell = m_pool.New<SDetkShell>();
        shell->faces = std::move(faces);
        shell->blankedStatus = blanked;
        return shell;
    }
    bool ReadV5(const std::string& path)
    {
        m_v5 = std::make_unique<CCATIAv5File>(m_library, path);
        return m_v5->Read(db(), &m_geometry, nullptr);
    }
    int CountV5(std::int32_t type)
    {
        int n = 0;
        for (const CEntityKey key : m_v5->Made())
            n += Type(key) == type;
        return n;
    }
    CEntityKey FirstV5(std::int32_t type)
    {
        for (const CEntityKey key : m_v5->Made())
            if (Type(key) == type)
                return key;
        return kNoEntity;
    }
    std::string NameOf(CEntityKey key)
    {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&db(), key, true);
        return attributes->name;
    }

    std::unique_ptr<CCATIAv5File> m_v5;
    SCapturedLogDatabase m_log;
    CScopedThreadDatabase m_thread{&m_log.database};
    SPool m_pool;
    CFakeLibrary m_library;
    std::unique_ptr<CCATIAFile> m_reader;
    EntityList m_geometry;
    std::vector<CEntityKey> m_made;
};

TEST_F(DETKFileTest, V4CurveBoundedSurfaceBecomesAFaceThatTriangulatesOnItsSurface)
{
    auto* point = m_pool.New<SDetkBarePoint>();
    (void)point;
    m_library.models = {Model({LineEntry(), {detk::kCurveBoundedSurface, 1, 0, Face(7)}})};
    ASSERT_TRUE(Read());

    // The line, the face, its basis, two boundaries, 8 segments, 8 curves.
    EXPECT_EQ(m_geometry.Size(), 21u);
    std::map<std::int32_t, int> types;
    CEntityKey face = kNoEntity;
    for (const CEntityKey key : m_geometry.Elements()) {
        ++types[Type(key)];
        if (Type(key) == 2001)
            face = key;
    }
    EXPECT_EQ(types[2014], 9);
    EXPECT_EQ(types[2001], 1);
    EXPECT_EQ(types[2076], 1);
    EXPECT_EQ(types[kTypeDETKOuterBoundaryCurve], 1);
    EXPECT_EQ(types[kTypeDETKBoundaryCurve], 1);
    EXPECT_EQ(types[kTypeDETKCompositeCurveSegment], 8);
    EXPECT_EQ(types[kTypeColorDefinition], 0);
    EXPECT_EQ(Count(kTypeColorDefinition), 1) << "one colour per colour id";
    EXPECT_EQ(Count(2005), 0) << "bare points make no entity";
    {
        CEntityHolderR<CDETKCurveBoundedSurface> bounded(&db(), face);
        EXPECT_EQ(bounded->boundaryCount, 2);
        ASSERT_EQ(bounded->boundaries.size(), 2u);
        EXPECT_EQ(Type(bounded->boundaries[0]), kTypeDETKOuterBoundaryCurve);
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&db(), face, true);
        EXPECT_EQ(attributes->name, "pocket floor");
    }

    const double area = TrimmedArea(face, true);
    EXPECT_NEAR(area, 1600 - 400, 1);
}

TEST_F(DETKFileTest, ModelListsDecideWhatIsRead)
{
    struct SCase
    {
        const char* name;
        std::int32_t listAnswer;
        int models;
        bool loadAll;
        bool ok;
        std::vector<std::int32_t> opened;
        const char* logged;
        CCATIAFile::ModelChooser chooser = {};
    };
    using Rows = std::optional<std::vector<std::int32_t>>;
    const SCase cases[] = {
        {"no models", -1, 0, false, true, {}, "Catia file contains no models"},
        {"damaged", -2, 0, false, false, {}, "Catia file is incomplete"},
        {"one model", 0, 1, false, true, {1}, nullptr},
        {"all models", 0, 3, true, true, {1, 2, 3}, nullptr},
        {"unattended: the first of several", 0, 3, false, true, {1}, "not read: model2, model3"},
        {"rows 0 and 2 chosen",
         0,
         3,
         false,
         true,
         {1, 3},
         nullptr,
         [](const std::vector<std::string>& names) {
             EXPECT_EQ(names.size(), 3u);
             return Rows(std::vector<std::int32_t>{0, 2});
         }},
        {"Cancel",
         0,
         3,
         false,
         true,
         {},
         nullptr,
         [](const std::vector<std::string>&) { return Rows(); }},
        {"no row",
         0,
         3,
         false,
         true,
         {},
         nullptr,
         [](const std::vector<std::string>&) { return Rows(std::vector<std::int32_t>{}); }},
        {"one model asks no question",
         0,
         1,
         false,
         true,
         {1},
         nullptr,
         [](const std::vector<std::string>&) -> Rows {
             ADD_FAILURE() << "asked";
             return {};
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_library = CFakeLibrary();
        m_library.listAnswer = c.listAnswer;
        for (int i = 0; i < c.models; ++i)
            m_library.models.push_back(Model({LineEntry()}));
        m_geometry.Clear();
        EXPECT_EQ(Read(c.loadAll, c.chooser), c.ok);
        EXPECT_EQ(m_library.opened, c.opened);
        EXPECT_EQ(m_library.ended, static_cast<int>(c.opened.size()));
        EXPECT_EQ(m_geometry.Size(), c.ok ? c.opened.size() : 0u);
        if (c.logged) {
            EXPECT_TRUE(LogHas(c.logged));
        }
    }
}

TEST_F(DETKFileTest, TheLibraryLogsToAFreshTemporaryFileThatGoesAfterTheRead)
{
    m_library.models = {Model({LineEntry()}), Model({LineEntry()})};
    ASSERT_TRUE(Read(true));
    m_library.parts["/m/part.CATPart"] = {};
    ASSERT_TRUE(ReadV5("/m/part.CATPart"));
    ASSERT_EQ(m_library.logPaths.size(), 3u);
    const std::string temporary = std::filesystem::temp_directory_path().string();
    for (const std::string& path : m_library.logPaths) {
        EXPECT_EQ(path.rfind(temporary, 0), 0u) << path;
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
    EXPECT_NE(m_library.logPaths[0], m_library.logPaths[1]);
}

TEST_F(DETKFileTest, AFailingLaterModelLeavesNothingOfTheEarlierOnes)
{
    m_library.models = {Model({LineEntry()}), Model({LineEntry()})};
    m_library.models[1].initFails = true;
    EXPECT_FALSE(Read(true));
    m_made = m_reader->Made();
    EXPECT_TRUE(m_made.empty());
    EXPECT_TRUE(m_geometry.IsEmpty());
    EXPECT_EQ(m_library.ended, 2);
}

TEST_F(DETKFileTest, UnreadableAndSkippedEntitiesLeaveTheWalkGoing)
{
    SEntry unreadable = LineEntry();
    unreadable.answer = 3;
    unreadable.typeCode = 4;
    std::vector<SEntry> entries = {unreadable};
    for (const std::int32_t code : {9, 15, 29, 31, 36, 40, 80, 120}) {
        SEntry skipped = LineEntry();
        skipped.typeCode = code;
        entries.push_back(skipped);
    }
    entries.push_back(LineEntry());
    m_library.models = {Model(entries)};
    ASSERT_TRUE(Read());
    EXPECT_EQ(m_geometry.Size(), 1u);
    EXPECT_TRUE(LogHas("Unable to read geometry for Catia entity number 1 type 4"));
    EXPECT_EQ(m_library.freed, 10) << "every record read is released";
}

TEST_F(DETKFileTest, ARecordMetTwiceBecomesTwoEntitiesAndAQuasiUniformCurveStaysOne)
{
    auto* spline = m_pool.New<SDetkBSplineCurve>();
    spline->kind = detk::kQuasiUniformCurve;
    spline->degree = 1;
    spline->controlPointCount = 2;
    spline->controlPoints = {Bare(0, 0), Bare(1, 0)};
    auto* composite = m_pool.New<SDetkCompositeCurve>();
    for (int i = 0; i < 2; ++i) {
        auto* segment = m_pool.New<SDetkCompositeCurveSegment>();
        segment->parentCurve = Select(detk::kQuasiUniformCurve, spline);
        composite->segments.push_back(segment);
    }
    composite->segmentCount = 2;
    m_library.models = {Model({{detk::kCompositeCurve, 1, 0, composite}})};
    ASSERT_TRUE(Read());
    EXPECT_EQ(Count(2013), 2);
    EXPECT_EQ(Count(2058), 0) << "not a Bezier curve";
}

TEST_F(DETKFileTest, HostileRecordsFailTheReadAndLeaveNothing)
{
    struct SCase
    {
        const char* name;
        std::function<SEntry(DETKFileTest&)> entry;
        const char* logged;
    };
    const SCase cases[] = {
        {"count beyond its list",
         [](DETKFileTest& t) {
             auto* spline = t.m_pool.New<SDetkBSplineCurve>();
             spline->controlPointCount = 1000000;
             spline->controlPoints = {t.Bare(0, 0)};
             auto* segment = t.m_pool.New<SDetkCompositeCurveSegment>();
             segment->parentCurve = t.Select(detk::kBSplineCurveWithKnots, spline);
             auto* composite = t.m_pool.New<SDetkCompositeCurve>();
             composite->segments = {segment};
             composite->segmentCount = 1;
             return SEntry{detk::kCompositeCurve, 1, 0, composite};
         },
         "Damaged Catia record of kind 124"},
        {"negative count",
         [](DETKFileTest& t) {
             auto* composite = t.m_pool.New<SDetkCompositeCurve>();
             composite->segmentCount = -3;
             return SEntry{detk::kCompositeCurve, 1, 0, composite};
         },
         "Damaged Catia record of kind 160"},
        {"refers to itself",
         [](DETKFileTest& t) {
             auto* composite = t.m_pool.New<SDetkCompositeCurve>();
             auto* segment = t.m_pool.New<SDetkCompositeCurveSegment>();
             segment->parentCurve = t.Select(detk::kCompositeCurve, composite);
             composite->segments = {segment};
             composite->segmentCount = 1;
             return SEntry{detk::kCompositeCurve, 1, 0, composite};
         },
         "refers to itself"},
        {"wrong record for its kind",
         [](DETKFileTest& t) {
             auto* segment = t.m_pool.New<SDetkCompositeCurveSegment>();
             segment->parentCurve = t.Select(detk::kCircle, t.Line({0, 0, 0}, {1, 0, 0}));
             auto* composite = t.m_pool.New<SDetkCompositeCurve>();
             composite->segments = {segment};
             composite->segmentCount = 1;
             return SEntry{detk::kCompositeCurve, 1, 0, composite};
         },
         "Damaged Catia record of kind 111"},
        {"library exception",
         [](DETKFileTest&) {
             return SEntry{0, 1, 0, nullptr, true};
         },
         "NULL Pointer"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_library = CFakeLibrary();
        m_library.models = {Model({LineEntry(), c.entry(*this)})};
        m_geometry.Clear();
        bool ok = true;
        const std::string raised = FailureText([&] { ok = Read(); });
        EXPECT_TRUE(!ok || !raised.empty());
        EXPECT_TRUE(m_reader->Made().empty());
        EXPECT_TRUE(m_geometry.IsEmpty());
        EXPECT_TRUE(LogHas(c.logged));
        EXPECT_EQ(m_library.ended, 1);
    }
}

TEST_F(DETKFileTest, TrimmedConicsKeepTheirTrimsAsTheyCome)
{
    auto* placement = m_pool.New<SDetkAxisPlacement3D>();
    placement->location = Bare(1, 2, 3);
    auto* ellipse = m_pool.New<SDetkConic>(detk::kEllipse);
    ellipse->placement = Select(detk::kAxisPlacement3D, placement);
    ellipse->first = 4;
    ellipse->second = 2;
    auto* trimmed = m_pool.New<SDetkTrimmedCurve>();
    trimmed->basisCurve = Select(detk::kEllipse, ellipse);
    trimmed->trim1 = {detk::kPointTrim, Bare(5, 2, 3), 0};
    trimmed->trim2 = {detk::kParameterTrim, nullptr, 90};
    trimmed->senseAgreement = 0;
    auto* segment = m_pool.New<SDetkCompositeCurveSegment>();
    segment->parentCurve = Select(detk::kTrimmedCurve, trimmed);
    auto* composite = m_pool.New<SDetkCompositeCurve>();
    composite->segments = {segment};
    composite->segmentCount = 1;
    m_library.models = {Model({{detk::kCompositeCurve, 1, 0, composite}})};
    ASSERT_TRUE(Read());
    CEntityKey key = kNoEntity;
    for (const CEntityKey k : m_reader->Made())
        if (Type(k) == 2018)
            key = k;
    CEntityHolderR<CDETKTrimmedCurve> curve(&db(), key);
    EXPECT_TRUE(curve->trim1.isPoint);
    EXPECT_EQ(curve->trim1.parameter, -1.0);
    EXPECT_EQ(curve->trim1.point.x, 5);
    EXPECT_FALSE(curve->trim2.isPoint);
    EXPECT_EQ(curve->trim2.parameter, 90);
    EXPECT_EQ(curve->trim2.point.z, -1);
    EXPECT_FALSE(curve->senseAgreement);
    CEntityHolderR<CDETKEllipse> conic(&db(), curve->basisCurve);
    EXPECT_EQ(conic->semiAxis1, 4);
    EXPECT_EQ(conic->semiAxis2, 2);
    EXPECT_EQ(Type(conic->position), 2025);
}

TEST_F(DETKFileTest, AnOffsetCurveIsLeftOutWithAWarning)
{
    auto* segment = m_pool.New<SDetkCompositeCurveSegment>();
    segment->parentCurve = Select(detk::kOffsetCurve3D, Line({0, 0, 0}, {1, 0, 0}));
    auto* composite = m_pool.New<SDetkCompositeCurve>();
    composite->segments = {segment};
    composite->segmentCount = 1;
    m_library.models = {Model({{detk::kCompositeCurve, 1, 0, composite}, LineEntry()})};
    ASSERT_TRUE(Read());
    EXPECT_TRUE(LogHas("3D offset curve"));
    EXPECT_EQ(Count(kTypeDETKCompositeCurve), 1);
    EXPECT_EQ(Count(2014), 1);
}

TEST_F(DETKFileTest, V5PartFacesTriangulateAndCarryTheirLoopsAndSenses)
{
    m_library.parts["/m/part.CATPart"] = {
        {0, Shell({V5Face(42), V5Face(-1, {1, 0, 1, 1})}), nullptr, ""}};
    ASSERT_TRUE(ReadV5("/m/part.CATPart"));
    ASSERT_EQ(CountV5(kTypeDETKGenericFace), 2);
    const CEntityKey face = FirstV5(kTypeDETKGenericFace);
    EXPECT_EQ(NameOf(face), "42") << "named after its entity number";
    EXPECT_NEAR(TrimmedArea(face, true), 1600 - 400, 1);
    std::vector<std::int32_t> senses;
    {
        CEntityHolderR<CDETKGenericFace> generic(&db(), m_v5->Made().back());
        ASSERT_EQ(generic->bounds.size(), 2u);
        EXPECT_EQ(Type(generic->bounds[1]), kTypeDETKBoundaryCurve);
        CEntityHolderR<CDETKOuterBoundaryCurve> outer(&db(), generic->bounds[0]);
        for (const CEntityKey segment : outer->segments)
            senses.push_back(CEntityHolderR<CDETKCompositeCurveSegment>(&db(), segment)->sameSense);
    }
    EXPECT_EQ(senses, (std::vector<std::int32_t>{1, 0, 1, 1}));
    EXPECT_EQ(NameOf(m_v5->Made().back()), "") << "entity number -1 leaves it unnamed";
    EXPECT_EQ(m_library.placements.size(), 2u) << "each face's surface is placed";
}

TEST_F(DETKFileTest, V5VersionsAreWarnedAboutButRead)
{
    const struct
    {
        std::int32_t version;
        bool warned;
    } cases[] = {{20, true}, {0, false}, {7, false}, {19, false}, {6, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        m_library = CFakeLibrary();
        m_library.version = c.version;
        m_library.parts["/m/part.CATPart"] = {{0, Shell({V5Face(1)}), nullptr, ""}};
        const std::size_t before = LogTexts().size();
        ASSERT_TRUE(ReadV5("/m/part.CATPart"));
        const auto lines = LogTexts();
        bool warned = false;
        for (std::size_t i = before; i < lines.size(); ++i)
            warned |= lines[i].find("The version of the Catia v5 file is not supported : "
                                    "/m/part.CATPart") != std::string::npos;
        EXPECT_EQ(warned, c.warned);
        EXPECT_EQ(CountV5(kTypeDETKGenericFace), 1);
    }
}

TEST_F(DETKFileTest, V5ShellsOfEveryForm)
{
    auto* axis = m_pool.New<SDetkTransformationOperator3D>();
    auto* broken = V5Face(5);
    broken->initFails = true;
    auto* noOuter = V5Face(6);
    const_cast<SDetkLoop*>(noOuter->loops[1])->isOuter = false;
    m_library.parts["/m/part.CATPart"] = {
        {1, nullptr, axis, "datum"},
        {2, Shell({V5Face(1)}), nullptr, ""},
        {0, Shell({V5Face(2)}, 1), nullptr, ""},
        {0, Shell({broken, V5Face(3), noOuter, V5Face(4)}), nullptr, ""},
    };
    ASSERT_TRUE(ReadV5("/m/part.CATPart"));
    EXPECT_EQ(CountV5(kTypeDETKCartesianTransformationOperator3D), 1);
    EXPECT_EQ(NameOf(FirstV5(kTypeDETKCartesianTransformationOperator3D)), "datum");
    EXPECT_EQ(CountV5(kTypeDETKGenericFace), 2) << "blanked and infinite shells make nothing";
    EXPECT_EQ(m_library.freed, 1) << "the placement record is released";
    int dropped = 0;
    for (const std::string& line : LogTexts())
        dropped += line.find("could not be read") != std::string::npos;
    EXPECT_EQ(dropped, 2) << "each bad face costs that face only";
}

TEST_F(DETKFileTest, V5ProductsReadTheirChildrenInPlace)
{
    SDetkTransform quarterTurn;  // about z
    quarterTurn.m[0][0] = 0;
    quarterTurn.m[0][1] = -1;
    quarterTurn.m[1][0] = 1;
    quarterTurn.m[1][1] = 0;
    SDetkTransform shift;
    shift.m[0][3] = 1;
    m_library.assemblyKind = 0;
    m_library.rootMatrix = quarterTurn;
    SDetkChild part{2, "sub/a.catpart", 0, 1, shift};
    SDetkChild product{3, "b.CATProduct", 0, 1, {}};
    SDetkChild unknown{4, "c.txt", 0, 1, {}};
    SDetkChild flagged{5, "d.CATPart", 1, 1, {}};
    SDetkChild missing{6, "missing.CATPart", 0, 1, {}};
    SDetkChild outside{7, "../outside.CATPart", 0, 1, {}};
    SDetkChild loop{8, "/m/top.CATProduct", 0, 1, {}};
    m_library.products["/m/top.CATProduct"] = {part, product, unknown, flagged, missing, outside};
    m_library.products["/m/b.CATProduct"] = {loop};
    for (const char* path : {"/m/sub/a.catpart", "/m/d.CATPart", "/outside.CATPart"})
        m_library.parts[path] = {{0, Shell({V5Face(1)}), nullptr, ""}};
    ASSERT_TRUE(ReadV5("/m/top.CATProduct"));
    EXPECT_EQ(m_library.partsRead, (std::vector<std::string>{"/m/sub/a.catpart"}));
    ASSERT_EQ(m_library.placements.size(), 1u);
    EXPECT_NEAR(m_library.placements[0].m[0][3], 0, 1e-12) << "the parent's placement on the left";
    EXPECT_NEAR(m_library.placements[0].m[1][3], 1, 1e-12);
    EXPECT_TRUE(LogHas("Failed to load missing.CATPart"));
    EXPECT_TRUE(LogHas("Catia product child ../outside.CATPart"));
    EXPECT_TRUE(LogHas("Catia product child /m/top.CATProduct")) << "a product met again";

    for (const auto& [visibility, activation] : {std::pair{1, 1}, std::pair{0, 0}}) {
        m_library.rootVisibility = visibility;
        m_library.rootActivation = activation;
        m_library.partsRead.clear();
        m_geometry.Clear();
        EXPECT_TRUE(ReadV5("/m/top.CATProduct"));
        EXPECT_TRUE(m_v5->Made().empty());
        EXPECT_TRUE(m_library.partsRead.empty());
    }
}

TEST(DETKFilePropertiesTest, HeaderRows)
{
    const struct
    {
        const char* name;
        std::string unitName;
        SDetkUnit unit;
        bool withUnit;
        const char* text;
        std::int32_t code;
    } units[] = {
        {"INCH by name", "INCH", {}, false, "inches", 1},
        {"inch in lower case", "inch", {}, false, "", 2},
        {"MM by name", "MM", {}, false, "mm", 2},
        {"unit record kind 17", "MM", {17, 0}, true, "inches", 1},
        {"unit record kind 12 code 26", "INCH", {12, 26}, true, "mm", 2},
        {"other unit record", "INCH", {12, 3}, true, "", 2},
    };
    for (const auto& c : units) {
        SCOPED_TRACE(c.name);
        SDetkHeader header;
        header.unitName = c.unitName;
        header.lengthUnit = c.withUnit ? &c.unit : nullptr;
        DETKFileHeader filled;
        filled.Fill(&header);
        EXPECT_EQ(filled.lengthUnit, c.text);
        EXPECT_EQ(filled.lengthUnitCode, c.code);
    }

    SDetkHeader header;
    header.authors = {"ann", "bo", "cy"};
    header.lengthConversion = 0.5;
    header.angleConversion = 1.0 / 3.0;
    DETKFileProperties properties("/m/part.model");
    properties.header.Fill(&header);
    properties.header.Fill(nullptr);
    const auto rows = properties.Rows();
    std::vector<DETKFileProperties::SRow> authors;
    std::map<std::string, std::string> values;
    for (const auto& row : rows) {
        values[row.first] = row.second;
        if (row.second == "ann" || row.second == "bo" || row.second == "cy")
            authors.push_back(row);
    }
    EXPECT_EQ(authors,
              (std::vector<DETKFileProperties::SRow>{{"Authors", "ann"}, {"", "bo"}, {"", "cy"}}));
    EXPECT_EQ(values["Length Conversion"], "0.5");
    EXPECT_EQ(values["Angle Conversion"], "0.333333333333333");
    EXPECT_EQ(values.count("Description"), 0u) << "an empty list adds no row";
    EXPECT_EQ(values.count("Organization"), 0u);
    EXPECT_EQ(rows.front().first, "Name");
    EXPECT_EQ(rows.size(), 3u + 11u);
    EXPECT_EQ(DETKFileProperties::Caption(), "DETK File Properties");
}

}  // namespace
