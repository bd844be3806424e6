/*
 * Builds small kernel models out of fake handles, runs them through the loader and checks the
 * entities, log lines and version data that come out. Most of the loader tests go through Load,
 * which gives the fake session a container and returns an SLoad; OfType and Faces then pick keys
 * from it, and the tests open those keys in the fixture's database. Helper functions and some
 * parser methods are also called directly, with no container. Database, fake kernel and log belong
 * to the fixture, so the loads of one test share them, while the loader and its key list are new
 * for each Load.
 */
#include "MarlstoneGeometry/VeldraLoader.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Database/EntityAttributes.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "FakeMarlstoneKernel.h"
#include "IGES/IGESTransformationMatrix.h"
#include "MarlstoneTestSupport.h"
#include "Support/ProgressProbe.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/TessRawSurface.h"
#include "Support/FaceTriangulation.h"

namespace {
// What one load leaves behind, copied or moved out of the loader and the key list, since both are
// gone when Load returns.
struct SLoad
{
    bool loaded = false;
    // Set through LoadGeometry's out parameter and separate from loaded: a model without content
    // is accepted but not loaded, while a null container or a path ending in .igs is neither.
    bool accepted = false;
    std::vector<CEntityKey> keys;
    CMarlstoneVersionInformation version;
    std::unique_ptr<CMarlstoneFileProperties> properties;
};

// Joins the gtest fixture to the evaluator fixture. Base classes are built before members, so
// Database() is ready when m_thread takes its address, and m_thread goes away before the fake
// kernel and the database do.
class VeldraLoaderTest : public ::testing::Test, public CMarlstoneFixture
{
protected:
    VeldraLoaderTest() : m_thread(&Database()) {}

    // With no unit given, the load reports to a detached one that nobody watches. An exception
    // from LoadGeometry passes straight through, so no SLoad comes back then; the cancel test
    // relies on that.
    SLoad Load(const KHandle<IKernelContainer>& container, const std::string& path = "/parts/a.prt",
               LiveWorkUnit* unit = nullptr)
    {
        fake.kernel->session->container = container;
        SLoad load;
        CVeldraLoader loader(path, kNoEntity);
        EntityList keys(false);
        LiveWorkUnit detached;
        load.loaded = loader.LoadGeometry(Database(), keys, load.accepted, unit ? *unit : detached);
        load.keys = keys.Elements();
        load.version = loader.Version();
        // Ownership of the properties moves to the result here, after the load has run and before
        // the loader is destroyed.
        load.properties = loader.TakeProperties();
        return load;
    }

    // The match is on the type number passed in, not on T. Keys keep the order in which the loader
    // listed them, and tests that index into the result, such as the assembly and datum ones,
    // depend on that order.
    template <class T> std::vector<CEntityKey> OfType(const SLoad& load, std::int32_t type)
    {
        std::vector<CEntityKey> found;
        for (const CEntityKey key : load.keys)
            if (Database().GetEntityStore().GetEntityType(key) == type)
                found.push_back(key);
        return found;
    }

    std::vector<CEntityKey> Faces(const SLoad& load)
    {
        return OfType<CMarlstoneFace>(load, kTypeMarlstoneFace);
    }

    // Finds text anywhere inside a line, so callers can give just the telling part of a message.
    // Neither this nor Load clears the log itself, which is why cases that expect no warning stand
    // before those that expect one.
    bool LogHas(const std::string& text)
    {
        for (const std::string& line : LogTexts())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    CFakeKernelScope fake;

private:
    CScopedThreadDatabase m_thread;
};

// An identity with the offset in the fourth row, which is the kernel's row vector layout: a point
// multiplies from the left, and row 3 is added to it. Writing the offset into the fourth column
// instead would leave the placement without any translation.
SKernelMatrix Translation(double x, double y, double z)
{
    SKernelMatrix m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

}  // namespace

// One kernel face can become several database faces, one for each outer loop, and all of them keep
// kernel id 5. With outers over x -20..0 and 1..20, the hole at 5..10 belongs to the second and
// the hole at -10..-5 to the first, although the holes are listed the other way round.
TEST_F(VeldraLoaderTest, LoopsGroupByTheOuterBoxThatHoldsThem)
{
    const auto outer = [](double x0, double x1) {
        return KernelRectangle(x0, x1, -20, 20, 12, true);
    };
    const auto hole = [](double x0, double x1) {
        return KernelRectangle(x0, x1, -2, 2, 12, false);
    };
    const struct
    {
        const char* name;
        std::vector<KHandle<IKernelLoop>> loops;
        // In each row the outer boundary comes first and its holes follow. A hole that no outer
        // box holds is still kept: it joins the one face there is, and the load warns about it.
        std::vector<std::vector<bool>> faces;  // the outer flags of each face's boundaries
        // True just for a face built from holes alone; its boundaries are then all flagged as not
        // outer.
        std::vector<bool> noOuter;
        bool warned;
    } cases[] = {
        {"outer and two holes",
         {outer(-20, 20), hole(-10, -5), hole(5, 10)},
         {{true, false, false}},
         {false},
         false},
        {"two outers, a hole in each",
         {outer(-20, 0), outer(1, 20), hole(5, 10), hole(-10, -5)},
         {{true, false}, {true, false}},
         {false, false},
         false},
        {"a hole outside every outer box",
         {outer(-20, 0), hole(5, 10)},
         {{true, false}},
         {false},
         true},
        {"only holes", {hole(-10, -5), hole(5, 10)}, {{false, false}}, {true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SLoad load = Load(KernelContainer(
            KernelModel({KernelFace(5, KernelPlane(-20, 20, -20, 20, 12), c.loops)})));
        EXPECT_TRUE(load.loaded);
        EXPECT_TRUE(load.accepted);
        const std::vector<CEntityKey> faces = Faces(load);
        ASSERT_EQ(faces.size(), c.faces.size());
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const CEntityHolderR<CMarlstoneFace> face(&Database(), faces[i]);
            EXPECT_EQ(face->kernelId, 5);
            EXPECT_EQ(face->noOuterBoundary, c.noOuter[i]);
            std::vector<bool> flags;
            for (const CEntityKey boundary : face->boundaryKeys) {
                const CEntityHolderR<CMarlstoneBoundary> b(&Database(), boundary);
                flags.push_back(b->outer);
                // Boundaries exist only as parts of their face, so they are stored blanked and
                // dependent and are not drawn by themselves.
                EXPECT_EQ(b->blankStatus, 1);
                EXPECT_EQ(b->dependencyStatus, 1);
                EXPECT_TRUE(b->modelSpace);
            }
            EXPECT_EQ(flags, c.faces[i]);
        }
        EXPECT_EQ(LogHas("contains multiple surfaces with at least one implicit outer boundary.  "
                         "Resolving as a single surface in file /parts/a.prt"),
                  c.warned);
    }
}

// The area shows that the holes are really cut out: 40 x 40 is 1600, each hole is 5 x 4 = 20, so
// 1560 must remain. The box check adds that the whole mesh lies at z = 12.
TEST_F(VeldraLoaderTest, AFaceWithHolesTessellatesOnItsPlane)
{
    const SLoad load = Load(KernelContainer(KernelModel({KernelFace(
        1, KernelPlane(-20, 20, -20, 20, 12),
        {KernelRectangle(-20, 20, -20, 20, 12, true), KernelRectangle(-10, -5, -2, 2, 12, false),
         KernelRectangle(5, 10, -2, 2, 12, false)})})));
    const std::vector<CEntityKey> faces = Faces(load);
    ASSERT_EQ(faces.size(), 1u);
    const STriangulatedFace mesh =
        TriangulateFace(Database(), FaceEvaluator(Database(), faces.front()));
    ASSERT_FALSE(mesh.failed);
    EXPECT_NEAR(mesh.area, 40 * 40 - 2 * 5 * 4, 0.05);
    ExpectNear(mesh.low, {-20, -20, 12}, 1e-9);
    ExpectNear(mesh.high, {20, 20, 12}, 1e-9);
}

// Three ways for a face to find its layer: by its own id (21 on layer 3), through the layered item
// that owns it (11, in item 7 on layer 4), and through a layer whose geometry holds the face list
// (22 on layer 9). Face 21 is in that list too, but the layer that names it directly wins.
TEST_F(VeldraLoaderTest, LayersBlankTheirItemsAndColoursAreSharedPerLoad)
{
    auto blankedFace =
        KernelFace(11, KernelPlane(0, 1, 0, 1, 0), {KernelRectangle(0, 1, 0, 1, 0, true)});
    auto owner = std::make_shared<CFakeFaceOwner>();
    owner->faces = {blankedFace};
    auto layered = std::make_shared<CFakeLayeredItem>();
    layered->item.id = 7;
    layered->owner = owner;
    const SKernelColor orange{1.0, 0.5, 0.0};
    auto first = KernelFace(21, KernelPlane(0, 1, 0, 1, 0), {KernelRectangle(0, 1, 0, 1, 0, true)});
    auto second =
        KernelFace(22, KernelPlane(0, 1, 0, 1, 0), {KernelRectangle(0, 1, 0, 1, 0, true)});
    first->item.color = second->item.color = orange;
    first->item.name = "Top\xe9";  // Latin-1
    auto model = KernelModel({first, second});
    model->layered = {layered};
    // In these layers status 0 shows the items and status 2 blanks them. The id listed may be that
    // of a face, as here, or that of a layered item, as in the next layer.
    SKernelLayer shown{3, 0, {{1, 21, {}, {}}}, nullptr};
    SKernelLayer blanked{4, 2, {{1, 7, {}, {}}}, nullptr};
    // A blanked layer whose own geometry holds the model's face list: its
    // faces are blanked unless a layer of their own shows them.
    auto geometry = std::make_shared<CFakeLayerGeometry>();
    // The layer geometry refers to the face list by plain pointer and does not own it; the model
    // keeps that list alive during the load.
    geometry->owners = {model->owner.get()};
    SKernelLayer holding{9, 2, {}, geometry};
    model->layers = std::vector<SKernelLayer>{shown, blanked, holding};
    const SLoad load = Load(KernelContainer(model));
    const std::vector<CEntityKey> faces = Faces(load);
    ASSERT_EQ(faces.size(), 3u);
    CEntityKey colours[2] = {kNoEntity, kNoEntity};
    for (const CEntityKey key : faces) {
        const CEntityHolderR<CMarlstoneFace> face(&Database(), key);
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&Database(), key, true);
        switch (face->kernelId) {
        case 11:
            EXPECT_EQ(face->blankStatus, 1);
            EXPECT_EQ(attributes->level, 4);
            // A face without a name of its own gets its kernel id as text.
            EXPECT_EQ(attributes->name, "11");
            break;
        case 21:
            EXPECT_EQ(face->blankStatus, 0);
            EXPECT_EQ(attributes->level, 3);
            // The Latin-1 byte e9 arrives as the two UTF-8 bytes c3 a9, so names are converted and
            // not copied byte by byte.
            EXPECT_EQ(attributes->name, "Top\xc3\xa9");
            colours[0] = attributes->colours.Elements().front();
            break;
        case 22:
            EXPECT_EQ(face->blankStatus, 1);
            EXPECT_EQ(attributes->level, 9);
            colours[1] = attributes->colours.Elements().front();
            break;
        default:
            ADD_FAILURE() << face->kernelId;
        }
    }
    // Checked first because both entries start as kNoEntity: if neither face had been visited, the
    // equality below would hold without proving that a colour is shared.
    EXPECT_NE(colours[0], kNoEntity);
    EXPECT_EQ(colours[0], colours[1]);
    // Channels are packed as alpha, blue, green, red from the high byte down, and fractions are
    // cut off: 0.5 x 255 = 127.5 becomes 127, or 7F. The stored green is therefore 127/255 and not
    // exactly 0.5.
    EXPECT_EQ(PackKernelColor(orange), 0xFF007FFFu);
    const CEntityHolderR<CColorDefinition> colour(&Database(), colours[0]);
    EXPECT_FLOAT_EQ(colour->red, 1.0f);
    EXPECT_FLOAT_EQ(colour->green, 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour->blue, 0.0f);
    EXPECT_FLOAT_EQ(colour->alpha, 1.0f);
}

// A large facet set is split into several meshes, and its vertices are scaled to millimetres on
// the way in, while the header keeps the model's own conversion factor.
TEST_F(VeldraLoaderTest, FacetSetsBecomeChunkedMeshesInMillimetres)
{
    // A strip of 600,000 distinct triangles over two rows of vertices.
    auto strip = std::make_shared<SKernelFacetSet>();
    const std::int32_t facets = 600000;
    // 300,001 pairs give 600,002 vertices, just enough for the last facet, which starts at 599,999
    // and uses index 600,001.
    for (std::int32_t i = 0; i < facets / 2 + 1; ++i) {
        strip->vertices.push_back({0.001 * i, 0, 0});
        strip->vertices.push_back({0.001 * i, 0.001, 0});
    }
    for (std::int32_t j = 0; j < facets; ++j)
        strip->facets.push_back({j, j + 1, j + 2});
    auto model = KernelModel({});
    model->facets = {strip};
    model->lengthConversion = 1;  // metres
    const SLoad load = Load(KernelContainer(model));
    EXPECT_TRUE(load.loaded);
    const std::vector<CEntityKey> meshes =
        OfType<CTessStereoLithographySurface>(load, kTypeTessStereoLithographySurface);
    ASSERT_EQ(meshes.size(), 2u);
    std::vector<std::size_t> records;
    float xHigh = 0;
    for (const CEntityKey key : meshes) {
        const CEntityHolderR<CTessRawSurface> mesh(&Database(), key);
        std::size_t triangles = 0;
        for (const FacetGroup& group : mesh->facetGroups)
            ForEachFacetTriangle(group.indexWords, mesh->vertices.size(),
                                 [&](std::uint32_t, std::uint32_t, std::uint32_t) { ++triangles; });
        // Counted in corner records, three to a triangle. The 600,000 triangles make 1,800,000
        // records, split into 1,536,000 (512,000 triangles) and the remaining 264,000 (88,000
        // triangles), so no triangle is cut between two meshes or lost.
        records.push_back(3 * triangles);
        for (const Cxyz<float>& v : mesh->vertices)
            xHigh = std::max(xHigh, v.x);
    }
    EXPECT_EQ(records, (std::vector<std::size_t>{1536000, 264000}));
    // Vertices are floats, whose neighbours near 300,000 lie about 0.03 apart, so the tolerance
    // has to be wider than that.
    EXPECT_NEAR(xHigh, 300000.0f, 0.1f);  // 300 m in millimetres
    ASSERT_TRUE(load.properties);
    EXPECT_EQ(load.properties->header.lengthConversion, 1);
}

// Each part's face must carry the product of all placements above it. Part 2 sits at (100, 0, 0)
// in a subassembly placed at (0, 10, 0), so its face ends at (100, 10, 0). The faces come out
// depth first in component order, which lets the loop compare them by index.
TEST_F(VeldraLoaderTest, AssembliesFlattenWithTheProductsOfTheirPlacements)
{
    const auto partOf = [](std::int32_t id) {
        return KernelContainer(KernelModel(
            {KernelFace(id, KernelPlane(0, 1, 0, 1, 0), {KernelRectangle(0, 1, 0, 1, 0, true)})}));
    };
    const auto component = [&](std::int32_t id, const SKernelMatrix& placement) {
        auto c = std::make_shared<CFakeComponent>();
        c->kind = IKernelComponent::kPart;
        c->part = partOf(id);
        c->placement = std::make_shared<SKernelMatrix>(placement);
        return c;
    };
    // A quarter turn about z in row vector form: row 0 is the image of the x axis, here (0, 1, 0).
    // The entity multiplies column vectors, so the expected matrix for part 3 is the transpose of
    // this one.
    SKernelMatrix turn = Translation(0, 0, 0);
    turn.m[0][0] = 0;
    turn.m[0][1] = 1;
    turn.m[1][0] = -1;
    turn.m[1][1] = 0;
    auto sub = std::make_shared<CFakeAssembly>();
    sub->components = {component(2, Translation(100, 0, 0)), component(3, turn)};
    auto subComponent = std::make_shared<CFakeComponent>();
    subComponent->kind = IKernelComponent::kSubAssembly;
    subComponent->sub = sub;
    subComponent->placement = std::make_shared<SKernelMatrix>(Translation(0, 10, 0));
    auto root = std::make_shared<CFakeAssembly>();
    root->components = {component(1, Translation(1, 0, 0)), subComponent};
    auto container = std::make_shared<CFakeContainer>();
    container->assembly = root;
    const SLoad load = Load(container);
    EXPECT_TRUE(load.loaded);
    const struct
    {
        std::int32_t id;
        double r[3][3];
        Cxyz<double> t;
    } expected[] = {
        {1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 0, 0}},
        {2, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {100, 10, 0}},
        {3, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 10, 0}},
    };
    const std::vector<CEntityKey> faces = Faces(load);
    ASSERT_EQ(faces.size(), 3u);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const CEntityHolderR<CMarlstoneFace> face(&Database(), faces[i]);
        SCOPED_TRACE(face->kernelId);
        EXPECT_EQ(face->kernelId, expected[i].id);
        const CEntityHolderR<IGESTransformationMatrix> m(&Database(), face->GetTransformKey());
        const double r[3][3] = {
            {m->R11, m->R12, m->R13}, {m->R21, m->R22, m->R23}, {m->R31, m->R32, m->R33}};
        // Exact comparison is fine because the products involve just zeros, ones and small whole
        // numbers, which doubles hold without rounding.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ(r[a][b], expected[i].r[a][b]) << a << b;
        ExpectNear({m->T1, m->T2, m->T3}, expected[i].t, 0);
        // The unit square of each part tessellates where its placement puts it.
        const STriangulatedFace mesh =
            TriangulateFace(Database(), FaceEvaluator(Database(), faces[i]));
        ASSERT_FALSE(mesh.failed);
        EXPECT_NEAR(mesh.area, 1, 1e-9);
        const Cxyz<double> corner = expected[i].t;
        // The image of the square's corner (1, 1), as corner is the image of (0, 0). For part 3
        // the turn takes it to (-1, 11), left of the corner at (0, 10), so low and high need min
        // and max. Two opposite corners bound the square only while turns are multiples of 90
        // degrees.
        const Cxyz<double> far =
            corner + Cxyz<double>{expected[i].r[0][0] + expected[i].r[0][1],
                                  expected[i].r[1][0] + expected[i].r[1][1], 0};
        ExpectNear(mesh.low, {std::min(corner.x, far.x), std::min(corner.y, far.y), 0}, 1e-9);
        ExpectNear(mesh.high, {std::max(corner.x, far.x), std::max(corner.y, far.y), 0}, 1e-9);
    }
}

TEST_F(VeldraLoaderTest, TheAnswerIsTrueOnlyWhenAnEntityWasMade)
{
    const SLoad empty = Load(KernelContainer(KernelModel({})));
    EXPECT_FALSE(empty.loaded);
    EXPECT_TRUE(empty.accepted);
    const SLoad none = Load(nullptr);
    EXPECT_FALSE(none.loaded);
    EXPECT_FALSE(none.accepted);
    EXPECT_TRUE(none.keys.empty());
}

// A box must hold the query and lie inside every other box that holds it; 0 means there is no such
// box. Boxes are given as a low and high pair for each direction.
TEST(MarlstoneParserFunctions, InnermostBoxes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SParameterBox query{2, 3, 2, 3};
    const struct
    {
        const char* name;
        std::map<CEntityKey, SParameterBox> boxes;
        CEntityKey expected;
    } cases[] = {
        {"nested", {{1, {0, 10, 0, 10}}, {2, {1, 5, 1, 5}}}, 2},
        {"overlapping, neither nested", {{1, {0, 4, 0, 4}}, {2, {1, 5, 1, 5}}}, 0},
        {"touching counts as inside", {{4, {2, 3, 2, 3}}}, 4},
        {"equal boxes: the lower key", {{6, {0, 5, 0, 5}}, {3, {0, 5, 0, 5}}}, 3},
        {"NaN never holds", {{1, {nan, 10, 0, 10}}}, 0},
        {"none holds", {{1, {5, 10, 5, 10}}}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindInnermostBox(c.boxes, query), c.expected) << c.name;
}

// Status 1 isolates a layer: the first such layer, 5, becomes shown (0) and all others are blanked
// (2), even layer 7, which also asked to be isolated. Without a status 1 the map stays as it was.
TEST(MarlstoneParserFunctions, IsolatedLayersAndSurfaceCounts)
{
    LayerMap layers{{3, {0, {1}}}, {5, {1, {2}}}, {7, {1, {3}}}};
    ApplyIsolatedLayer(layers);
    EXPECT_EQ(layers[3].status, 2);
    EXPECT_EQ(layers[5].status, 0);
    EXPECT_EQ(layers[7].status, 2);
    LayerMap plain{{3, {0, {1}}}, {5, {2, {2}}}};
    ApplyIsolatedLayer(plain);
    EXPECT_EQ(plain[3].status, 0);
    EXPECT_EQ(plain[5].status, 2);

    SKernelBSplineSurface surface;
    surface.degreeU = surface.degreeV = 3;
    // A direction has as many points as knots less degree less one: 8 - 3 - 1 = 4. The grid
    // therefore needs 4 x 4 = 16 points, and 15 must be refused before anything indexes past the
    // end.
    surface.knotsU = surface.knotsV = {0, 0, 0, 0, 1, 1, 1, 1};
    surface.points.resize(16);
    EXPECT_TRUE(SurfacePointsFit(surface));
    surface.points.resize(15);
    EXPECT_FALSE(SurfacePointsFit(surface));
}

// The entry in row 0, column 1 of the kernel matrix must land in R21, and the one in row 1, column
// 0 in R12. The fourth row becomes T1 to T3 unchanged. An absent matrix makes no entity, so the
// key stays kNoEntity.
TEST_F(VeldraLoaderTest, PlacementsTransposeTheKernelRotation)
{
    SKernelMatrix m = Translation(10, 20, 30);
    m.m[0][0] = 0;
    m.m[0][1] = 1;
    m.m[1][0] = -1;
    m.m[1][1] = 0;
    CMarlstoneParser parser("/parts/a.prt");
    const CEntityKey key = parser.CreatePlacement(Database(), m);
    const CEntityHolderR<IGESTransformationMatrix> t(&Database(), key);
    EXPECT_EQ((std::vector<double>{t->R11, t->R12, t->R13, t->R21, t->R22, t->R23, t->R31, t->R32,
                                   t->R33}),
              (std::vector<double>{0, -1, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ((std::vector<double>{t->T1, t->T2, t->T3}), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(parser.CreatePlacement(Database(), std::nullopt), kNoEntity);
}

// Small gaps between the end of one segment and the start of the next, or of the first after the
// last, are left alone; wider ones get a straight curve. A gap of 0.05 is 0.0025 squared and
// stays, while 0.06 by 0.08 gives 0.0036 + 0.0064 = 0.01 and is already filled.
TEST_F(VeldraLoaderTest, GapsOfParameterSpaceLoopsAreClosed)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<Cxyz<double>, Cxyz<double>>> segments;
        std::size_t expectedCount;
        Cxyz<double> gapStart, gapEnd;
    } cases[] = {
        {"meeting within 0.05",
         {{{0, 0, 0}, {1, 0, 0}}, {{1.05, 0, 0}, {0.5, 1, 0}}, {{0.5, 1, 0}, {0, 0.05, 0}}},
         3,
         {},
         {}},
        {"a squared gap of exactly 0.01",
         {{{0, 0, 0}, {1, 0, 0}}, {{1.06, 0.08, 0}, {0, 0, 0}}},
         3,
         {1, 0, 0},
         {1.06, 0.08, 0}},
        {"one open segment", {{{0, 0, 0}, {0.5, 0, 0}}}, 2, {0.5, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMarlstoneParser parser("/parts/a.prt");
        EntityList output(false);
        // CloseBoundaryGaps takes no output list, so a new curve can reach this one only through
        // the parser, which is handed it here. The call must come first, and the list has to live
        // as long as the parser uses it.
        parser.CreateDefaultColor(Database(), output);
        std::vector<CEntityKey> keys;
        for (const auto& [a, b] : c.segments)
            keys.push_back(Line(a, b));
        const std::vector<CEntityKey> before = keys;
        parser.CloseBoundaryGaps(Database(), keys);
        ASSERT_EQ(keys.size(), c.expectedCount);
        // With nothing to close, the keys must stay in place and no entity may be made; the checks
        // below need a new key and are skipped.
        if (c.expectedCount == c.segments.size()) {
            EXPECT_EQ(keys, before);
            EXPECT_TRUE(output.Elements().empty());
            continue;
        }
        // The one new key joins the open ends, whichever way the loop runs.
        ASSERT_EQ(output.Elements().size(), 1u);
        const CEntityKey gapKey = output.Elements().front();
        EXPECT_EQ(std::count(keys.begin(), keys.end(), gapKey), 1);
        const CEntityHolderR<CMarlstoneBSplineCurve> gap(&Database(), gapKey);
        EXPECT_EQ(gap->degree, 1);
        EXPECT_EQ(gap->knots, (std::vector<double>{0, 0, 1, 1}));
        EXPECT_EQ(gap->weights, (std::vector<double>{1, 1}));
        ASSERT_EQ(gap->controlPoints.size(), 2u);
        // Either direction is accepted for the new curve, so the end that lies on gapStart is
        // looked up first and the other one is then compared with gapEnd.
        const bool forwards = Length(gap->controlPoints[0] - c.gapStart) < 1e-12;
        ExpectNear(gap->controlPoints[forwards ? 0 : 1], c.gapStart, 1e-12);
        ExpectNear(gap->controlPoints[forwards ? 1 : 0], c.gapEnd, 1e-12);
    }
}

// The extension is matched without regard to case and may be followed by a version number, as in
// .PRT.12. An .asm path is refused, yet the version is still filled in, so the banner does not
// depend on the file being accepted.
TEST_F(VeldraLoaderTest, FileNamesBannersAndTheOpenRetry)
{
    const auto part = [] {
        return KernelContainer(KernelModel(
            {KernelFace(1, KernelPlane(0, 1, 0, 1, 0), {KernelRectangle(0, 1, 0, 1, 0, true)})}));
    };
    const SLoad versioned = Load(part(), "/parts/Part.PRT.12");
    EXPECT_TRUE(versioned.loaded);
    EXPECT_EQ(versioned.version.release, "Marlstone 12.0");
    EXPECT_EQ(versioned.version.build, "B017");

    const SLoad assembly = Load(part(), "/parts/top.asm");
    EXPECT_FALSE(assembly.loaded);
    EXPECT_FALSE(assembly.accepted);
    EXPECT_EQ(assembly.version.release, "Marlstone 12.0");
    EXPECT_FALSE(Load(part(), "/parts/drawing.igs").accepted);

    // Each entry makes one open fail. The first try uses the path as given, the second the path in
    // lower case, so a single error still ends in a successful load.
    fake.kernel->session->openErrors = {kMarlstoneErrorFileNotFound};
    EXPECT_TRUE(Load(part(), "/parts/Mixed.Prt").loaded);
    EXPECT_EQ(fake.kernel->session->opened.back(), "/parts/mixed.prt");
    EXPECT_TRUE(LogHas("CMarlstoneLoader::OpenFileStream : KXKernelError exception (10047) "
                       "caught\n"));
    // Cleared so that the count below covers the next load alone: two failures must end it after
    // exactly two opens, without a third try.
    fake.kernel->session->opened.clear();
    fake.kernel->session->openErrors = {kMarlstoneErrorFileNotFound, kMarlstoneErrorFileNotFound};
    const SLoad twice = Load(part(), "/parts/Mixed.Prt");
    EXPECT_FALSE(twice.loaded);
    EXPECT_EQ(fake.kernel->session->opened.size(), 2u);
    EXPECT_TRUE(LogHas("CVeldraLoader::LoadGeometry : Caught exception thrown by Marlstone"));
}

TEST_F(VeldraLoaderTest, BannersGiveReleaseAndBuild)
{
    const struct
    {
        const char* banner;
        const char* release;
        const char* build;
    } cases[] = {
        {"# Veldra (TM) Brakken 5.0 (C) Copyright 2003 Marlstone Ltd. All rights reserved. A7",
         "Brakken 5.0", "A007"},
        {"# Veldra (TM) Version K-3-12 (C) Copyright 2005 Marlstone Ltd. All rights reserved. "
         "C1234",
         "Version K-3-12", "C1234"},
        {"# Veldra (TM) Version K-3-12 (C) Copyright 2005 Marlstone Ltd. All rights reserved. C",
         "Version K-3-12", "Unknown"},
        {"# Veldra (TM) Release 9.0 (C) Copyright 1999-2002", "Release 9.0", ""},
        {"# MARLSTONE 12.0 (R) (C) Copyright 1998-2004 Marlstone Ltd. All rights reserved. B17\n",
         "Marlstone 12.0", "B017"},
        {"some other text", "Unknown", "Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.banner);
        const CMarlstoneVersionInformation version(c.banner);
        EXPECT_EQ(version.release, c.release);
        EXPECT_EQ(version.build, c.build);
        EXPECT_EQ(version.banner.find('\n'), CString::npos);
    }
    EXPECT_TRUE(LogHas("CMarlstoneVersionInformation: could not process banner : some other text"));
    // Only a line feed that is the first and the last goes.
    EXPECT_EQ(CMarlstoneVersionInformation("a\nb\n").banner, "a\nb\n");
}

// A cancel must leave LoadGeometry as an exception. If it were caught like a kernel error, the
// caller would see an ordinary failed load and could not tell that the user stopped it. The probe
// stops at 2, well before the five faces are done.
TEST_F(VeldraLoaderTest, ACancelEndsTheLoadAsACancel)
{
    std::vector<KHandle<IKernelFace>> faces;
    for (int i = 0; i < 5; ++i)
        faces.push_back(
            KernelFace(i, KernelPlane(0, 1, 0, 1, 0), {KernelRectangle(0, 1, 0, 1, 0, true)}));
    SProgressProbe probe;
    probe.stopAt = 2;
    LiveWorkUnitTiming timing(kTimingLive);
    LiveWorkUnit root(&probe, &timing);
    EXPECT_THROW(Load(KernelContainer(KernelModel(faces)), "/parts/a.prt", &root),
                 CPlanTerminationException);
}

TEST_F(VeldraLoaderTest, TheCallersTrapsComeBackAndTheHeaderRowsAreData)
{
    // The loader switches floating point traps off for its lifetime and puts the caller's set back
    // when destroyed. It is made by hand here, not through Load, so that the mask can be read
    // while it exists and again after the block.
    feenableexcept(FE_DIVBYZERO);
    SLoad load;
    {
        fake.kernel->session->container = KernelContainer(KernelModel(
            {KernelFace(1, KernelPlane(0, 1, 0, 1, 0), {KernelRectangle(0, 1, 0, 1, 0, true)})}));
        CVeldraLoader loader("/parts/a.prt", kNoEntity);
        EXPECT_EQ(fegetexcept(), 0);
        EntityList keys(false);
        LiveWorkUnit unit;
        EXPECT_TRUE(loader.LoadGeometry(Database(), keys, load.accepted, unit));
        load.properties = loader.TakeProperties();
    }
    EXPECT_EQ(fegetexcept(), FE_DIVBYZERO);
    // The trap mask belongs to the thread and not to the test, so it is cleared to keep a later
    // division by zero in this process from raising a signal.
    fedisableexcept(FE_ALL_EXCEPT);
    ASSERT_TRUE(load.properties);
    const std::vector<std::pair<CString, CString>> rows = load.properties->header.Rows();
    EXPECT_EQ(rows[0], (std::pair<CString, CString>{"Name", "/parts/a.prt"}));
    // The factor is metres per model unit, so 0.001 stands for a model in millimetres, just as 1
    // stands for one in metres.
    EXPECT_EQ(rows[1], (std::pair<CString, CString>{"Length Conversion", "0.001"}));
    EXPECT_EQ(rows[3].second, "Marlstone 12.0");
    EXPECT_EQ(rows[4].second, "B017");
}

// A broken item may cost itself but not the rest of the model: each case gives the number of faces
// that must survive and, where there is one, the message that names the loss.
TEST_F(VeldraLoaderTest, HostileModelsEndInWarningsNotCrashes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto goodFace = [](std::int32_t id) {
        return KernelFace(id, KernelPlane(0, 1, 0, 1, 0), {KernelRectangle(0, 1, 0, 1, 0, true)});
    };
    // The cycles of the self-holding assemblies are cut after their loads.
    std::vector<std::function<void()>> unlinks;
    struct SCase
    {
        const char* name;
        // Called inside the loop, so a case's model is built just before its load, and unlinks
        // fills up as the loop goes on.
        std::function<KHandle<IKernelContainer>()> make;
        const char* logged;
        std::size_t faces;
    };
    const SCase cases[] = {
        {"null handles",
         [&] {
             auto model = KernelModel({nullptr, goodFace(1)});
             model->layered = {nullptr};
             model->facets = {nullptr};
             model->csys = {nullptr};
             model->curves = {nullptr};
             auto container = KernelContainer(model);
             auto assembly = std::make_shared<CFakeAssembly>();
             assembly->components = {nullptr};
             container->assembly = assembly;
             return container;
         },
         nullptr, 1},
        {"an edge without a B-spline form",
         [&] {
             auto hole = KernelRectangle(0.2, 0.4, 0.2, 0.4, 0, false);
             // Only the hole loses an edge form, so the face is reported and still counted as
             // loaded.
             std::static_pointer_cast<CFakeCoedge>(hole->coedges[2])->form = nullptr;
             return KernelContainer(KernelModel({KernelFace(
                 4, KernelPlane(0, 1, 0, 1, 0), {KernelRectangle(0, 1, 0, 1, 0, true), hole})}));
         },
         "Face 4 has an edge without a B-spline form", 1},
        {"NaN control points",
         [&] {
             auto surface = KernelPlane(0, 1, 0, 1, 0);
             // The data is copied, changed and put back, which leaves the shared data untouched.
             // Face 8 has the NaN in its surface and face 9 in an edge curve; both are dropped,
             // and so is curve 31, which uses the same bad line.
             auto data = std::make_shared<SKernelBSplineSurface>(*surface->data);
             data->points[1].z = nan;
             surface->data = data;
             auto loop = KernelRectangle(0, 1, 0, 1, 0, true);
             auto line = std::make_shared<SKernelBSplineCurve>(*KernelLine({0, 0, 0}, {1, 0, 0}));
             line->points[0].x = nan;
             std::static_pointer_cast<CFakeCoedge>(loop->coedges[0])->form = line;
             auto model =
                 KernelModel({KernelFace(8, surface, {KernelRectangle(0, 1, 0, 1, 0, true)}),
                              KernelFace(9, KernelPlane(0, 1, 0, 1, 0), {loop})});
             auto curve = std::make_shared<CFakeCurve>();
             curve->form = line;
             auto item = std::make_shared<CFakeCurveItem>();
             item->item.id = 31;
             item->geometry = curve;
             model->curves = {item};
             return KernelContainer(model);
         },
         "Curve ID 31 could not be loaded into Kavrel", 0},
        {"a composite nested 10,000 deep",
         [&] {
             KHandle<IKernelCurve> curve = [] {
                 auto leaf = std::make_shared<CFakeCurve>();
                 leaf->form = KernelLine({0, 0, 0}, {1, 0, 0});
                 return leaf;
             }();
             // Each step wraps the curve so far in one more composite. Following that to the
             // bottom by plain recursion could use up the stack, so the load must give the curve
             // up and still deliver the face.
             for (int i = 0; i < 10000; ++i) {
                 auto composite = std::make_shared<CFakeCurve>();
                 composite->kind = IKernelCurve::kComposite;
                 composite->segments = {curve};
                 curve = composite;
             }
             auto item = std::make_shared<CFakeCurveItem>();
             item->item.id = 32;
             item->geometry = curve;
             auto model = KernelModel({goodFace(1)});
             model->curves = {item};
             return KernelContainer(model);
         },
         "Curve ID 32 could not be loaded into Kavrel", 1},
        {"an assembly holding itself",
         [&] {
             auto assembly = std::make_shared<CFakeAssembly>();
             auto self = std::make_shared<CFakeComponent>();
             self->kind = IKernelComponent::kSubAssembly;
             self->sub = assembly;
             self->placement = std::make_shared<SKernelMatrix>(Translation(0, 0, 0));
             assembly->components = {self};
             // Assembly and component hold each other through shared pointers, so their counts
             // would never reach zero. Emptying the component list breaks the ring, but it has to
             // wait until the load has read it.
             unlinks.push_back([assembly] { assembly->components.clear(); });
             auto container = KernelContainer(KernelModel({goodFace(1)}));
             container->assembly = assembly;
             return container;
         },
         "CVeldraLoader::LoadGeometry : Caught exception thrown by Marlstone", 1},
        {"a part holding its own assembly",
         [&] {
             auto assembly = std::make_shared<CFakeAssembly>();
             auto part = std::make_shared<CFakeComponent>();
             auto container = KernelContainer(KernelModel({goodFace(1)}));
             container->assembly = assembly;
             // The ring runs through the container this time, so its face is made twice, once for
             // the container itself and once for the part, before the repeated assembly ends the
             // load. That is why two faces are expected.
             part->part = container;
             assembly->components = {part};
             unlinks.push_back([assembly] { assembly->components.clear(); });
             return std::static_pointer_cast<CFakeContainer>(container);
         },
         "CVeldraLoader::LoadGeometry : Caught exception thrown by Marlstone", 2},
        {"a face failing in the kernel",
         [&] {
             auto bad = goodFace(13);
             // The fake throws when its loops are asked for; face 14 comes after it in the list
             // and must still be loaded.
             bad->throwOnLoops = true;
             return KernelContainer(KernelModel({bad, goodFace(14)}));
         },
         "Face ID 13 could not be loaded into Kavrel", 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SLoad load = Load(c.make());
        EXPECT_EQ(Faces(load).size(), c.faces);
        if (c.logged) {
            EXPECT_TRUE(LogHas(c.logged));
        }
    }
    for (const auto& unlink : unlinks)
        unlink();
}

// Spline data stays in model units and is scaled only on output, unlike facet vertices, which are
// stored in millimetres. Scaling the knots as well would move the parameters, and trimming curves
// given in metres would no longer fit the surface.
TEST_F(VeldraLoaderTest, AMetreModelKeepsItsSplinesAndComesOutInMillimetres)
{
    auto model = KernelModel(
        {KernelFace(1, KernelPlane(0, 2, 0, 3, 0.5), {KernelRectangle(0, 2, 0, 3, 0.5, true)})});
    model->lengthConversion = 1;
    const SLoad load = Load(KernelContainer(model));
    const std::vector<CEntityKey> surfaces =
        OfType<CMarlstoneBSplineSurface>(load, kTypeMarlstoneBSplineSurface);
    ASSERT_EQ(surfaces.size(), 1u);
    {
        const CEntityHolderR<CMarlstoneBSplineSurface> stored(&Database(), surfaces.front());
        EXPECT_EQ(stored->knotsU, (std::vector<double>{0, 0, 2, 2}));  // in metres, as given
    }
    const auto surface = CreateAs<EvaSurface>(surfaces.front());
    ASSERT_TRUE(surface);
    // The plane's parameters equal its coordinates, so (2, 3) is the far corner in metres;
    // TransformToOutput then multiplies by 1000.
    ExpectNear(surface->Position(2, 3), {2, 3, 0.5}, 1e-12);
    ExpectNear(surface->TransformToOutput(surface->Position(2, 3)), {2000, 3000, 500}, 1e-9);
}

// Covers curves whose geometry is a line, a composite or a reference back to the item, and
// coordinate systems with and without a frame. The distinct y and z values act as labels by which
// the checks recognise each curve.
TEST_F(VeldraLoaderTest, CurveItemsAndDatumsBecomeEntities)
{
    const auto line = [](double y) {
        auto c = std::make_shared<CFakeCurve>();
        c->form = KernelLine({0, y, 0}, {1, y, 0});
        return c;
    };
    auto composite = std::make_shared<CFakeCurve>();
    composite->kind = IKernelCurve::kComposite;
    composite->segments = {line(0), line(1), line(2)};
    auto inner = std::make_shared<CFakeCurve>();
    inner->kind = IKernelCurve::kComposite;
    inner->segments = {line(5)};
    composite->segments.push_back(inner);
    const auto curveItem = [](std::int32_t id, KHandle<IKernelCurve> geometry) {
        auto item = std::make_shared<CFakeCurveItem>();
        item->item.id = id;
        item->geometry = std::move(geometry);
        return item;
    };
    auto fromItem = std::make_shared<CFakeCurve>();
    fromItem->kind = IKernelCurve::kFromItem;
    auto ninth = curveItem(52, fromItem);
    // For this kind the curve object holds no shape; the B-spline form is taken from the item
    // instead.
    ninth->form = KernelLine({0, 0, 1}, {0, 0, 2});
    auto model = KernelModel({});
    model->curves = {curveItem(51, composite), ninth, curveItem(53, line(9))};
    model->layers = std::vector<SKernelLayer>{{6, 2, {{1, 53, {}, {}}}, nullptr}};
    const auto csys = [](std::int32_t id, bool frame) {
        auto item = std::make_shared<CFakeCsysItem>();
        item->item.id = id;
        if (frame)
            item->frame = SKernelFrame{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {4, 5, 6}};
        return item;
    };
    // The item without a frame has nothing to place and yields no datum, so two of the three
    // remain.
    model->csys = {csys(42, true), csys(-3, true), csys(44, false)};
    const SLoad load = Load(KernelContainer(model));
    EXPECT_TRUE(load.loaded);

    const std::vector<CEntityKey> composites =
        OfType<CMarlstoneCompositeCurve>(load, kTypeMarlstoneCompositeCurve);
    ASSERT_EQ(composites.size(), 1u);
    const CEntityHolderR<CMarlstoneCompositeCurve> chain(&Database(), composites.front());
    ASSERT_EQ(chain->segmentKeys.size(), 4u);  // the nested one flattened, depth first
    const double heights[] = {0, 1, 2, 5};
    for (std::size_t i = 0; i < 4; ++i) {
        const CEntityHolderR<CMarlstoneBSplineCurve> segment(&Database(), chain->segmentKeys[i]);
        // Segments are blanked because the composite shows them; the chain itself stays visible.
        EXPECT_EQ(segment->blankStatus, 1);
        EXPECT_EQ(segment->controlPoints.front().y, heights[i]);
        EXPECT_TRUE(segment->weights.empty());
    }
    EXPECT_EQ(chain->blankStatus, 0);
    // Counts the curves that stand alone. Segments of the composite have y of 0, 1, 2 or 5 and z
    // of 0, so they match neither branch even if their keys are listed as well.
    std::size_t lone = 0;
    for (const CEntityKey key : OfType<CMarlstoneBSplineCurve>(load, kTypeMarlstoneBSplineCurve)) {
        const CEntityHolderR<CMarlstoneBSplineCurve> curve(&Database(), key);
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&Database(), key, true);
        if (curve->controlPoints.front().y == 9) {
            ++lone;
            EXPECT_EQ(curve->blankStatus, 1);  // on the blanked layer
            EXPECT_EQ(attributes->level, 6);
        } else if (curve->controlPoints.front().z == 1) {
            ++lone;
            EXPECT_EQ(curve->blankStatus, 0);
        }
    }
    EXPECT_EQ(lone, 2u);

    const std::vector<CEntityKey> datums = OfType<CMarlstoneDatum>(load, kTypeMarlstoneDatum);
    ASSERT_EQ(datums.size(), 2u);
    const CEntityHolderR<CMarlstoneDatum> first(&Database(), datums[0]);
    EXPECT_EQ(first->kernelId, 42);
    ExpectNear(first->origin, {4, 5, 6}, 0);
    ExpectNear(first->xAxis, {0, 1, 0}, 0);
    CEntityAttributesHolderR name;
    name.OpenByKey(&Database(), datums[0], true);
    EXPECT_EQ(name->name, "42");
    const CEntityHolderR<CMarlstoneDatum> second(&Database(), datums[1]);
    // A negative kernel id is stored as -1, whatever its value was; here it was -3.
    EXPECT_EQ(second->kernelId, -1);
}
