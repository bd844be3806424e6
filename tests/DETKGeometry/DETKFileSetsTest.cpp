/*
 * Checks how geometric sets and the curves, surfaces and replicas inside them turn into database
 * entities, and what null pointers and damaged records lead to. Most tests wrap one element in a
 * geometric set, read it as a whole model and examine the key stored in that set. Others start a
 * reader with Direct and call single conversions, which gives control over arguments a model read
 * does not expose. Case tables pair a function that builds an element with one that checks its
 * key. Entity types are compared as numbers, and the entity holder opened beside a number shows
 * which class it belongs to: 2029 is the geometric set and 2014 the line. Each model read starts
 * from a fresh fake library, so anything registered in the library must be added after that reset.
 */
#include "DETKFileFixture.h"

namespace {

using namespace detk_test;

// Readers whose conversions the tests call one by one.
class CV4Direct : public CCATIAFile
{
public:
    using CCATIAFile::CCATIAFile;
    using CDETKFile::Begin;
};

// The V5 counterpart. The using-declaration makes Begin callable from Direct, which starts a
// reader without running a whole Read.
class CV5Direct : public CCATIAv5File
{
public:
    using CCATIAv5File::CCATIAv5File;
    using CDETKFile::Begin;
};

// Adds builders for sets, references and surface curves, and lookups over the keys the V4 reader
// made. The records come from the shared pool, so they survive the library resets between cases.
class DETKFileSetsTest : public DETKFileTest
{
public:
    // A geometric set of the given element selects.
    SDetkGeometricSet* Set(std::vector<const SDetkSelect*> elements)
    {
        auto* set = m_pool.New<SDetkGeometricSet>();
        // The count is taken before the list is moved away, since a moved-from vector no longer
        // has a dependable size. Tests of damaged records overwrite the count afterwards to make
        // it disagree with the list.
        set->elementCount = static_cast<std::int32_t>(elements.size());
        set->elements = std::move(elements);
        return set;
    }
    // Reads a model whose one entity is the record, of the top-level kind.
    bool ReadOne(std::int32_t kind, const SDetkRecord* record)
    {
        // A fresh library puts counters such as freed and piped back to their initial state, and
        // drops registered pipes and boundaries too. A test that needs one of those sets up the
        // model by hand instead.
        m_library = CFakeLibrary();
        m_library.models = {Model({{kind, 1, 0, record}})};
        m_geometry.Clear();
        return Read();
    }
    // Reads a set holding the one element and answers the element's key.
    CEntityKey ReadElement(const SDetkSelect* element)
    {
        // The element reaches its conversion through the set's element dispatch, which takes more
        // kinds than the curve dispatch does.
        EXPECT_TRUE(ReadOne(detk::kGeometricSet, Set({element})));
        // Made depth first: the outer set comes last.
        const std::vector<CEntityKey> keys = Elements(Last(2029));
        // A missing set and an empty one both give no keys, and the answer is then kNoEntity. The
        // expectation marks that as a failure, so it cannot pass for an element that was
        // deliberately not converted.
        EXPECT_EQ(keys.size(), 1u);
        return keys.empty() ? kNoEntity : keys.front();
    }
    std::vector<CEntityKey> Elements(CEntityKey set)
    {
        // Stops before opening a holder on a key that names no entity.
        if (set == kNoEntity)
            return {};
        CEntityHolderR<CDETKGeometricSet> e(&db(), set);
        return e->elements;
    }
    // The first match in the order of making. With nested sets this is the innermost one, because
    // the inner set is finished before the one that holds it.
    CEntityKey First(std::int32_t type)
    {
        for (const CEntityKey key : m_reader->Made())
            if (Type(key) == type)
                return key;
        return kNoEntity;
    }
    // The last match in the order of making, which for nested records is the outermost one.
    CEntityKey Last(std::int32_t type)
    {
        CEntityKey last = kNoEntity;
        for (const CEntityKey key : m_reader->Made())
            if (Type(key) == type)
                last = key;
        return last;
    }
    // A curve reference has two levels: a select of kind kCurve leads to a reference record, and
    // that record's own select names the real kind and record. The reader has to unwrap both.
    const SDetkSelect* CurveRef(std::int32_t kind, const SDetkRecord* record)
    {
        auto* ref = m_pool.New<SDetkCurveReference>();
        ref->select = {kind, record};
        return Select(detk::kCurve, ref);
    }
    // The same two levels for surfaces. Associated geometry takes its surfaces in this form; a
    // kSurface select that leads straight to a plane is treated as damaged.
    const SDetkSelect* SurfaceRef(std::int32_t kind, const SDetkRecord* record)
    {
        auto* ref = m_pool.New<SDetkSurfaceReference>();
        ref->select = {kind, record};
        return Select(detk::kSurface, ref);
    }
    SDetkPlane* PlaneRecord()
    {
        auto* placement = m_pool.New<SDetkAxisPlacement3D>();
        // Only the location is set, so the placement's axes stay null and the plane has to convert
        // without them.
        placement->location = Bare(0, 0, 2);
        auto* plane = m_pool.New<SDetkPlane>();
        plane->position = placement;
        return plane;
    }
    SDetkCompositeCurveSegment* Segment(std::int32_t transition, const SDetkRecord* curve = nullptr)
    {
        auto* segment = m_pool.New<SDetkCompositeCurveSegment>();
        segment->transition = transition;
        // The select's kind is fixed as a line, so a curve passed in must be a line record too.
        // Without one, a new unit line along x is used.
        segment->parentCurve = Select(detk::kLine, curve ? curve : Line({0, 0, 0}, {1, 0, 0}));
        return segment;
    }
    // Serves the record types that share a counted segment list: plain composite curves, those on
    // a surface, and boundaries. The count is taken before the move, as in Set.
    template <class T> T* Segmented(std::vector<const SDetkCompositeCurveSegment*> segments)
    {
        auto* curve = m_pool.New<T>();
        curve->segmentCount = static_cast<std::int32_t>(segments.size());
        curve->segments = std::move(segments);
        return curve;
    }
    SDetkDefinitionalRepresentation* Representation(std::vector<const SDetkSelect*> items)
    {
        auto* rep = m_pool.New<SDetkDefinitionalRepresentation>();
        rep->itemCount = static_cast<std::int32_t>(items.size());
        rep->items = std::move(items);
        return rep;
    }
    // The basis is a plane selected directly, without a surface reference. It becomes a plane
    // entity of its own, which the counts in the tests have to allow for.
    SDetkPCurve* PCurve(std::vector<const SDetkSelect*> items)
    {
        auto* pcurve = m_pool.New<SDetkPCurve>();
        pcurve->basisSurface = Select(detk::kPlane, PlaneRecord());
        pcurve->reference = Representation(std::move(items));
        return pcurve;
    }
    SDetkSurfaceCurve* SurfaceCurve(std::int32_t kind, std::vector<const SDetkSelect*> associated)
    {
        // Surface, seam and intersection curves share one record type and differ by the kind
        // passed here. The line gets colour 7 so that a test can tell its colour from that of the
        // surface curve.
        auto* curve = m_pool.New<SDetkSurfaceCurve>(kind);
        curve->curve3d = Select(detk::kLine, Line({0, 0, 0}, {5, 0, 0}, 7));
        curve->associatedCount = static_cast<std::int32_t>(associated.size());
        curve->associated = std::move(associated);
        curve->masterRepresentation = 1;
        return curve;
    }
    // Makes a new record on each call, so two items in one list are separate lines rather than one
    // shared record.
    const SDetkSelect* LineItem() { return Select(detk::kLine, Line({0, 0, 0}, {0, 1, 0})); }

    template <class TReader> TReader& Direct()
    {
        // Held as the concrete type first because Begin is made public there; m_direct then keeps
        // it through the base class. The assignment destroys the reader of an earlier call, and
        // with it any reference that call returned.
        auto reader = std::make_unique<TReader>(m_library, "part.model");
        TReader& r = *reader;
        r.Begin(db(), &m_geometry);
        m_direct = std::move(reader);
        return r;
    }

    std::unique_ptr<CDETKFile> m_direct;
};

// A named case: element builds the select before the read, and check examines the key afterwards,
// with the fixture still holding that read's results.
struct SCase
{
    const char* name;
    std::function<const SDetkSelect*(DETKFileSetsTest&)> element;
    std::function<void(DETKFileSetsTest&, CEntityKey)> check;
};

// The ASSERT leaves this helper only, not the lambda that called it, so the caller continues with
// its own checks even when the key is empty.
void ExpectType(DETKFileSetsTest& t, CEntityKey key, std::int32_t type)
{
    ASSERT_NE(key, kNoEntity);
    EXPECT_EQ(t.Type(key), type);
}

// An empty key is listed as 0 rather than skipped, so the result keeps the positions of the
// elements and shows where one was not converted.
std::vector<std::int32_t> Types(DETKFileSetsTest& t, const std::vector<CEntityKey>& keys)
{
    std::vector<std::int32_t> types;
    for (const CEntityKey key : keys)
        types.push_back(key == kNoEntity ? 0 : t.Type(key));
    return types;
}

// One case for each form an element can take. The values differ between fields where possible, so
// that swapped or forgotten fields show up.
TEST_F(DETKFileSetsTest, EachKindBecomesItsEntityWithTheRecordsValues)
{
    const SCase cases[] = {
        {"polyline",
         [](DETKFileSetsTest& t) {
             auto* p = t.m_pool.New<SDetkPolyline>();
             // One list of points becomes three coordinate arrays. Apart from the origin the nine
             // numbers all differ, so mixing up axes or order would be noticed.
             p->points = {t.Bare(0, 0, 0), t.Bare(1, 2, 3), t.Bare(4, 5, 6)};
             p->pointCount = 3;
             return t.Select(detk::kPolyline, p);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, 2054);
             CEntityHolderR<CDETKPolyline> e(&t.db(), key);
             EXPECT_EQ(e->pointCount, 3);
             EXPECT_EQ(e->pointsX, (std::vector<double>{0, 1, 4}));
             EXPECT_EQ(e->pointsY, (std::vector<double>{0, 2, 5}));
             EXPECT_EQ(e->pointsZ, (std::vector<double>{0, 3, 6}));
         }},
        {"B-spline curve without knots",
         [](DETKFileSetsTest& t) {
             // This kind carries no knots or multiplicities, so it has its own entity type instead
             // of that of the curve with knots.
             auto* c = t.m_pool.New<SDetkBSplineCurve>(detk::kBSplineCurve);
             c->degree = 2;
             c->controlPoints = {t.Bare(0, 0), t.Bare(1, 1), t.Bare(2, 0)};
             c->controlPointCount = 3;
             c->curveForm = 1;
             c->closedCurve = 0;
             c->selfIntersect = 1;
             return t.Select(detk::kBSplineCurve, c);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, 2046);
             CEntityHolderR<CDETKBSplineCurve> e(&t.db(), key);
             EXPECT_EQ(e->degree, 2);
             EXPECT_EQ(e->controlPointCount, 3);
             EXPECT_EQ(e->controlPointsY, (std::vector<double>{0, 1, 0}));
             EXPECT_EQ(e->curveForm, 1);
             EXPECT_EQ(e->closedCurve, 0);
             EXPECT_EQ(e->selfIntersect, 1);
         }},
        {"composite curve on surface, last transition 0: open",
         [](DETKFileSetsTest& t) {
             // Closure depends on the last segment's transition. Here the transitions are 2 and 0,
             // so the curve is open although its first segment is continuous.
             auto* c = t.Segmented<SDetkCompositeCurveOnSurface>({t.Segment(2), t.Segment(0)});
             c->selfIntersect = 1;
             return t.Select(detk::kCompositeCurveOnSurface, c);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, 2045);
             CEntityHolderR<CDETKCompositeCurveOnSurface> e(&t.db(), key);
             EXPECT_EQ(e->nSegments, 2);
             EXPECT_EQ(Types(t, e->segments), (std::vector<std::int32_t>{2007, 2007}));
             EXPECT_FALSE(e->closedCurve);
             EXPECT_EQ(e->selfIntersect, 1);
             // A curve reached as a set element has no surface to record; one is passed only when
             // a boundary is converted for a surface.
             EXPECT_EQ(e->basisSurface, kNoEntity);
         }},
        {"composite curve on surface, last transition 1: closed",
         [](DETKFileSetsTest& t) {
             // The reverse order of transitions, 0 and then 1, gives a closed curve, so the first
             // segment has no say.
             return t.Select(
                 detk::kCompositeCurveOnSurface,
                 t.Segmented<SDetkCompositeCurveOnSurface>({t.Segment(0), t.Segment(1)}));
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, 2045);
             CEntityHolderR<CDETKCompositeCurveOnSurface> e(&t.db(), key);
             EXPECT_TRUE(e->closedCurve);
         }},
        {"a segment's same-sense byte 0xFF widens to -1",
         [](DETKFileSetsTest& t) {
             auto* segment = t.Segment(1);
             // As a signed byte 0xFF is -1, and sign extension keeps it so. Widening it as
             // unsigned would store 255.
             segment->sameSense = static_cast<std::int8_t>(0xFF);
             return t.Select(detk::kCompositeCurveOnSurface,
                             t.Segmented<SDetkCompositeCurveOnSurface>({segment}));
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             CEntityHolderR<CDETKCompositeCurveOnSurface> e(&t.db(), key);
             CEntityHolderR<CDETKCompositeCurveSegment> segment(&t.db(), e->segments.at(0));
             EXPECT_EQ(segment->sameSense, -1);
         }},
        {"boundary curve of sub-kind -1, as a curve: no surface",
         [](DETKFileSetsTest& t) {
             // The transition is 0, which would leave a composite curve on a surface open. The
             // sub-kind stays at the record's default, so the boundary itself is converted.
             auto* b = t.Segmented<SDetkBoundaryCurve>({t.Segment(0)});
             b->selfIntersect = 1;
             return t.Select(detk::kBoundaryCurve, b);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, kTypeDETKBoundaryCurve);
             CEntityHolderR<CDETKBoundaryCurve> e(&t.db(), key);
             EXPECT_TRUE(e->closedCurve) << "a boundary is closed whatever its transitions";
             EXPECT_EQ(e->nSegments, 1);
             EXPECT_EQ(e->selfIntersect, 1);
             EXPECT_EQ(e->basisSurface, kNoEntity);
         }},
        {"boundary curve of sub-kind 163: the outer boundary it designates",
         [](DETKFileSetsTest& t) {
             // The outer record has two segments and the designating one has a single segment, so
             // the segment count tells which of them was converted.
             auto* outer = t.Segmented<SDetkBoundaryCurve>({t.Segment(1), t.Segment(1)});
             outer->kind = detk::kOuterBoundaryCurve;
             auto* b = t.Segmented<SDetkBoundaryCurve>({t.Segment(1)});
             b->subKind = detk::kOuterBoundaryCurve;
             b->outer = outer;
             return t.Select(detk::kBoundaryCurve, b);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, kTypeDETKOuterBoundaryCurve);
             CEntityHolderR<CDETKOuterBoundaryCurve> e(&t.db(), key);
             EXPECT_EQ(e->nSegments, 2) << "the outer record's own segments";
             EXPECT_TRUE(e->closedCurve);
             // The designating boundary leaves no entity behind; the outer one takes its place in
             // the set.
             EXPECT_EQ(t.Count(kTypeDETKBoundaryCurve), 0);
         }},
        {"boundary curve of sub-kind 7: nothing",
         [](DETKFileSetsTest& t) {
             auto* b = t.Segmented<SDetkBoundaryCurve>({t.Segment(0)});
             // A sub-kind the reader does not handle stops the conversion before the segments are
             // reached, which is why the check finds no segment entity either.
             b->subKind = 7;
             return t.Select(detk::kBoundaryCurve, b);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             EXPECT_EQ(key, kNoEntity);
             EXPECT_EQ(t.Count(kTypeDETKCompositeCurveSegment), 0);
         }},
        {"outer boundary curve as a curve",
         [](DETKFileSetsTest& t) {
             auto* outer = t.Segmented<SDetkBoundaryCurve>({t.Segment(1)});
             // Outer boundaries use the same record type as boundaries, so the kind is set by hand
             // and has to agree with the select's kind.
             outer->kind = detk::kOuterBoundaryCurve;
             return t.Select(detk::kOuterBoundaryCurve, outer);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, kTypeDETKOuterBoundaryCurve);
             CEntityHolderR<CDETKOuterBoundaryCurve> e(&t.db(), key);
             EXPECT_EQ(e->basisSurface, kNoEntity);
         }},
        {"surface curve over a pcurve and a B-spline surface",
         [](DETKFileSetsTest& t) {
             // Associated geometry may mix the two forms: a pcurve selected directly and a surface
             // behind a reference. Their order is kept, as the type list 2010, 2076 shows.
             return t.Select(
                 detk::kSurfaceCurve,
                 t.SurfaceCurve(detk::kSurfaceCurve,
                                {t.Select(detk::kPCurve, t.PCurve({t.LineItem()})),
                                 t.SurfaceRef(detk::kBSplineSurfaceWithKnots, t.Patch())}));
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, 2009);
             CEntityHolderR<CDETKSurfaceCurve> e(&t.db(), key);
             EXPECT_EQ(t.Type(e->curve3d), 2014);
             EXPECT_EQ(e->associatedGeometryCount, 2);
             EXPECT_EQ(Types(t, e->associatedGeometry), (std::vector<std::int32_t>{2010, 2076}));
             EXPECT_EQ(e->masterRepresentation, 1);
             EXPECT_EQ(e->spareKey, kNoEntity);
         }},
        {"seam curve with no associated geometry is still written",
         [](DETKFileSetsTest& t) {
             // A seam curve keeps its own entity even with nothing associated. A plain surface
             // curve in the same situation is replaced by its 3D curve.
             return t.Select(detk::kSeamCurve, t.SurfaceCurve(detk::kSeamCurve, {}));
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, 2015);
             CEntityHolderR<CDETKSeamCurve> e(&t.db(), key);
             EXPECT_EQ(e->associatedGeometryCount, 0);
             EXPECT_EQ(t.Type(e->curve3d), 2014);
         }},
        {"surface curve of sub-kind 191: the intersection curve it designates",
         [](DETKFileSetsTest& t) {
             auto* sc = t.m_pool.New<SDetkSurfaceCurve>();
             // With this sub-kind the record serves as a pointer: its own 3D curve is null, and
             // the data comes from the record in sub. The result is one intersection curve and no
             // surface curve.
             sc->subKind = detk::kIntersectionCurve;
             sc->sub = t.SurfaceCurve(detk::kIntersectionCurve,
                                      {t.SurfaceRef(detk::kPlane, t.PlaneRecord()),
                                       t.SurfaceRef(detk::kBSplineSurfaceWithKnots, t.Patch())});
             return t.Select(detk::kSurfaceCurve, sc);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, 2016);
             CEntityHolderR<CDETKIntersectionCurve> e(&t.db(), key);
             EXPECT_EQ(Types(t, e->associatedGeometry),
                       (std::vector<std::int32_t>{kTypeDETKPlane, 2076}));
             EXPECT_EQ(t.Count(2009), 0);
         }},
        {"surface curve of sub-kind 7: nothing",
         [](DETKFileSetsTest& t) {
             auto* sc = t.SurfaceCurve(detk::kSurfaceCurve, {});
             // The record has a valid 3D line, and yet no line is made: the sub-kind is judged
             // before any part is converted.
             sc->subKind = 7;
             return t.Select(detk::kSurfaceCurve, sc);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             EXPECT_EQ(key, kNoEntity);
             EXPECT_EQ(t.Count(2014), 0);
         }},
        {"pcurve of one item: the item stands for the representation",
         [](DETKFileSetsTest& t) { return t.Select(detk::kPCurve, t.PCurve({t.LineItem()})); },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, 2010);
             CEntityHolderR<CDETKPCurve> e(&t.db(), key);
             EXPECT_EQ(t.Type(e->basisSurface), kTypeDETKPlane);
             // With exactly one item the pcurve refers straight to the line, and no representation
             // entity of type 2011 is made.
             EXPECT_EQ(t.Type(e->referenceToCurve), 2014);
             EXPECT_EQ(t.Count(2011), 0);
         }},
        {"pcurve of two items",
         [](DETKFileSetsTest& t) {
             auto* circle = t.m_pool.New<SDetkCircle>();
             circle->radius = 3;
             return t.Select(detk::kPCurve,
                             t.PCurve({t.LineItem(), t.Select(detk::kCircle, circle)}));
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             CEntityHolderR<CDETKPCurve> e(&t.db(), key);
             // Two items cannot be stood for by one key, so a representation is written that keeps
             // both in order.
             ExpectType(t, e->referenceToCurve, 2011);
             CEntityHolderR<CDETKDefinitionalRepresentationItem> rep(&t.db(), e->referenceToCurve);
             EXPECT_EQ(rep->itemCount, 2);
             EXPECT_EQ(Types(t, rep->items), (std::vector<std::int32_t>{2014, 2023}));
         }},
        {"pcurve of no item",
         [](DETKFileSetsTest& t) { return t.Select(detk::kPCurve, t.PCurve({})); },
         [](DETKFileSetsTest& t, CEntityKey key) {
             CEntityHolderR<CDETKPCurve> e(&t.db(), key);
             // An empty list still gets its representation; the shortcut applies to a count of
             // exactly one.
             ExpectType(t, e->referenceToCurve, 2011);
             CEntityHolderR<CDETKDefinitionalRepresentationItem> rep(&t.db(), e->referenceToCurve);
             EXPECT_EQ(rep->itemCount, 0);
             EXPECT_TRUE(rep->items.empty());
         }},
        {"representation items of kinds only a set element takes",
         [](DETKFileSetsTest& t) {
             auto* curves = t.m_pool.New<SDetkGeometricCurveSet>();
             // Set elements take a surface reference and a curve set, but representation items do
             // not. Kind 245 with a plane record is not taken either. All three positions stay in
             // the list with key zero.
             return t.Select(detk::kPCurve, t.PCurve({t.SurfaceRef(detk::kPlane, t.PlaneRecord()),
                                                      t.Select(detk::kGeometricCurveSet, curves),
                                                      t.Select(245, t.PlaneRecord())}));
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             CEntityHolderR<CDETKPCurve> e(&t.db(), key);
             CEntityHolderR<CDETKDefinitionalRepresentationItem> rep(&t.db(), e->referenceToCurve);
             EXPECT_EQ(rep->items, (std::vector<CEntityKey>{kNoEntity, kNoEntity, kNoEntity}));
             // The curve set is not even made, so a refused item leaves no stray entity in the
             // database.
             EXPECT_EQ(t.Count(2031), 0);
             EXPECT_EQ(t.Count(kTypeDETKPlane), 1) << "the pcurve's own basis only";
         }},
        {"cartesian point element",
         [](DETKFileSetsTest& t) {
             auto* p = t.m_pool.New<SDetkCartesianPoint>();
             p->coordinates = {1, 2, 3};
             return t.Select(detk::kCartesianPoint, p);
         },
         [](DETKFileSetsTest& t, CEntityKey key) { ExpectType(t, key, 2005); }},
        {"curve select element",
         [](DETKFileSetsTest& t) {
             // The type expected is that of the line, so the reference itself leaves no entity: it
             // is unwrapped.
             return t.CurveRef(detk::kLine, t.Line({0, 0, 0}, {1, 1, 1}));
         },
         [](DETKFileSetsTest& t, CEntityKey key) { ExpectType(t, key, 2014); }},
        {"surface select element",
         [](DETKFileSetsTest& t) {
             return t.SurfaceRef(detk::kBSplineSurfaceWithKnots, t.Patch());
         },
         [](DETKFileSetsTest& t, CEntityKey key) { ExpectType(t, key, 2076); }},
        {"plane element, straight to its conversion",
         [](DETKFileSetsTest& t) { return t.Select(detk::kPlane, t.PlaneRecord()); },
         [](DETKFileSetsTest& t, CEntityKey key) { ExpectType(t, key, kTypeDETKPlane); }},
        {"nested set element",
         [](DETKFileSetsTest& t) {
             // Inner and outer set have the same type, which is why ReadElement looks for the last
             // one made and not the first.
             return t.Select(detk::kGeometricSet, t.Set({t.LineItem(), t.LineItem()}));
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, 2029);
             EXPECT_EQ(Types(t, t.Elements(key)), (std::vector<std::int32_t>{2014, 2014}));
         }},
        {"curve set element",
         [](DETKFileSetsTest& t) {
             auto* curves = t.m_pool.New<SDetkGeometricCurveSet>();
             // The list and the count are filled by hand here and have to agree, or the record
             // would be rejected as damaged.
             curves->elements = {t.LineItem()};
             curves->elementCount = 1;
             return t.Select(detk::kGeometricCurveSet, curves);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, 2031);
             CEntityHolderR<CDETKGeometricCurveSet> e(&t.db(), key);
             EXPECT_EQ(e->elementCount, 1);
             EXPECT_EQ(Types(t, e->elements), (std::vector<std::int32_t>{2014}));
         }},
        {"replica element",
         [](DETKFileSetsTest& t) {
             auto* replica = t.m_pool.New<SDetkGeometricSetReplica>();
             replica->parentSet = t.Set({t.LineItem()});
             auto* op = t.m_pool.New<SDetkTransformationOperator3D>();
             op->scale = 2;
             auto* designated = t.m_pool.New<SDetkTransformation>();
             // A transformation record can designate an operator through its sub-kind. The
             // designated operator becomes the entity, of type 2036.
             designated->subKind = detk::kTransformationOperator3D;
             designated->selected = op;
             replica->transformation = designated;
             return t.Select(detk::kGeometricSetReplica, replica);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, 2030);
             CEntityHolderR<CDETKGeometricSetReplica> e(&t.db(), key);
             EXPECT_EQ(t.Type(e->parentSet), 2029);
             EXPECT_EQ(t.Type(e->transformation), 2036);
             // A replica holds no elements of its own; its content is the parent set moved by the
             // transformation.
             EXPECT_EQ(e->elementCount, 0);
             EXPECT_TRUE(e->elements.empty());
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The element is built before ReadElement resets the library. That works because these
        // cases depend on pooled records alone.
        const CEntityKey key = ReadElement(c.element(*this));
        c.check(*this, key);
    }
}

// Elements of kinds that are not taken keep their place as key zero, so the count stays equal to
// that of the record.
TEST_F(DETKFileSetsTest, SetElementsOfKindsNeitherSelectTakesAreKeptAsZero)
{
    std::vector<const SDetkSelect*> elements;
    // The same kind of valid line record is used under each number, so what decides is the
    // select's kind and not the record behind it.
    for (const std::int32_t kind : {110, 119, 213, 251, 395, 22})
        elements.push_back(Select(kind, Line({0, 0, 0}, {1, 0, 0})));
    // A valid element at the end shows that the refused ones before it do not stop the loop: six
    // zeros, then 2014.
    elements.push_back(LineItem());
    ASSERT_TRUE(ReadOne(detk::kGeometricSet, Set(elements)));
    CEntityHolderR<CDETKGeometricSet> set(&db(), First(2029));
    EXPECT_EQ(set->elementCount, 7);
    EXPECT_EQ(Types(*this, set->elements), (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 2014}));
    EXPECT_EQ(Count(2014), 1);
}

// With no associated surface there is nothing for a surface curve to add, so its 3D curve takes
// its place in the set and receives its attributes.
TEST_F(DETKFileSetsTest, ASurfaceCurveWithoutSurfacesIsItsCurveUnderItsOwnName)
{
    auto* sc = SurfaceCurve(detk::kSurfaceCurve, {});
    // Colour 9, layer 4 and a name. The line built by SurfaceCurve has colour 7, so a mix-up would
    // show.
    sc->info = {9, 4, 0, 0, "seam line"};
    ASSERT_TRUE(ReadOne(detk::kGeometricSet, Set({Select(detk::kSurfaceCurve, sc)})));
    const CEntityKey line = Elements(First(2029)).front();
    ASSERT_EQ(Type(line), 2014);
    EXPECT_EQ(Count(2009), 0);
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&db(), line, true);
    EXPECT_EQ(attributes->name, "seam line");
    EXPECT_EQ(attributes->level, 4);
    // Exactly one colour: the surface curve's colour replaces the line's own instead of being
    // added to it.
    ASSERT_EQ(attributes->colours.Size(), 1u);
    EXPECT_EQ(attributes->colours.Elements().front(), m_reader->CreateColorKey(9))
        << "the surface curve's colour, not the line's own";
    // The line passes through its own conversion and is then given the surface curve's attributes.
    // It must still be in the geometry list a single time.
    int listed = 0;
    for (const CEntityKey key : m_geometry.Elements())
        listed += key == line;
    EXPECT_EQ(listed, 1);
}

// Shared records are not cached: a record reached by two paths is converted twice, and each result
// is listed on its own.
TEST_F(DETKFileSetsTest, PartsJoinTheGeometryEachByItselfAndSharedRecordsTwice)
{
    // Two composite curves on a surface share one segment record.
    auto* shared = Segment(1);
    auto* pcurve = PCurve({LineItem()});
    ASSERT_TRUE(
        ReadOne(detk::kGeometricSet, Set({Select(detk::kCompositeCurveOnSurface,
                                                 Segmented<SDetkCompositeCurveOnSurface>({shared})),
                                          Select(detk::kCompositeCurveOnSurface,
                                                 Segmented<SDetkCompositeCurveOnSurface>({shared})),
                                          Select(detk::kPCurve, pcurve)})));
    // One segment record yields two entities, one for each composite curve that refers to it.
    EXPECT_EQ(Count(kTypeDETKCompositeCurveSegment), 2);
    std::map<std::int32_t, int> listed;
    for (const CEntityKey key : m_geometry.Elements())
        ++listed[Type(key)];
    // The set, 2 composites, 2 segments, 2 segment lines, the pcurve, its
    // plane and the plane's placement, the item line.
    EXPECT_EQ(m_geometry.Size(), 11u);
    EXPECT_EQ(listed[2029], 1);
    EXPECT_EQ(listed[2045], 2);
    EXPECT_EQ(listed[kTypeDETKCompositeCurveSegment], 2);
    // The line of the shared segment counts twice and the pcurve's item once, which makes three.
    EXPECT_EQ(listed[2014], 3);
    EXPECT_EQ(listed[2010], 1);
    EXPECT_EQ(listed[kTypeDETKPlane], 1);
    EXPECT_EQ(listed[2011], 0) << "a representation of one item adds no key";
}

// Entities that a model lists directly, without a set around them. Each block uses a new library
// and an empty geometry list, so its counts start at zero.
TEST_F(DETKFileSetsTest, TopLevelSetsReplicasAndPipes)
{
    {
        SCOPED_TRACE("a set of sub-kind 260 is the curve set it designates");
        auto* curves = m_pool.New<SDetkGeometricCurveSet>();
        curves->elements = {LineItem()};
        curves->elementCount = 1;
        // The set has two lines of its own while the designated curve set has one, so a single
        // line in the result proves which list was read.
        auto* set = Set({LineItem(), LineItem()});
        set->subKind = detk::kGeometricCurveSet;
        set->sub = curves;
        ASSERT_TRUE(ReadOne(detk::kGeometricSet, set));
        EXPECT_EQ(Count(2031), 1);
        EXPECT_EQ(Count(2029), 0);
        EXPECT_EQ(Count(2014), 1) << "the set's own elements are not read";
    }
    {
        SCOPED_TRACE("a set of sub-kind 261 is the replica it designates");
        auto* replica = m_pool.New<SDetkGeometricSetReplica>();
        replica->parentSet = Set({LineItem()});
        // This set makes no entity, so the one set counted below is the replica's parent.
        auto* set = Set({});
        set->subKind = detk::kGeometricSetReplica;
        set->sub = replica;
        ASSERT_TRUE(ReadOne(detk::kGeometricSet, set));
        CEntityHolderR<CDETKGeometricSetReplica> e(&db(), First(2030));
        EXPECT_EQ(Type(e->parentSet), 2029);
        // A replica without a transformation is still valid and stores key zero for it.
        EXPECT_EQ(e->transformation, kNoEntity);
        EXPECT_EQ(Count(2029), 1);
    }
    {
        SCOPED_TRACE("curve and surface selects at the top level");
        auto* curve = m_pool.New<SDetkCurveReference>();
        // An empty polyline, with no points and a count left at its default, is enough here
        // because the block tests the routing and not the values.
        curve->select = {detk::kPolyline, m_pool.New<SDetkPolyline>()};
        auto* surface = m_pool.New<SDetkSurfaceReference>();
        surface->select = {detk::kBSplineSurfaceWithKnots, Patch()};
        // Set up by hand because ReadOne takes a single entity and this model has two.
        m_library = CFakeLibrary();
        m_library.models = {Model({{detk::kCurve, 1, 0, curve}, {detk::kSurface, 1, 0, surface}})};
        m_geometry.Clear();
        ASSERT_TRUE(Read());
        EXPECT_EQ(Count(2054), 1);
        EXPECT_EQ(Count(2076), 1);
    }
    {
        SCOPED_TRACE("a replica at the top level");
        auto* replica = m_pool.New<SDetkGeometricSetReplica>();
        replica->parentSet = Set({LineItem()});
        // No sub-kind and nothing selected, so the record itself is converted, to type 2033. A
        // designated operator gives 2036 instead.
        auto* plain = m_pool.New<SDetkTransformation>();  // an operator of its own
        replica->transformation = plain;
        ASSERT_TRUE(ReadOne(detk::kGeometricSetReplica, replica));
        EXPECT_EQ(Count(2030), 1);
        EXPECT_EQ(Count(2033), 1);
        EXPECT_TRUE(m_geometry.Contains(First(2030)));
    }
    {
        SCOPED_TRACE("a pipe becomes the set the library turns it into, which is freed");
        auto* pipe = m_pool.New<SDetkRecord>(detk::kPipe);
        m_library = CFakeLibrary();
        m_library.models = {Model({{detk::kPipe, 1, 0, pipe}})};
        // Registered after the library has been replaced; ReadOne would wipe the entry before
        // reading.
        m_library.pipes[pipe] = Set({LineItem()});
        m_geometry.Clear();
        ASSERT_TRUE(Read());
        EXPECT_EQ(m_library.piped, (std::vector<const SDetkRecord*>{pipe}));
        EXPECT_EQ(Count(2029), 1);
        // Two records are handed back: the pipe the reader was given and the set made from it.
        EXPECT_EQ(m_library.freed, 2) << "the pipe record and its set";
    }
    {
        SCOPED_TRACE("a pipe the library cannot turn makes nothing");
        auto* pipe = m_pool.New<SDetkRecord>(detk::kPipe);
        // The library has no set for this pipe and answers null. The read still succeeds, and just
        // the pipe record is freed.
        ASSERT_TRUE(ReadOne(detk::kPipe, pipe));
        EXPECT_EQ(m_library.freed, 1);
        EXPECT_TRUE(m_geometry.IsEmpty());
    }
}

// Two outcomes are kept apart: a record that is absent gives key zero, while a record that exists
// but points to nothing still gives an entity, with zero in the fields concerned.
TEST_F(DETKFileSetsTest, NullPointersGiveKeyZeroOrAnEntityHoldingZero)
{
    const SCase cases[] = {
        {"a null element", [](DETKFileSetsTest&) { return nullptr; },
         [](DETKFileSetsTest&, CEntityKey key) { EXPECT_EQ(key, kNoEntity); }},
        {"a select of no record",
         [](DETKFileSetsTest& t) { return t.Select(detk::kSurfaceCurve, nullptr); },
         [](DETKFileSetsTest&, CEntityKey key) { EXPECT_EQ(key, kNoEntity); }},
        {"a pcurve of no surface and no representation",
         [](DETKFileSetsTest& t) { return t.Select(detk::kPCurve, t.m_pool.New<SDetkPCurve>()); },
         [](DETKFileSetsTest& t, CEntityKey key) {
             // The pcurve record itself exists, so its entity is written even though both of its
             // references are empty.
             ExpectType(t, key, 2010);
             CEntityHolderR<CDETKPCurve> e(&t.db(), key);
             EXPECT_EQ(e->basisSurface, kNoEntity);
             EXPECT_EQ(e->referenceToCurve, kNoEntity);
         }},
        {"a representation whose one item is null",
         [](DETKFileSetsTest& t) { return t.Select(detk::kPCurve, t.PCurve({nullptr})); },
         [](DETKFileSetsTest& t, CEntityKey key) {
             CEntityHolderR<CDETKPCurve> e(&t.db(), key);
             // One item means the item stands for the representation, so a null item gives key
             // zero here and not an empty representation.
             EXPECT_EQ(e->referenceToCurve, kNoEntity);
         }},
        {"a surface curve of a null select and no 3D curve",
         [](DETKFileSetsTest& t) {
             // One associated entry, even a null one, counts as associated geometry. The surface
             // curve therefore keeps its entity and is not replaced by its 3D curve.
             auto* sc = t.SurfaceCurve(detk::kSurfaceCurve, {nullptr});
             sc->curve3d = nullptr;
             return t.Select(detk::kSurfaceCurve, sc);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             ExpectType(t, key, 2009);
             CEntityHolderR<CDETKSurfaceCurve> e(&t.db(), key);
             EXPECT_EQ(e->curve3d, kNoEntity);
             EXPECT_EQ(e->associatedGeometry, (std::vector<CEntityKey>{kNoEntity}));
         }},
        {"a surface curve of no surfaces and no 3D curve",
         [](DETKFileSetsTest& t) {
             // With a count of zero the 3D curve would take over, but there is none, so the
             // element is key zero.
             auto* sc = t.SurfaceCurve(detk::kSurfaceCurve, {});
             sc->curve3d = nullptr;
             return t.Select(detk::kSurfaceCurve, sc);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             EXPECT_EQ(key, kNoEntity);
             EXPECT_EQ(t.m_geometry.Size(), 1u) << "the set alone";
         }},
        {"a surface curve of sub-kind 192 and no seam record",
         [](DETKFileSetsTest& t) {
             auto* sc = t.m_pool.New<SDetkSurfaceCurve>();
             // The sub-kind points to a record in sub, and that pointer is null. The reader does
             // not fall back to converting the surface curve itself.
             sc->subKind = detk::kSeamCurve;
             return t.Select(detk::kSurfaceCurve, sc);
         },
         [](DETKFileSetsTest&, CEntityKey key) { EXPECT_EQ(key, kNoEntity); }},
        {"a boundary of sub-kind 163 and no outer record",
         [](DETKFileSetsTest& t) {
             auto* b = t.m_pool.New<SDetkBoundaryCurve>();
             // The same rule for boundaries: a designated outer record that is null gives nothing.
             b->subKind = detk::kOuterBoundaryCurve;
             return t.Select(detk::kBoundaryCurve, b);
         },
         [](DETKFileSetsTest&, CEntityKey key) { EXPECT_EQ(key, kNoEntity); }},
        {"a composite curve on a surface with a null segment",
         [](DETKFileSetsTest& t) {
             return t.Select(detk::kCompositeCurveOnSurface,
                             t.Segmented<SDetkCompositeCurveOnSurface>({nullptr}));
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             CEntityHolderR<CDETKCompositeCurveOnSurface> e(&t.db(), key);
             EXPECT_EQ(e->segments, (std::vector<CEntityKey>{kNoEntity}));
             // Closure is read from the last segment. When that segment is null the curve counts
             // as open.
             EXPECT_FALSE(e->closedCurve);
         }},
        {"a polyline with a null point",
         [](DETKFileSetsTest& t) {
             auto* p = t.m_pool.New<SDetkPolyline>();
             p->points = {nullptr};
             p->pointCount = 1;
             return t.Select(detk::kPolyline, p);
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             CEntityHolderR<CDETKPolyline> e(&t.db(), key);
             // The null point keeps its place as the origin, so the arrays still match the count
             // of 1.
             EXPECT_EQ(e->pointsX, (std::vector<double>{0}));
         }},
        {"a replica of no set and no transformation",
         [](DETKFileSetsTest& t) {
             return t.Select(detk::kGeometricSetReplica, t.m_pool.New<SDetkGeometricSetReplica>());
         },
         [](DETKFileSetsTest& t, CEntityKey key) {
             CEntityHolderR<CDETKGeometricSetReplica> e(&t.db(), key);
             EXPECT_EQ(e->parentSet, kNoEntity);
             EXPECT_EQ(e->transformation, kNoEntity);
         }},
        {"a set of sub-kind 260 and no curve set",
         [](DETKFileSetsTest& t) {
             auto* set = t.Set({});
             // A designated curve set that is null gives nothing; the designating set is not made
             // in its place.
             set->subKind = detk::kGeometricCurveSet;
             return t.Select(detk::kGeometricSet, set);
         },
         [](DETKFileSetsTest&, CEntityKey key) { EXPECT_EQ(key, kNoEntity); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // As in the table above, the element is complete before the library is reset.
        const CEntityKey key = ReadElement(c.element(*this));
        c.check(*this, key);
    }

    // These calls go straight to the conversions, since a model read reaches some of them by other
    // routes. Passing null must neither make an entity nor leave a key among those made.
    CV4Direct& reader = Direct<CV4Direct>();
    EXPECT_EQ(reader.ConvertParametricRepresentationContext(nullptr), kNoEntity);
    EXPECT_EQ(reader.ConvertBoundaryCurve(nullptr, kNoEntity), kNoEntity);
    EXPECT_EQ(reader.ConvertGeometricSet(nullptr), kNoEntity);
    EXPECT_EQ(reader.ConvertPCurveOrSurface(nullptr), kNoEntity);
    EXPECT_EQ(reader.ConvertModelEntity(detk::kGeometricSet, nullptr), kNoEntity);
    EXPECT_TRUE(reader.Made().empty());
}

// The surface key is an argument of the conversion. Elements read from a set get none, so this
// test calls the reader directly.
TEST_F(DETKFileSetsTest, ABoundaryOfASurfaceRecordsItsSurfaceAndPassesItToItsOuterBoundary)
{
    CV4Direct& reader = Direct<CV4Direct>();
    // Converted first, because the boundary stores the key of a surface that already exists.
    const CEntityKey surface = reader.ConvertBSplineSurfaceWithKnots(Patch());
    auto* boundary = Segmented<SDetkBoundaryCurve>({Segment(1)});
    auto* outer = Segmented<SDetkBoundaryCurve>({Segment(1)});
    outer->kind = detk::kOuterBoundaryCurve;
    // Has no segments and just designates the outer boundary. The surface passed to it must arrive
    // at the record it designates.
    auto* handing = Segmented<SDetkBoundaryCurve>({});
    handing->subKind = detk::kOuterBoundaryCurve;
    handing->outer = outer;
    for (const SDetkBoundaryCurve* record : {boundary, handing}) {
        const CEntityKey key = reader.ConvertBoundaryCurve(record, surface);
        // One holder type reads basisSurface from both the boundary and the outer boundary.
        CEntityHolderR<CDETKCompositeCurveOnSurface> e(&db(), key);
        EXPECT_EQ(e->basisSurface, surface);
    }
    // Converts the record once more, which makes another entity, and confirms that the one holding
    // the surface is the outer boundary.
    EXPECT_EQ(Type(reader.ConvertBoundaryCurve(handing, surface)), kTypeDETKOuterBoundaryCurve);
}

// Calls the conversion directly with a record on the stack, which has to live just as long as the
// call. The entity also joins the geometry list.
TEST_F(DETKFileSetsTest, ARepresentationContextKeepsItsTexts)
{
    CV4Direct& reader = Direct<CV4Direct>();
    SDetkParametricRepresentationContext context;
    context.identifier = "2D space";
    context.type = "parametric";
    context.dimension = 2;
    const CEntityKey key = reader.ConvertParametricRepresentationContext(&context);
    ASSERT_EQ(Type(key), 2012);
    CEntityHolderR<CDETKParametricRepresentationContext> e(&db(), key);
    EXPECT_EQ(e->contextIdentifier, "2D space");
    EXPECT_EQ(e->contextType, "parametric");
    EXPECT_EQ(e->dimension, 2);
    EXPECT_TRUE(m_geometry.Contains(key));
}

// The two readers share the set conversion but differ in which curve kinds they take where a curve
// is expected. The table lists kinds that V4 takes and V5 refuses.
TEST_F(DETKFileSetsTest, CurveKindsRouteThroughTheV4CurveDispatcherAndNotTheV5One)
{
    // A kind, a builder for a matching record, and the entity type expected. The builder runs
    // twice for each route, so the V4 and V5 parts never share a record.
    struct SRoute
    {
        std::int32_t kind;
        std::function<const SDetkRecord*(DETKFileSetsTest&)> record;
        std::int32_t type;
    };
    const SRoute routes[] = {
        {detk::kPolyline,
         [](DETKFileSetsTest& t) {
             auto* p = t.m_pool.New<SDetkPolyline>();
             p->points = {t.Bare(0, 0), t.Bare(1, 0)};
             p->pointCount = 2;
             return p;
         },
         2054},
        {detk::kBSplineCurve,
         [](DETKFileSetsTest& t) { return t.m_pool.New<SDetkBSplineCurve>(detk::kBSplineCurve); },
         2046},
        {detk::kPCurve, [](DETKFileSetsTest& t) { return t.PCurve({t.LineItem()}); }, 2010},
        {detk::kCompositeCurveOnSurface,
         [](DETKFileSetsTest& t) { return t.Segmented<SDetkCompositeCurveOnSurface>({}); }, 2045},
        {detk::kBoundaryCurve,
         [](DETKFileSetsTest& t) { return t.Segmented<SDetkBoundaryCurve>({}); },
         kTypeDETKBoundaryCurve},
        {detk::kOuterBoundaryCurve,
         [](DETKFileSetsTest& t) {
             return t.m_pool.New<SDetkBoundaryCurve>(detk::kOuterBoundaryCurve);
         },
         kTypeDETKOuterBoundaryCurve},
        {detk::kSurfaceCurve,
         [](DETKFileSetsTest& t) {
             // One surface is attached on purpose: without it the surface curve would be replaced
             // by its line and the type would be 2014. Intersection and seam curves need none to
             // keep their type.
             return t.SurfaceCurve(detk::kSurfaceCurve,
                                   {t.SurfaceRef(detk::kPlane, t.PlaneRecord())});
         },
         2009},
        {detk::kIntersectionCurve,
         [](DETKFileSetsTest& t) { return t.SurfaceCurve(detk::kIntersectionCurve, {}); }, 2016},
        {detk::kSeamCurve, [](DETKFileSetsTest& t) { return t.SurfaceCurve(detk::kSeamCurve, {}); },
         2015},
    };
    for (const SRoute& r : routes) {
        SCOPED_TRACE(r.kind);
        // V4: a composite curve's segment reaches the kind through the
        // curve dispatcher.
        auto* segment = m_pool.New<SDetkCompositeCurveSegment>();
        segment->parentCurve = Select(r.kind, r.record(*this));
        ASSERT_TRUE(ReadOne(detk::kCompositeCurve, Segmented<SDetkCompositeCurve>({segment})));
        CEntityHolderR<CDETKCompositeCurveSegment> e(&db(), First(kTypeDETKCompositeCurveSegment));
        // The segment stores the key the dispatcher returned, so its type shows which conversion
        // ran.
        EXPECT_EQ(Type(e->parentCurve), r.type);

        // V5: every curve arrives as a rational B-spline; nothing else is
        // taken by the curve dispatcher.
        CV5Direct& v5 = Direct<CV5Direct>();
        const SDetkSelect* select = Select(r.kind, r.record(*this));
        EXPECT_EQ(v5.ConvertCurve(select), kNoEntity);
        // Refused before anything was made, so no half-converted parts remain either.
        EXPECT_TRUE(v5.Made().empty());
        // A set's elements reach every kind in either reader.
        auto* set = Set({select});
        const CEntityKey key = v5.ConvertGeometricSet(set);
        CEntityHolderR<CDETKGeometricSet> s(&db(), key);
        // The very select that ConvertCurve refused just above is accepted as a set element by the
        // same reader.
        EXPECT_EQ(Type(s->elements.at(0)), r.type);
    }
}

// A damaged record must end the whole read without leaving an entity, and the log must name the
// reason. The cases cover counts that disagree with lists, records of the wrong type, cycles and
// excessive nesting.
TEST_F(DETKFileSetsTest, HostileSetRecordsFailTheReadAndLeaveNothing)
{
    // Holds a builder and a text the log must contain. The kind number in that text shows which
    // record the reader blamed.
    struct SHostile
    {
        const char* name;
        std::function<const SDetkSelect*(DETKFileSetsTest&)> element;
        const char* logged;
    };
    const SHostile cases[] = {
        {"polyline count beyond its list",
         [](DETKFileSetsTest& t) {
             auto* p = t.m_pool.New<SDetkPolyline>();
             p->points = {t.Bare(0, 0)};
             // Two points claimed and one present: trusting the count would read past the end of
             // the list.
             p->pointCount = 2;
             return t.Select(detk::kPolyline, p);
         },
         "Damaged Catia record of kind 101"},
        {"set count of two thousand million, checked before anything is sized",
         [](DETKFileSetsTest& t) {
             auto* set = t.Set({t.LineItem()});
             // The count has to be compared with the list before memory is reserved for it;
             // otherwise the failure would be a huge allocation.
             set->elementCount = 2000000000;
             return t.Select(detk::kGeometricSet, set);
         },
         "Damaged Catia record of kind 262"},
        {"negative curve set count",
         [](DETKFileSetsTest& t) {
             auto* curves = t.m_pool.New<SDetkGeometricCurveSet>();
             // Converted to an unsigned size, -1 would become enormous, so negative counts need
             // rejecting as well.
             curves->elementCount = -1;
             return t.Select(detk::kGeometricCurveSet, curves);
         },
         "Damaged Catia record of kind 260"},
        {"representation count beyond its list",
         [](DETKFileSetsTest& t) {
             auto* pcurve = t.PCurve({t.LineItem()});
             // The reference is a pointer to const, but the record was created non-const in the
             // pool, so writing through the cast is legal. The message names the representation,
             // as kind -3, and not the pcurve.
             const_cast<SDetkDefinitionalRepresentation*>(pcurve->reference)->itemCount = 3;
             return t.Select(detk::kPCurve, pcurve);
         },
         "Damaged Catia record of kind -3"},
        {"associated geometry count beyond its list",
         [](DETKFileSetsTest& t) {
             auto* sc = t.SurfaceCurve(detk::kSeamCurve, {});
             // A count of zero is valid for a seam curve, so it is the mismatch with the empty
             // list that fails here.
             sc->associatedCount = 1000000;
             return t.Select(detk::kSeamCurve, sc);
         },
         "Damaged Catia record of kind 192"},
        {"boundary segment count beyond its list",
         [](DETKFileSetsTest& t) {
             auto* b = t.Segmented<SDetkBoundaryCurve>({t.Segment(1)});
             // Overwrites the count of 1 that Segmented had set.
             b->segmentCount = 5;
             return t.Select(detk::kBoundaryCurve, b);
         },
         "Damaged Catia record of kind 162"},
        {"B-spline curve count beyond its list",
         [](DETKFileSetsTest& t) {
             auto* c = t.m_pool.New<SDetkBSplineCurve>(detk::kBSplineCurve);
             c->controlPointCount = 4;
             return t.Select(detk::kBSplineCurve, c);
         },
         "Damaged Catia record of kind 127"},
        {"set element of the wrong record for its kind",
         [](DETKFileSetsTest& t) {
             // The select says pcurve while the record is a line. Going by the kind alone would
             // read the record as the wrong type.
             return t.Select(detk::kPCurve, t.Line({0, 0, 0}, {1, 0, 0}));
         },
         "Damaged Catia record of kind 140"},
        {"associated surface that is no surface select",
         [](DETKFileSetsTest& t) {
             // A kSurface select must lead to a surface reference, as SurfaceRef builds it. Here
             // it leads straight to a plane, and the record type is what gives it away.
             return t.Select(
                 detk::kSurfaceCurve,
                 t.SurfaceCurve(detk::kSurfaceCurve, {t.Select(detk::kSurface, t.PlaneRecord())}));
         },
         "Damaged Catia record of kind 237"},
        {"set of sub-kind 260 designating a replica",
         [](DETKFileSetsTest& t) {
             auto* set = t.Set({});
             set->subKind = detk::kGeometricCurveSet;
             // The sub-kind announces a curve set but the record is a replica. The blame goes to
             // the designating set, kind 262.
             set->sub = t.m_pool.New<SDetkGeometricSetReplica>();
             return t.Select(detk::kGeometricSet, set);
         },
         "Damaged Catia record of kind 262"},
        {"replica transformed by something else than an operator",
         [](DETKFileSetsTest& t) {
             auto* replica = t.m_pool.New<SDetkGeometricSetReplica>();
             // A line is not a transformation, and the message names the replica that holds it,
             // kind 261.
             replica->transformation = t.Line({0, 0, 0}, {1, 0, 0});
             return t.Select(detk::kGeometricSetReplica, replica);
         },
         "Damaged Catia record of kind 261"},
        {"set that holds itself",
         [](DETKFileSetsTest& t) {
             // Built empty first, because the element needs the address of the set that will
             // contain it. Following the element would recurse without end.
             auto* set = t.Set({});
             set->elements = {t.Select(detk::kGeometricSet, set)};
             set->elementCount = 1;
             return t.Select(detk::kGeometricSet, set);
         },
         "refers to itself"},
        {"pcurve whose representation holds the pcurve",
         [](DETKFileSetsTest& t) {
             auto* pcurve = t.PCurve({});
             // The cycle runs through the representation: pcurve, representation, pcurve. A check
             // that compares a record with its direct parent alone would not notice it.
             auto* rep = const_cast<SDetkDefinitionalRepresentation*>(pcurve->reference);
             rep->items = {t.Select(detk::kPCurve, pcurve)};
             rep->itemCount = 1;
             return t.Select(detk::kPCurve, pcurve);
         },
         "refers to itself"},
        {"surface curve designating itself as its intersection curve",
         [](DETKFileSetsTest& t) {
             auto* sc = t.m_pool.New<SDetkSurfaceCurve>();
             sc->subKind = detk::kIntersectionCurve;
             // Here the cycle goes through the designated record and not through a list, so that
             // path needs the same guard.
             sc->sub = sc;
             return t.Select(detk::kSurfaceCurve, sc);
         },
         "refers to itself"},
        {"boundary designating itself as its outer boundary",
         [](DETKFileSetsTest& t) {
             auto* b = t.m_pool.New<SDetkBoundaryCurve>();
             b->subKind = detk::kOuterBoundaryCurve;
             // The same one-step cycle through the outer pointer of a boundary.
             b->outer = b;
             return t.Select(detk::kBoundaryCurve, b);
         },
         "refers to itself"},
        {"replica of the set it is an element of",
         [](DETKFileSetsTest& t) {
             auto* set = t.Set({});
             auto* replica = t.m_pool.New<SDetkGeometricSetReplica>();
             // The replica leads back to the set by its parent pointer while the set lists the
             // replica as an element, so the cycle combines two different kinds of link.
             replica->parentSet = set;
             set->elements = {t.Select(detk::kGeometricSetReplica, replica)};
             set->elementCount = 1;
             return t.Select(detk::kGeometricSet, set);
         },
         "refers to itself"},
        {"sets nested 150 deep",
         [](DETKFileSetsTest& t) {
             // There is no cycle here, as all 150 sets are distinct records. The depth limit stops
             // the recursion.
             const SDetkSelect* inner = t.LineItem();
             for (int i = 0; i < 150; ++i)
                 inner = t.Select(detk::kGeometricSet, t.Set({inner}));
             return inner;
         },
         "nested deeper than 100 records"},
    };
    for (const SHostile& c : cases) {
        SCOPED_TRACE(c.name);
        m_library = CFakeLibrary();
        // A valid line comes first, so an entity has already been made when the damaged set is
        // met. The checks below then prove that it is removed again as well.
        m_library.models = {
            Model({LineEntry(), {detk::kGeometricSet, 1, 0, Set({c.element(*this)})}})};
        m_geometry.Clear();
        bool ok = true;
        // A failed read may return false or throw, and FailureText turns an exception into text.
        // Both outcomes are accepted, so ok starts as true and stays so if Read throws.
        const std::string raised = FailureText([&] { ok = Read(); });
        EXPECT_TRUE(!ok || raised != "<no exception>");
        // Covers the leading line too: neither the made keys nor the geometry list may keep it.
        EXPECT_TRUE(m_reader->Made().empty());
        EXPECT_TRUE(m_geometry.IsEmpty());
        EXPECT_TRUE(LogHas(c.logged)) << c.logged;
    }

    SCOPED_TRACE("sets nested 90 deep are read");
    // The counterpart to the 150 sets above: nesting below the limit must still convert, so the
    // limit does not reject deep but valid models.
    const SDetkSelect* inner = LineItem();
    for (int i = 0; i < 90; ++i)
        inner = Select(detk::kGeometricSet, Set({inner}));
    EXPECT_EQ(Type(ReadElement(inner)), 2029);
    // The 90 nested sets and the one ReadElement puts around them make 91.
    EXPECT_EQ(Count(2029), 91);
}

}  // namespace
