/*
 * Checks how shell, face, loop, edge and vertex records become database entities, by handing
 * records built in memory straight to a reader's Convert methods. Builders in the fixture allocate
 * records from m_pool and wrap them in Select, from the vertex up to the shell; a test passes the
 * top one to a reader and follows the returned keys back down with CEntityHolderR. The reader, the
 * database and m_geometry are shared by all the steps of one test, so a check on what one call
 * made has to measure from the state before it. Damaged records are expected to raise, to log
 * their kind, and to leave nothing behind once Discard has run.
 */
#include <algorithm>

#include "DETKFileFixture.h"
#include "Support/ProgressProbe.h"

namespace {

using namespace detk_test;

// A reader whose conversions are called one by one, as a caller holding a
// shell or face record would: the read state is opened without a file.
template <class TReader> class CTopologyReader : public TReader
{
public:
    CTopologyReader(IDetkLibrary& library, CEntityDatabase& database, EntityList& keys)
        : TReader(library, "part.model")
    {
        // Begin comes first: it gives the reader the database to write to and the list in which
        // converted entities are entered, which InGeometry looks at later.
        this->Begin(database, &keys);
        SDetkHeader header;
        // A factor of 1 keeps lengths as they stand in the records, so the tests can compare
        // coordinates such as 10 and 30 exactly.
        header.lengthConversion = 1;
        this->TakeHeader(header);
    }
    using CDETKFile::Discard;
};

// The entity types that LeftInDatabase counts. A type that is not listed here goes unnoticed by
// the check that a failed conversion was erased.
constexpr std::int32_t kTopologyTypes[] = {2084, 2085, 2089, 2092, 2093, 2094, 2095, 2100,
                                           2101, 2005, 2014, 2001, 2076, 2099, 2019, 2025};

class DETKFileTopologyTest : public DETKFileTest
{
public:
    // Each call makes a new record, so two edges meeting at a corner have separate vertices unless
    // a test passes the same pointer to both.
    const SDetkVertex* Vertex(Cxyz<double> p)
    {
        auto* v = m_pool.New<SDetkVertex>();
        v->point = Bare(p.x, p.y, p.z);
        return v;
    }
    // The line runs between the same two points as the vertices, so the ends and the geometry
    // agree. The record is returned writable because tests change its flags afterwards.
    SDetkEdgeCurve* EdgeCurve(Cxyz<double> from, Cxyz<double> to)
    {
        auto* edge = m_pool.New<SDetkEdgeCurve>();
        edge->start = Vertex(from);
        edge->end = Vertex(to);
        edge->edgeGeometry = Select(detk::kLine, Line(from, to));
        return edge;
    }
    // Start and end are left unset, and the element may be null; callers fill in what their case
    // needs.
    SDetkOrientedEdge* OrientedEdge(const SDetkSelect* element)
    {
        auto* edge = m_pool.New<SDetkOrientedEdge>();
        edge->edgeElement = element;
        return edge;
    }
    // A loop of edge curves around a polygon in model space.
    const SDetkSelect* EdgeLoop(const std::vector<Cxyz<double>>& corners)
    {
        auto* loop = m_pool.New<SDetkEdgeLoop>();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            // The modulo closes the loop: with four corners, edge 3 runs from corner 3 to corner
            // (3 + 1) % 4 = 0.
            const Cxyz<double> from = corners[i], to = corners[(i + 1) % corners.size()];
            auto* edge = OrientedEdge(Select(detk::kEdgeCurve, EdgeCurve(from, to)));
            // The oriented edge gets vertex records of its own beside those of its edge curve, so
            // a test can check the ends at either level.
            edge->start = Vertex(from);
            edge->end = Vertex(to);
            loop->edges.push_back(edge);
        }
        // The count is stored apart from the list and has to fit it, or the conversion fails with
        // "a count exceeds its list".
        loop->edgeCount = static_cast<std::int32_t>(corners.size());
        return Select(detk::kEdgeLoop, loop);
    }
    // The kind decides the entity that is made: kFaceOuterBound gives type 2100, while 330 gives
    // 2094. A null loop is allowed and converts to a bound without one.
    SDetkFaceBound* Bound(std::int32_t kind, const SDetkSelect* loop)
    {
        auto* bound = m_pool.New<SDetkFaceBound>(kind);
        bound->loop = loop;
        return bound;
    }
    // The pocket floor of the V4 model as an advanced face: the patch, its
    // edge in model space and the hole.
    SDetkAdvancedFace* AdvancedFace(const SDetkSelect* surface)
    {
        auto* face = m_pool.New<SDetkAdvancedFace>();
        face->faceGeometry = surface;
        // Seen from above, the outer loop runs counter-clockwise and the hole clockwise. The
        // hole's corner order matters to the tests that pick one of its edges by index.
        face->bounds = {Bound(detk::kFaceOuterBound,
                              EdgeLoop({{0, 0, 5}, {40, 0, 5}, {40, 40, 5}, {0, 40, 5}})),
                        Bound(330, EdgeLoop({{10, 10, 5}, {10, 30, 5}, {30, 30, 5}, {30, 10, 5}}))};
        face->boundCount = 2;
        return face;
    }
    // The kind is not compared with the record here, so a test can build a reference whose record
    // is of another kind. Either pointer may be null; where both are set, the bounded surface is
    // the one converted.
    const SDetkFaceReference* FaceReference(std::int32_t kind, const SDetkRecord* record,
                                            const SDetkRecord* bounded = nullptr)
    {
        auto* reference = m_pool.New<SDetkFaceReference>();
        reference->kind = kind;
        reference->record = record;
        reference->curveBoundedSurface = bounded;
        return reference;
    }
    SDetkConnectedFaceSet* ShellRecord(std::int32_t kind,
                                       std::vector<const SDetkFaceReference*> faces)
    {
        auto* shell = m_pool.New<SDetkConnectedFaceSet>(kind);
        // The size has to be read before the list is moved away on the next line; afterwards the
        // parameter can no longer be relied on to hold the faces.
        shell->faceCount = static_cast<std::int32_t>(faces.size());
        shell->faces = std::move(faces);
        return shell;
    }
    // The pocket floor over a plane at z=5, whose parameters are lengths:
    // [0,40]² less the square [10,30]², its boundaries from the library.
    SDetkCurveBoundedSurface* PlaneFace()
    {
        auto* axis = m_pool.New<SDetkDirection>();
        axis->ratios = {0, 0, 1};
        auto* x = m_pool.New<SDetkDirection>();
        x->ratios = {1, 0, 0};
        auto* position = m_pool.New<SDetkAxisPlacement3D>();
        position->location = Bare(0, 0, 5);
        position->axis = axis;
        position->refDirection = x;
        auto* plane = m_pool.New<SDetkPlane>();
        plane->position = position;
        auto* face = m_pool.New<SDetkCurveBoundedSurface>();
        face->basisSurface = Select(detk::kPlane, plane);
        // One outer boundary and one inner one, matching the two entries made below.
        face->boundaryCount = 2;
        // The fake library finds boundaries by the address of the face record, so they belong to
        // this record only. The points are plane parameters, hence z = 0: (10, 30) lies at (10,
        // 30, 5) in the model.
        m_library.outer[face] = Polygon({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}});
        m_library.inner[face] = {Polygon({{10, 10, 0}, {10, 30, 0}, {30, 30, 0}, {30, 10, 0}})};
        return face;
    }
    // The list is returned by value because the holder that opens the shell is a temporary and is
    // gone when the statement ends.
    std::vector<CEntityKey> Faces(CEntityKey shell)
    {
        return CEntityHolderR<CDETKConnectedFaceSet>(&db(), shell)->cfsFaces;
    }
    // Tells whether an entity was entered in the output list, which is not the same as being in
    // the database: a vertex's point is in the database but not in this list.
    bool InGeometry(CEntityKey key)
    {
        for (const CEntityKey k : m_geometry.Elements())
            if (k == key)
                return true;
        return false;
    }
    // Adds up the keys of each listed type over the whole database, not for one reader, so zero
    // can be expected only if nothing converted earlier in the test is still there.
    int LeftInDatabase()
    {
        int n = 0;
        for (const std::int32_t type : kTopologyTypes)
            n += static_cast<int>(db().GetEntityStore().GetKeysOfType(type).Size());
        return n;
    }

    // The base fixture is constructed before this member, so the library, the database and the
    // list exist when the reader is given them.
    CTopologyReader<CCATIAFile> m_v4r{m_library, db(), m_geometry};
};

TEST_F(DETKFileTopologyTest, AShellOfBoundedFacesTriangulatesOnItsSurfaces)
{
    SDetkCurveBoundedSurface* patchFace = Face(7);
    auto* advanced = AdvancedFace(Select(detk::kBSplineSurfaceWithKnots, Patch()));
    advanced->info.name = "web";
    // The same id as the bounded patch face was built with, so both faces have to end up with a
    // single colour definition, which is counted below.
    advanced->info.colourId = 7;
    // The bounded surface stands for the face even where the face's own
    // record is there.
    const SDetkSelect* shell = Select(
        detk::kClosedShell,
        ShellRecord(detk::kClosedShell, {FaceReference(detk::kAdvancedFace, advanced, patchFace),
                                         FaceReference(detk::kOrientedFace, nullptr, PlaneFace()),
                                         FaceReference(detk::kAdvancedFace, advanced)}));
    SProgressProbe probe;
    LiveWorkUnitTiming timing{kTimingLive};
    LiveWorkUnit unit{&probe, &timing};
    const CEntityKey key = m_v4r.ConvertShellReference(shell, &unit);
    EXPECT_EQ(probe.checks, 3) << "one progress point per face";

    ASSERT_EQ(Type(key), 2085);
    const std::vector<CEntityKey> faces = Faces(key);
    ASSERT_EQ(faces.size(), 3u);
    // The first reference has both a record and a bounded surface and yields the bounded surface.
    // The second has no record at all. The third reuses the first one's advanced record without a
    // bounded surface, and only then is the record itself converted.
    EXPECT_EQ(Type(faces[0]), kTypeDETKCurveBoundedSurface);
    EXPECT_EQ(Type(faces[1]), kTypeDETKCurveBoundedSurface);
    EXPECT_EQ(Type(faces[2]), 2093);
    // The 40 by 40 square less the 20 by 20 hole leaves 1200. Both faces describe the same pocket
    // floor, one over a B-spline patch and one over a plane.
    EXPECT_NEAR(TrimmedArea(faces[0], true), 1600 - 400, 1);
    EXPECT_NEAR(TrimmedArea(faces[1], true), 1600 - 400, 1);
    {
        CEntityHolderR<CDETKCurveBoundedSurface> plane(&db(), faces[1]);
        EXPECT_EQ(Type(plane->basisSurface), 2019);
        ASSERT_EQ(plane->boundaries.size(), 2u) << "boundaries from the library's V4 form";
    }

    // The advanced face: its surface, an outer and an inner bound, each an
    // edge loop of four oriented edges over edge curves between points.
    CEntityHolderR<CDETKAdvancedFace> face(&db(), faces[2]);
    EXPECT_EQ(Type(face->faceGeometry), 2076);
    EXPECT_TRUE(face->sameSense);
    EXPECT_EQ(NameOf(faces[2]), "web");
    // Made lists whatever the reader created, colour definitions included, so counting there shows
    // whether the second use of the id made another one.
    int colours = 0;
    for (const CEntityKey k : m_v4r.Made())
        colours += Type(k) == kTypeColorDefinition;
    EXPECT_EQ(colours, 1) << "the faces share their colour id's definition";
    ASSERT_EQ(face->bounds.size(), 2u);
    EXPECT_EQ(Type(face->bounds[0]), 2100);
    EXPECT_EQ(Type(face->bounds[1]), 2094);
    const CEntityKey loop = CEntityHolderR<CDETKFaceBound>(&db(), face->bounds[1])->bound;
    const std::vector<CEntityKey> edges = CEntityHolderR<CDETKEdgeLoop>(&db(), loop)->edgeList;
    ASSERT_EQ(edges.size(), 4u);
    // Edge 1 of the hole runs from corner 1, (10, 30), to corner 2, (30, 30). The start is read
    // from the oriented edge and the end from its edge curve, so the vertices of both levels are
    // covered.
    CEntityHolderR<CDETKOrientedEdge> edge(&db(), edges[1]);
    EXPECT_TRUE(edge->orientation);
    CEntityHolderR<CDETKEdgeCurve> curve(&db(), edge->edgeElement);
    EXPECT_EQ(Type(curve->edgeGeometry), 2014);
    const auto at = [&](CEntityKey point) {
        return CEntityHolderR<CDETKCartesianPoint>(&db(), point)->coordinates;
    };
    EXPECT_EQ(at(edge->edgeStart).x, 10);
    EXPECT_EQ(at(edge->edgeStart).y, 30);
    EXPECT_EQ(at(curve->edgeEnd).x, 30);
    EXPECT_EQ(at(curve->edgeEnd).y, 30);

    // Everything with an information block joins the output; vertices do not.
    EXPECT_TRUE(InGeometry(key));
    // One entity from each level is tried: the advanced face, a bound, a loop, an oriented edge
    // and an edge curve.
    for (const CEntityKey k : {faces[2], face->bounds[0], loop, edges[1], edge->edgeElement})
        EXPECT_TRUE(InGeometry(k)) << Type(k);
    EXPECT_FALSE(InGeometry(edge->edgeStart));
    EXPECT_FALSE(InGeometry(curve->edgeEnd));
}

// Runs shells of several sizes and kinds through one reader and compares the percentages
// published, the shell's type and its faces. The cancelled row instead checks what had been made
// when the conversion stopped.
TEST_F(DETKFileTopologyTest, ShellsStepTheProgressFaceByFace)
{
    const struct
    {
        const char* name;
        std::int32_t referenceKind;
        int faces;
        bool withUnit;
        // The value 1000 is above every face count in the table, so those rows run to the end.
        int stopAt;  // the progress check that cancels
        // Percentages after each face: face i of n gives (i + 1) * 100 / n, so four faces publish
        // 25, 50, 75, 100. Without faces or without a work unit nothing is published.
        std::vector<std::int32_t> published;
        std::int32_t type;
        // For a finished shell this is the length of its face list; for the cancelled one it is
        // the number of advanced faces made before the stop. That row expects 2 faces and a
        // published 50, so the second face is complete when the second check cancels.
        std::size_t faceKeys;
    } cases[] = {
        {"closed shell of four", detk::kClosedShell, 4, true, 1000, {25, 50, 75, 100}, 2085, 4},
        {"open shell of two", detk::kOpenShell, 2, true, 1000, {50, 100}, 2084, 2},
        {"no faces", detk::kClosedShell, 0, true, 1000, {}, 2085, 0},
        {"no work unit", detk::kOpenShell, 3, false, 1000, {}, 2084, 3},
        {"other kind", 343, 2, true, 1000, {}, kTypeUnknownEntity, 0},
        {"cancelled at the second face", detk::kClosedShell, 4, true, 2, {25, 50}, 2085, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const SDetkFaceReference*> faces;
        // A face without a surface is enough here, since only the number and order of the faces
        // matter.
        for (int i = 0; i < c.faces; ++i)
            faces.push_back(FaceReference(detk::kAdvancedFace, AdvancedFace(nullptr)));
        const auto* shell = ShellRecord(c.referenceKind, faces);
        SProgressProbe probe;
        probe.stopAt = c.stopAt;
        LiveWorkUnitTiming timing{kTimingLive};
        LiveWorkUnit unit{&probe, &timing};
        // The reader is shared by the cases and its Made list keeps growing, so only the entries
        // from this index on belong to the current case.
        const std::size_t before = m_v4r.Made().size();
        // Set from inside the lambda, so it stays kNoEntity when the conversion raises.
        CEntityKey key = kNoEntity;
        const std::string raised = FailureText([&] {
            key = m_v4r.ConvertShellReference(Select(c.referenceKind, shell),
                                              c.withUnit ? &unit : nullptr);
        });
        EXPECT_EQ(probe.published, c.published);
        // True only for the cancelled row, where 2 <= 4. No shell key comes back from it, so the
        // faces are looked for among the entities made.
        if (c.stopAt <= c.faces) {
            EXPECT_NE(raised, "<no exception>");
            int made = 0;
            for (std::size_t i = before; i < m_v4r.Made().size(); ++i)
                made += Type(m_v4r.Made()[i]) == 2093;
            EXPECT_EQ(made, static_cast<int>(c.faceKeys)) << "the faces converted so far stay";
            continue;
        }
        EXPECT_EQ(raised, "<no exception>");
        // The unknown type marks the row whose reference kind is neither an open nor a closed
        // shell: it gives no entity and raises nothing.
        if (c.type == kTypeUnknownEntity) {
            EXPECT_EQ(key, kNoEntity);
            continue;
        }
        EXPECT_EQ(Type(key), c.type);
        {
            const std::vector<CEntityKey> keys = Faces(key);
            ASSERT_EQ(keys.size(), c.faceKeys);
            for (const CEntityKey face : keys)
                EXPECT_EQ(Type(face), 2093);
            // Keys grow as entities are made, so an ascending list means that the faces were
            // converted one after the other in the order of the record.
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << "in record order";
        }
    }
}

TEST_F(DETKFileTopologyTest, MissingAndUnknownReferencesGiveZeroAndTheEntityIsMadeAllTheSame)
{
    // Three ways for a face to be absent: no reference, a reference without a record, and an
    // unknown kind over a usable record. Each keeps its place in the list as kNoEntity, so
    // positions still match the record.
    auto* shell =
        ShellRecord(detk::kOpenShell, {nullptr, FaceReference(detk::kAdvancedFace, nullptr),
                                       FaceReference(999, AdvancedFace(nullptr))});
    EXPECT_EQ(Faces(m_v4r.ConvertOpenShell(shell, nullptr)),
              (std::vector<CEntityKey>{kNoEntity, kNoEntity, kNoEntity}));

    auto* face = m_pool.New<SDetkAdvancedFace>();
    face->bounds = {nullptr, Bound(detk::kFaceOuterBound, nullptr),
                    Bound(0, Select(320, m_pool.New<SDetkEdgeLoop>()))};
    // The count fits the list, so the count check passes and each of the three entries is reached.
    face->boundCount = 3;
    {
        CEntityHolderR<CDETKAdvancedFace> made(&db(), m_v4r.ConvertAdvancedFace(face));
        EXPECT_EQ(made->faceGeometry, kNoEntity);
        ASSERT_EQ(made->bounds.size(), 3u);
        EXPECT_EQ(made->bounds[0], kNoEntity);
        for (const CEntityKey bound : {made->bounds[1], made->bounds[2]})
            EXPECT_EQ(CEntityHolderR<CDETKFaceBound>(&db(), bound)->bound, kNoEntity)
                << "a loop that is not an edge loop";
        EXPECT_EQ(Type(made->bounds[1]), 2100);
        // A bound of kind 0 becomes the same type as one of kind 330; of the kinds tried here,
        // only kFaceOuterBound gives the outer type.
        EXPECT_EQ(Type(made->bounds[2]), 2094);
    }

    auto* oriented = m_pool.New<SDetkOrientedFace>();
    EXPECT_EQ(
        CEntityHolderR<CDETKOrientedFace>(&db(), m_v4r.ConvertOrientedFace(oriented))->faceElement,
        kNoEntity);

    auto* loop = m_pool.New<SDetkEdgeLoop>();
    // The last entry has a complete edge curve behind a reference of kind 312. The reference's
    // kind decides, so the curve is not converted although its record is usable.
    loop->edges = {nullptr, OrientedEdge(nullptr), OrientedEdge(Select(312, EdgeCurve({}, {})))};
    loop->edgeCount = 3;
    {
        CEntityHolderR<CDETKEdgeLoop> made(&db(), m_v4r.ConvertEdgeLoop(loop));
        ASSERT_EQ(made->edgeList.size(), 3u);
        EXPECT_EQ(made->edgeList[0], kNoEntity);
        for (const CEntityKey key : {made->edgeList[1], made->edgeList[2]}) {
            CEntityHolderR<CDETKOrientedEdge> edge(&db(), key);
            EXPECT_EQ(edge->edgeStart, kNoEntity);
            EXPECT_EQ(edge->edgeEnd, kNoEntity);
            EXPECT_EQ(edge->edgeElement, kNoEntity);
        }
    }

    auto* bare = m_pool.New<SDetkEdgeCurve>();
    // The vertex is there but has no point, and the geometry below has the right kind but no
    // record; neither keeps the edge curve itself from being made.
    bare->start = m_pool.New<SDetkVertex>();
    bare->edgeGeometry = Select(detk::kLine, nullptr);
    {
        CEntityHolderR<CDETKEdgeCurve> made(&db(), m_v4r.ConvertEdgeCurve(bare));
        EXPECT_EQ(made->edgeStart, kNoEntity) << "a vertex without its point";
        EXPECT_EQ(made->edgeGeometry, kNoEntity);
    }

    auto* point = m_pool.New<SDetkCartesianPoint>();
    point->coordinates = {1, 2, 3};
    EXPECT_EQ(Type(m_v4r.ConvertPointReference(Select(detk::kCartesianPoint, point))), 2005);
    // Taken after a good reference has been converted, so the calls below are shown to add nothing
    // while the same method does work for a complete reference.
    const std::size_t made = m_v4r.Made().size();
    // The cast gives the braced list a single element type, which a plain nullptr would prevent.
    // The three entries are no reference, a point under another kind, and the right kind without a
    // record.
    for (const SDetkSelect* reference : {static_cast<const SDetkSelect*>(nullptr),
                                         Select(36, point), Select(detk::kCartesianPoint, nullptr)})
        EXPECT_EQ(m_v4r.ConvertPointReference(reference), kNoEntity);
    EXPECT_EQ(m_v4r.ConvertVertex(nullptr), kNoEntity);
    EXPECT_EQ(m_v4r.ConvertShellReference(nullptr, nullptr), kNoEntity);
    EXPECT_EQ(m_v4r.ConvertLoopReference(Select(detk::kEdgeLoop, nullptr)), kNoEntity);
    EXPECT_EQ(m_v4r.ConvertEdgeReference(Select(detk::kEdgeCurve, nullptr)), kNoEntity);
    EXPECT_EQ(m_v4r.ConvertFaceReference(nullptr), kNoEntity);
    EXPECT_EQ(m_v4r.Made().size(), made) << "nothing is made for a missing record";
    // An absent or unknown reference counts as nothing to convert, unlike the damaged records
    // further down, which raise and log.
    EXPECT_FALSE(LogHas("Damaged")) << "no message for a missing or unknown reference";
}

TEST_F(DETKFileTopologyTest, FlagBytesAreTrueWhenNotZero)
{
    // 255 is included to show that any bit pattern other than zero counts as true, not just 1.
    for (const std::uint8_t byte : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{255}}) {
        // Converted to int so that the trace shows a number; a uint8_t would be printed as a
        // character.
        SCOPED_TRACE(static_cast<int>(byte));
        const bool set = byte != 0;
        auto* advanced = AdvancedFace(nullptr);
        advanced->sameSense = byte;
        auto* bound = Bound(330, nullptr);
        bound->orientation = byte;
        auto* oriented = m_pool.New<SDetkOrientedFace>();
        oriented->orientation = byte;
        auto* edge = OrientedEdge(nullptr);
        edge->orientation = byte;
        auto* curve = EdgeCurve({0, 0, 0}, {1, 0, 0});
        curve->sameSense = byte;
        EXPECT_EQ(CEntityHolderR<CDETKAdvancedFace>(&db(), m_v4r.ConvertAdvancedFace(advanced))
                      ->sameSense,
                  set);
        EXPECT_EQ(CEntityHolderR<CDETKFaceBound>(&db(), m_v4r.ConvertFaceBound(bound))->orientation,
                  set);
        EXPECT_EQ(CEntityHolderR<CDETKOrientedFace>(&db(), m_v4r.ConvertOrientedFace(oriented))
                      ->orientation,
                  set);
        EXPECT_EQ(
            CEntityHolderR<CDETKOrientedEdge>(&db(), m_v4r.ConvertOrientedEdge(edge))->orientation,
            set);
        EXPECT_EQ(CEntityHolderR<CDETKEdgeCurve>(&db(), m_v4r.ConvertEdgeCurve(curve))->sameSense,
                  set);
    }
}

TEST_F(DETKFileTopologyTest, SharedRecordsAreConvertedAtEachUseAndOrientedEdgesNest)
{
    // Two oriented edges of a loop over one edge curve and one vertex record.
    const SDetkVertex* shared = Vertex({4, 5, 6});
    auto* curve = EdgeCurve({4, 5, 6}, {7, 5, 6});
    // The first edge ends and the second starts at the same vertex record, and both refer to the
    // same edge curve record, as neighbouring edges in a model may.
    auto* first = OrientedEdge(Select(detk::kEdgeCurve, curve));
    first->end = shared;
    auto* second = OrientedEdge(Select(detk::kEdgeCurve, curve));
    second->start = shared;
    // The cleared flag also serves as a mark by which the inner edge is recognised below.
    second->orientation = 0;
    // An oriented edge over an oriented edge: the inner one in full first.
    auto* outer = OrientedEdge(Select(detk::kOrientedEdge, second));
    auto* loop = m_pool.New<SDetkEdgeLoop>();
    // The second edge is used twice: directly as entry 1 and again as the element of entry 2.
    loop->edges = {first, second, outer};
    loop->edgeCount = 3;
    CEntityHolderR<CDETKEdgeLoop> made(&db(), m_v4r.ConvertEdgeLoop(loop));
    ASSERT_EQ(made->edgeList.size(), 3u);
    CEntityHolderR<CDETKOrientedEdge> a(&db(), made->edgeList[0]);
    CEntityHolderR<CDETKOrientedEdge> b(&db(), made->edgeList[1]);
    CEntityHolderR<CDETKOrientedEdge> c(&db(), made->edgeList[2]);
    // One vertex record gives two entities with different keys but equal coordinates. Code that
    // compares keys will therefore not find that two edges meet.
    EXPECT_NE(a->edgeEnd, b->edgeStart);
    EXPECT_EQ(Type(a->edgeEnd), 2005);
    const auto at = [&](CEntityKey point) {
        return CEntityHolderR<CDETKCartesianPoint>(&db(), point)->coordinates;
    };
    EXPECT_EQ(at(a->edgeEnd), at(b->edgeStart));
    EXPECT_EQ(at(a->edgeEnd).z, 6);
    EXPECT_NE(a->edgeElement, b->edgeElement) << "a shared edge becomes two";
    EXPECT_EQ(Type(c->edgeElement), 2095);
    CEntityHolderR<CDETKOrientedEdge> inner(&db(), c->edgeElement);
    // The flag comes from the second edge's record, which shows that the nested edge was converted
    // with its own data rather than that of the outer one.
    EXPECT_FALSE(inner->orientation);
    EXPECT_EQ(Type(inner->edgeElement), 2101);
    EXPECT_LT(c->edgeElement, made->edgeList[2]) << "converted before the edge over it";
}

// Gives readers for both file versions a face surface and an edge geometry. The V5 reader leaves
// out the plain B-spline surface and the line that the V4 reader converts, and takes the rational
// forms; the face and the edge curve are made in either case.
TEST_F(DETKFileTopologyTest, TheReadersConvertFaceSurfacesAndEdgeCurvesOfTheirOwnKinds)
{
    // Works on the same library, database and output list as m_v4r, so the two differ only in the
    // kinds they accept.
    CTopologyReader<CCATIAv5File> v5{m_library, db(), m_geometry};
    auto* rational = Patch();
    // The record's own kind has to agree with the kind of the Select around it, or the conversion
    // fails as "not of its kind".
    rational->kind = detk::kRationalBSplineSurfaceWithKnots;
    // Equal weights leave the shape of the patch unchanged; the case is about the kind alone.
    rational->weights = {{1, 1}, {1, 1}};
    const struct
    {
        const char* name;
        CDETKFile& reader;
        const SDetkSelect* surface;
        const SDetkSelect* curve;
        std::int32_t surfaceType, curveType;
    } cases[] = {
        {"V4, B-spline surface and line", m_v4r, Select(detk::kBSplineSurfaceWithKnots, Patch()),
         Select(detk::kLine, Line({0, 0, 0}, {1, 0, 0})), 2076, 2014},
        {"V5, B-spline surface and line", v5, Select(detk::kBSplineSurfaceWithKnots, Patch()),
         Select(detk::kLine, Line({0, 0, 0}, {1, 0, 0})), kTypeUnknownEntity, kTypeUnknownEntity},
        {"V5, rational forms", v5, Select(detk::kRationalBSplineSurfaceWithKnots, rational),
         UVLine({0, 0, 0}, {1, 0, 0}), 2099, 2098},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* face = AdvancedFace(c.surface);
        // No vertices are set, as an edge curve converts without them.
        auto* edge = m_pool.New<SDetkEdgeCurve>();
        edge->edgeGeometry = c.curve;
        EXPECT_EQ(Type(CEntityHolderR<CDETKAdvancedFace>(&db(), c.reader.ConvertAdvancedFace(face))
                           ->faceGeometry),
                  c.surfaceType);
        EXPECT_EQ(Type(CEntityHolderR<CDETKEdgeCurve>(&db(), c.reader.ConvertEdgeCurve(edge))
                           ->edgeGeometry),
                  c.curveType);
    }
}

TEST_F(DETKFileTopologyTest, HostileRecordsFailWithTheirKindAndWhatTheyMadeIsErased)
{
    struct SCase
    {
        const char* name;
        // A function rather than a finished record, so that each case builds its records from the
        // pool only when its turn comes.
        std::function<const SDetkSelect*(DETKFileTopologyTest&)> shell;
        const char* logged;
    };
    // Each case is a closed shell of one face reference around the fault.
    const auto around = [](DETKFileTopologyTest& t, const SDetkFaceReference* face) {
        return t.Select(detk::kClosedShell, t.ShellRecord(detk::kClosedShell, {face}));
    };
    const SCase cases[] = {
        {"negative face count",
         [](DETKFileTopologyTest& t) {
             auto* shell = t.ShellRecord(detk::kOpenShell, {});
             // A negative count is a fault and is not read as an empty list. The logged kind, 342,
             // is that of the open shell, which this case uses directly instead of the closed
             // shell that the other cases are built around.
             shell->faceCount = -1;
             return t.Select(detk::kOpenShell, shell);
         },
         "Damaged Catia record of kind 342: a count exceeds its list"},
        {"huge face count",
         [&](DETKFileTopologyTest& t) {
             const auto* shell = around(t, t.FaceReference(detk::kAdvancedFace, nullptr));
             // The Select only gives const access to the record, so the cast is needed to change
             // the count. The record itself was created writable by ShellRecord. Its list holds
             // one entry against a count of 2000000000.
             const_cast<SDetkConnectedFaceSet*>(
                 static_cast<const SDetkConnectedFaceSet*>(shell->record))
                 ->faceCount = 2000000000;
             return shell;
         },
         "Damaged Catia record of kind 344: a count exceeds its list"},
        {"bound count beyond its list",
         [&](DETKFileTopologyTest& t) {
             auto* face = t.AdvancedFace(nullptr);
             // AdvancedFace lists two bounds, so a count of 3 is one too many.
             face->boundCount = 3;
             return around(t, t.FaceReference(detk::kAdvancedFace, face));
         },
         "Damaged Catia record of kind 334: a count exceeds its list"},
        {"negative edge count",
         [&](DETKFileTopologyTest& t) {
             auto* face = t.AdvancedFace(nullptr);
             auto* loop = t.m_pool.New<SDetkEdgeLoop>();
             // Only the second bound is replaced; the outer one stays complete, so the fault lies
             // deep inside an otherwise usable face.
             loop->edgeCount = -5;
             face->bounds[1] = t.Bound(330, t.Select(detk::kEdgeLoop, loop));
             return around(t, t.FaceReference(detk::kAdvancedFace, face));
         },
         "Damaged Catia record of kind 321: a count exceeds its list"},
        {"oriented edge over itself",
         [&](DETKFileTopologyTest& t) {
             auto* face = t.AdvancedFace(nullptr);
             auto* loop = t.m_pool.New<SDetkEdgeLoop>();
             auto* edge = t.OrientedEdge(nullptr);
             // The edge is its own element, the shortest possible cycle. It is reported as
             // referring to itself and not as nested too deeply.
             edge->edgeElement = t.Select(detk::kOrientedEdge, edge);
             loop->edges = {edge};
             loop->edgeCount = 1;
             face->bounds[0] = t.Bound(detk::kFaceOuterBound, t.Select(detk::kEdgeLoop, loop));
             return around(t, t.FaceReference(detk::kAdvancedFace, face));
         },
         "Damaged Catia record of kind 311: refers to itself"},
        {"oriented face orienting itself",
         [&](DETKFileTopologyTest& t) {
             auto* face = t.m_pool.New<SDetkOrientedFace>();
             // The same cycle for faces, closed through a face reference instead of a Select.
             face->faceElement = t.FaceReference(detk::kOrientedFace, face);
             return around(t, t.FaceReference(detk::kOrientedFace, face));
         },
         "Damaged Catia record of kind 333: refers to itself"},
        {"oriented edges nested 150 deep",
         [&](DETKFileTopologyTest& t) {
             // The loop wraps the innermost edge 150 times, giving a chain of 151 different
             // records. None of them repeats, so it is the depth limit of 100 that stops the
             // conversion and not the check for cycles.
             SDetkOrientedEdge* edge = t.OrientedEdge(nullptr);
             for (int i = 0; i < 150; ++i)
                 edge = t.OrientedEdge(t.Select(detk::kOrientedEdge, edge));
             auto* loop = t.m_pool.New<SDetkEdgeLoop>();
             loop->edges = {edge};
             loop->edgeCount = 1;
             auto* face = t.AdvancedFace(nullptr);
             face->bounds[0] = t.Bound(detk::kFaceOuterBound, t.Select(detk::kEdgeLoop, loop));
             return around(t, t.FaceReference(detk::kAdvancedFace, face));
         },
         "Damaged Catia record of kind 311: nested deeper than 100 records"},
        {"shell reference to a loop",
         [](DETKFileTopologyTest& t) {
             // The reference says closed shell while the record is an edge loop. The message names
             // the kind that the reference claims, 344, and not that of the record.
             return t.Select(detk::kClosedShell, t.m_pool.New<SDetkEdgeLoop>());
         },
         "Damaged Catia record of kind 344: the record is not of its kind"},
        {"advanced face reference to an oriented face",
         [&](DETKFileTopologyTest& t) {
             return around(t,
                           t.FaceReference(detk::kAdvancedFace, t.m_pool.New<SDetkOrientedFace>()));
         },
         "Damaged Catia record of kind 334: the record is not of its kind"},
        {"edge curve reference to an oriented edge",
         [&](DETKFileTopologyTest& t) {
             auto* face = t.AdvancedFace(nullptr);
             auto* loop = t.m_pool.New<SDetkEdgeLoop>();
             // An oriented edge whose element claims to be an edge curve but holds another
             // oriented edge, so the mismatch is met only four levels below the shell.
             loop->edges = {t.OrientedEdge(t.Select(detk::kEdgeCurve, t.OrientedEdge(nullptr)))};
             loop->edgeCount = 1;
             face->bounds[1] = t.Bound(330, t.Select(detk::kEdgeLoop, loop));
             return around(t, t.FaceReference(detk::kAdvancedFace, face));
         },
         "Damaged Catia record of kind 310: the record is not of its kind"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SDetkSelect* shell = c.shell(*this);
        // A new reader for each case, so that Discard takes back just what this case made.
        CTopologyReader<CCATIAFile> reader{m_library, db(), m_geometry};
        const std::string raised =
            FailureText([&] { reader.ConvertShellReference(shell, nullptr); });
        EXPECT_NE(raised, "<no exception>");
        EXPECT_TRUE(LogHas(c.logged));
        // What a failed read does: everything made so far goes again.
        reader.Discard();
        // Zero can be expected in every round because nothing else is converted in this test and
        // each case is erased before the next begins.
        EXPECT_EQ(LeftInDatabase(), 0);
        EXPECT_TRUE(m_geometry.IsEmpty());
    }
}

}  // namespace
