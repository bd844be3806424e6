/*
 * Calls the readers' Convert methods on hand-built records and checks the entities they write for
 * points, directions, placements, lines, planes, conics, trimmed curves and transformation
 * operators. A typical test allocates records in m_pool, links them by raw pointers, converts one
 * through a probe reader and opens the returned key to compare fields; kNoEntity means that
 * nothing was written. The probes share the fixture's database and the key set m_geometry, so
 * table-driven tests call Fresh() between cases to keep counts and listings apart. Two tests run a
 * whole Read() over a model instead, to see how failures, unrouted kinds and the release of
 * records behave.
 */
#include <climits>

#include "DETKFileFixture.h"
#include "Database/SourceEntity.h"

namespace {

using namespace detk_test;

// A reader whose conversions can be called one by one, as the walks call
// them, into the fixture's database.
template <class TFile> class CProbe : public TFile
{
public:
    using TFile::TFile;
    // Does the part of a walk that comes before the first conversion: Begin() ties the reader to
    // the database and key set, then a header that carries nothing but the unit is taken. V4() and
    // V5() call it right after construction, so no test converts with a reader that lacks them.
    void Start(CEntityDatabase& database, EntityList* keys, double lengthConversion)
    {
        this->Begin(database, keys);
        SDetkHeader header;
        // Ends up as the scale of the source entity, not as a factor on coordinates: with 25.4, a
        // point {1, 2, 3} is still stored as {1, 2, 3}.
        header.lengthConversion = lengthConversion;
        this->TakeHeader(header);
    }
};

// Holds at most one reader per format, created on demand, and adds builders for the records these
// tests need. Both readers write into the same database and list keys in the same m_geometry.
class DETKFileAnalyticTest : public DETKFileTest
{
public:
    // Builds the reader on first use and returns the same one until Fresh() drops it, so MadeBy()
    // counts add up over calls within a case. A reference kept across Fresh() would dangle. The
    // unit is 25.4 rather than 1 so that a conversion that wrongly scaled a length would show.
    CProbe<CCATIAFile>& V4()
    {
        if (!m_v4) {
            m_v4 = std::make_unique<CProbe<CCATIAFile>>(m_library, "part.model");
            m_v4->Start(db(), &m_geometry, 25.4);
        }
        return *m_v4;
    }
    // Works like V4(), with a unit of 1 and a reader of its own, so what one reader made is not
    // counted for the other.
    CProbe<CCATIAv5File>& V5()
    {
        if (!m_v5probe) {
            m_v5probe = std::make_unique<CProbe<CCATIAv5File>>(m_library, "/m/part.CATPart");
            m_v5probe->Start(db(), &m_geometry, 1);
        }
        return *m_v5probe;
    }
    // Starts again with fresh readers and an empty key set.
    void Fresh()
    {
        // The database itself is not emptied, so entities of earlier cases stay in it. Counts
        // therefore come from the reader's Made(), which starts anew with the next V4() or V5()
        // call.
        m_v4.reset();
        m_v5probe.reset();
        // The key set belongs to the fixture and outlives the readers, so dropping them would
        // leave the old keys listed.
        m_geometry.Clear();
    }
    // What a conversion made besides the source entity.
    std::size_t MadeBy(const CDETKFile& file) { return file.Made().size() - 1; }
    // Tells whether a conversion put the key into the set handed to Begin(). Entities can be
    // written without being listed, as bare points and trimming selects are.
    bool Listed(CEntityKey key) { return m_geometry.Contains(key); }

    // The ratios go in exactly as given, with no unit length enforced, so tests can tell a copied
    // direction from a normalised one.
    const SDetkDirection* Dir(double x, double y, double z)
    {
        auto* d = m_pool.New<SDetkDirection>();
        d->ratios = {x, y, z};
        return d;
    }
    // Marks the point as two-dimensional yet still gives it a z, which lets tests show that the z
    // survives the conversion.
    const SDetkBarePoint* Bare2D(double x, double y, double z)
    {
        auto* p = m_pool.New<SDetkBarePoint>();
        p->dim = 2;
        p->xyz = {x, y, z};
        return p;
    }
    // The directions are fixed to x and z, so the location is what tells one placement from
    // another. The result is not const, so it can serve as a model entry as well as a select's
    // record.
    SDetkAxisPlacement3D* Axis3D(Cxyz<double> at)
    {
        auto* a = m_pool.New<SDetkAxisPlacement3D>();
        a->location = Bare(at.x, at.y, at.z);
        a->refDirection = Dir(1, 0, 0);
        a->axis = Dir(0, 0, 1);
        return a;
    }
    // A record of another shape than Axis3D(), which also makes it useful as the wrong content for
    // a select of kind 13.
    SDetkAxisPlacement2D* Axis2D()
    {
        auto* a = m_pool.New<SDetkAxisPlacement2D>();
        a->location = Bare(1, 2, 0);
        a->refDirection = Dir(0, 1, 0);
        return a;
    }
    // One composite curve whose one segment is the select, as a V4 model
    // entry: how a V4 walk reaches a curve that is not a top-level kind.
    SEntry Through(const SDetkSelect* select)
    {
        auto* segment = m_pool.New<SDetkCompositeCurveSegment>();
        segment->parentCurve = select;
        auto* composite = m_pool.New<SDetkCompositeCurve>();
        composite->segments = {segment};
        // The record carries its segment count beside the list, so the two are set to agree.
        composite->segmentCount = 1;
        return {detk::kCompositeCurve, 1, 0, composite};
    }

    // Null until V4() is first called, and again after Fresh().
    std::unique_ptr<CProbe<CCATIAFile>> m_v4;
    std::unique_ptr<CProbe<CCATIAv5File>> m_v5probe;
};

// Compares with exact equality, not a tolerance: coordinates are expected to be copied, so even a
// rounding step would count as a failure. The label tells which of several triples in a test
// differed.
void ExpectXyz(const Cxyz<double>& got, const Cxyz<double>& want, const char* what)
{
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.z, want.z) << what;
}

// Runs one reader through the simple records in turn. Lengths must come out unscaled although the
// reader's unit is 25.4, and directions must keep their length.
TEST_F(DETKFileAnalyticTest, PointsDirectionsAndPlacementsKeepTheirValuesInTheFilesUnits)
{
    auto* point = m_pool.New<SDetkCartesianPoint>();
    point->dim = 2;
    point->coordinates = {1, 2, 3};
    // Values other than zero, so that a copied information block can be told from the zeros that
    // the bare point below ends up with.
    point->info.blankedStatus = 1;
    point->info.subordinateFlag = 2;
    point->info.name = "datum";
    const CEntityKey p = V4().ConvertCartesianPoint(point);
    {
        CEntityHolderR<CDETKCartesianPoint> e(&db(), p);
        EXPECT_EQ(e->dim, 2);
        ExpectXyz(e->coordinates, {1, 2, 3}, "a 2D point keeps the z it carries");
        EXPECT_EQ(e->blankedStatus, 1);
        EXPECT_EQ(e->subordinateFlag, 2);
        CEntityHolderR<CSourceEntity> source(&db(), e->GetSourceKey());
        // Compared as a float with a small tolerance, since 25.4 has no exact binary form.
        EXPECT_FLOAT_EQ(source->scale, 25.4f) << "the unit travels with the source entity";
    }
    EXPECT_TRUE(Listed(p));
    EXPECT_EQ(NameOf(p), "datum");

    const CEntityKey bare = V4().ConvertPointCoordinates(Bare2D(4, 5, 6));
    {
        CEntityHolderR<CDETKCartesianPoint> e(&db(), bare);
        EXPECT_EQ(e->dim, 2);
        ExpectXyz(e->coordinates, {4, 5, 6}, "bare point");
        EXPECT_EQ(e->blankedStatus, 0);
        EXPECT_EQ(e->subordinateFlag, 0);
    }
    EXPECT_FALSE(Listed(bare)) << "a bare point has no information block";

    // Ratios are stored as they come, not normalised.
    auto* placement = m_pool.New<SDetkAxisPlacement3D>();
    placement->location = Bare(7, 8, 9);
    // The two directions differ in both axis and length, so swapped fields would fail the checks
    // as surely as normalised ones.
    placement->refDirection = Dir(2, 0, 0);
    placement->axis = Dir(0, 0, 3);
    const CEntityKey a3 = V4().ConvertAxisPlacement3D(placement);
    {
        CEntityHolderR<CDETKAxisPlacement3D> e(&db(), a3);
        ExpectXyz(e->location, {7, 8, 9}, "location");
        ExpectXyz(e->refDirection, {2, 0, 0}, "the record's first direction");
        ExpectXyz(e->axis, {0, 0, 3}, "the record's second direction");
        // The same -1 appears as the dimension of a line that has no first point, so it stands for
        // a dimension that was not given.
        EXPECT_EQ(e->dim, -1);
    }
    auto* placement2 = m_pool.New<SDetkAxisPlacement2D>();
    placement2->location = Bare2D(1, 2, 0.5);
    placement2->refDirection = Dir(0, 5, 0.25);
    const CEntityKey a2 = V4().ConvertAxisPlacement2D(placement2);
    {
        CEntityHolderR<CDETKAxisPlacement2D> e(&db(), a2);
        ExpectXyz(e->location, {1, 2, 0.5}, "2D location keeps three coordinates");
        ExpectXyz(e->refDirection, {0, 5, 0.25}, "2D reference keeps three ratios");
    }

    auto* direction = m_pool.New<SDetkDirection>();
    direction->ratios = {3, 4, 0};
    direction->info.layer = 6;
    const CEntityKey d = V4().ConvertDirection(direction);
    EXPECT_EQ(Type(d), 2026);
    ExpectXyz(CEntityHolderR<CDETKDirection>(&db(), d)->directionRatios, {3, 4, 0}, "direction");
    EXPECT_TRUE(Listed(d));

    auto* vector = m_pool.New<SDetkVector>();
    vector->direction = Dir(0, 0.6, 0.8);
    vector->magnitude = 12.5;
    const CEntityKey v = V4().ConvertVector(vector);
    EXPECT_EQ(Type(v), 2017);
    {
        CEntityHolderR<CDETKVector> e(&db(), v);
        ExpectXyz(e->orientation, {0, 0.6, 0.8}, "vector");
        EXPECT_EQ(e->magnitude, 12.5);
    }
    EXPECT_TRUE(Listed(v));

    auto* line = m_pool.New<SDetkLine>();
    line->point = Bare2D(1, 1, 1);
    // Consistent with the vector below: {1, 1, 1} plus {3, 4, 0} is {4, 5, 1}, a distance of 5.
    // The conversion is still expected to store point, second point, ratios and magnitude as
    // separate copies, without multiplying 5 into {3, 4, 0}.
    line->secondPoint = Bare(4, 5, 1);
    auto* lineVector = m_pool.New<SDetkVector>();
    lineVector->direction = Dir(3, 4, 0);
    lineVector->magnitude = 5;
    line->vector = lineVector;
    const CEntityKey l = V4().ConvertLine(line);
    {
        CEntityHolderR<CDETKLine> e(&db(), l);
        EXPECT_EQ(e->dim, 2) << "the first point's dimension";
        ExpectXyz(e->pnt, {1, 1, 1}, "pnt");
        ExpectXyz(e->secondPoint, {4, 5, 1}, "second point");
        ExpectXyz(e->dirOrientation, {3, 4, 0}, "orientation");
        EXPECT_EQ(e->dirMagnitude, 5);
    }

    auto* plane = m_pool.New<SDetkPlane>();
    // Unlike a line's points, which are copied into the line entity, a plane's placement becomes
    // an entity of its own and the plane keeps its key. The location is therefore read through a
    // second holder.
    plane->position = Axis3D({0, 0, 10});
    const CEntityKey pl = V4().ConvertPlane(plane);
    CEntityHolderR<CDETKPlane> e(&db(), pl);
    // An assertion rather than an expectation, because the next step opens this key as a 3D
    // placement and would make no sense for another type.
    ASSERT_EQ(Type(e->position), 2025);
    ExpectXyz(CEntityHolderR<CDETKAxisPlacement3D>(&db(), e->position)->location, {0, 0, 10},
              "plane");
    EXPECT_TRUE(Listed(e->position)) << "the plane's placement is listed beside it";
    EXPECT_TRUE(Listed(pl));
}

// A null record must yield kNoEntity with no entity written and no key listed. All calls share one
// reader without Fresh(), so a stray entity from one call would also fail the count for those
// after it.
TEST_F(DETKFileAnalyticTest, NullRecordsWriteNothing)
{
    const std::function<CEntityKey(CDETKFile&)> calls[] = {
        [](CDETKFile& f) { return f.ConvertCartesianPoint(nullptr); },
        [](CDETKFile& f) { return f.ConvertPointCoordinates(nullptr); },
        [](CDETKFile& f) { return f.ConvertLine(nullptr); },
        [](CDETKFile& f) { return f.ConvertVector(nullptr); },
        [](CDETKFile& f) { return f.ConvertDirection(nullptr); },
        [](CDETKFile& f) { return f.ConvertTrimmedCurve(nullptr); },
        [](CDETKFile& f) { return f.ConvertTrimmingSelect(nullptr); },
        [](CDETKFile& f) { return f.ConvertCircle(nullptr); },
        [](CDETKFile& f) { return f.ConvertPlacement(nullptr); },
        [](CDETKFile& f) { return f.ConvertAxisPlacement2D(nullptr); },
        [](CDETKFile& f) { return f.ConvertAxisPlacement3D(nullptr); },
        [](CDETKFile& f) { return f.ConvertPlane(nullptr); },
        [](CDETKFile& f) { return f.ConvertEllipse(nullptr); },
        [](CDETKFile& f) { return f.ConvertHyperbola(nullptr); },
        [](CDETKFile& f) { return f.ConvertParabola(nullptr); },
        [](CDETKFile& f) { return f.ConvertConic(nullptr); },
        [](CDETKFile& f) { return f.ConvertCartesianTransformationOperator(nullptr); },
        [](CDETKFile& f) { return f.ConvertCartesianTransformationOperator2D(nullptr); },
        [](CDETKFile& f) { return f.ConvertCartesianTransformationOperator3D(nullptr); },
        [](CDETKFile& f) {
            // Here the select itself exists and its record is null, unlike the calls above, which
            // pass a null pointer directly.
            const SDetkSelect select{detk::kConic, nullptr};
            return f.ConvertCurve(&select);
        },
    };
    int i = 0;
    for (const auto& call : calls) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(call(V4()), kNoEntity);
        // MadeBy() takes the source entity off the count, so it must already exist at this point;
        // with an empty Made() the unsigned subtraction would wrap to a huge number and fail the
        // check.
        EXPECT_EQ(MadeBy(V4()), 0u);
        EXPECT_TRUE(m_geometry.IsEmpty());
    }
}

// The counterpart of the null record test: once the outer record exists, its entity is written,
// and a null inside it shows as kNoEntity for a key, zeros for a triple and -1 for a line's
// dimension.
TEST_F(DETKFileAnalyticTest, NullPointersInsideARecordLeaveTheirFieldEmpty)
{
    auto* circle = m_pool.New<SDetkCircle>();
    circle->radius = 3;
    const CEntityKey c = V4().ConvertCircle(circle);
    EXPECT_EQ(CEntityHolderR<CDETKCircle>(&db(), c)->position, kNoEntity);

    const CEntityKey plane = V4().ConvertPlane(m_pool.New<SDetkPlane>());
    EXPECT_EQ(CEntityHolderR<CDETKPlane>(&db(), plane)->position, kNoEntity);

    const CEntityKey l = V4().ConvertLine(m_pool.New<SDetkLine>());
    {
        CEntityHolderR<CDETKLine> e(&db(), l);
        EXPECT_EQ(e->dim, -1);
        ExpectXyz(e->dirOrientation, {0, 0, 0}, "no vector");
    }
    const CEntityKey v = V4().ConvertVector(m_pool.New<SDetkVector>());
    ExpectXyz(CEntityHolderR<CDETKVector>(&db(), v)->orientation, {0, 0, 0}, "no direction");

    const CEntityKey o =
        V4().ConvertCartesianTransformationOperator2D(m_pool.New<SDetkTransformationOperator2D>());
    ExpectXyz(CEntityHolderR<CDETKCartesianTransformationOperator2D>(&db(), o)->localOrigin,
              {0, 0, 0}, "no origin");

    auto* trimmed = m_pool.New<SDetkTrimmedCurve>();
    // The kind alone makes this a point trim. With no point to copy, the entity gets {0, 0, 0},
    // not the {-1, -1, -1} that marks the unused point of a parameter trim.
    trimmed->trim1 = {detk::kCartesianPoint, nullptr, 0};
    const CEntityKey t = V4().ConvertTrimmedCurve(trimmed);
    {
        CEntityHolderR<CDETKTrimmedCurve> e(&db(), t);
        EXPECT_EQ(e->basisCurve, kNoEntity);
        EXPECT_TRUE(e->trim1.isPoint);
        ExpectXyz(e->trim1.point, {0, 0, 0}, "point trim without its point");
    }
    // Circle, plane, line, vector, 2D operator and trimmed curve make six. Nothing is added for
    // the missing placements, points or basis curve.
    EXPECT_EQ(MadeBy(V4()), 6u) << "each record is written all the same";
}

// Crosses five curve kinds with five placement selects. The select's kind decides which placement
// is written, and a placement that can't be used leaves the curve in place with an empty position.
TEST_F(DETKFileAnalyticTest, ConicsTakeThePlacementTheirSelectNames)
{
    // One curve kind with the entity type it should become, a builder that hangs the given
    // placement select on a fresh record, and a check of the fields that belong to that kind.
    struct SKind
    {
        std::int32_t kind;
        std::int32_t type;
        std::function<const SDetkRecord*(DETKFileAnalyticTest&, const SDetkSelect*)> record;
        std::function<void(DETKFileAnalyticTest&, CEntityKey)> values;
    };
    // Returns a record builder for a kind. Four of the five kinds share the SDetkConic record,
    // whose two numbers land in different fields: 4 and 1.5 become semiAxis1 and semiAxis2 of an
    // ellipse, semiAxis and semiImagAxis of a hyperbola, while a parabola takes the 4 as
    // focalDist.
    const auto conic = [](std::int32_t kind) {
        return [kind](DETKFileAnalyticTest& t, const SDetkSelect* placement) {
            auto* r = t.m_pool.New<SDetkConic>(kind);
            r->placement = placement;
            r->first = 4;
            r->second = 1.5;
            r->info.name = "conic";
            r->info.blankedStatus = 1;
            return r;
        };
    };
    const SKind kinds[] = {
        {detk::kConic, 2041, conic(detk::kConic),
         [](DETKFileAnalyticTest& t, CEntityKey k) {
             EXPECT_EQ(CEntityHolderR<CDETKConic>(&t.db(), k)->blankedStatus, 1);
             EXPECT_EQ(t.NameOf(k), "conic");
         }},
        {detk::kCircle, 2023,
         [](DETKFileAnalyticTest& t, const SDetkSelect* placement) {
             auto* r = t.m_pool.New<SDetkCircle>();
             r->placement = placement;
             r->radius = 2.5;
             return r;
         },
         [](DETKFileAnalyticTest& t, CEntityKey k) {
             EXPECT_EQ(CEntityHolderR<CDETKCircle>(&t.db(), k)->radius, 2.5);
         }},
        {detk::kEllipse, 2027, conic(detk::kEllipse),
         [](DETKFileAnalyticTest& t, CEntityKey k) {
             CEntityHolderR<CDETKEllipse> e(&t.db(), k);
             EXPECT_EQ(e->semiAxis1, 4);
             EXPECT_EQ(e->semiAxis2, 1.5);
         }},
        {detk::kHyperbola, 2028, conic(detk::kHyperbola),
         [](DETKFileAnalyticTest& t, CEntityKey k) {
             CEntityHolderR<CDETKHyperbola> e(&t.db(), k);
             EXPECT_EQ(e->semiAxis, 4);
             EXPECT_EQ(e->semiImagAxis, 1.5);
         }},
        {detk::kParabola, 2032, conic(detk::kParabola),
         [](DETKFileAnalyticTest& t, CEntityKey k) {
             EXPECT_EQ(CEntityHolderR<CDETKParabola>(&t.db(), k)->focalDist, 4);
         }},
    };
    struct SPlacement
    {
        const char* name;
        std::function<const SDetkSelect*(DETKFileAnalyticTest&)> select;
        std::int32_t type;  // of the position; 0 none
    };
    // Kind and content must both fit. A valid 3D placement under kind 14 is ignored, and so is a
    // 2D placement under kind 13. Such a misfit drops the placement without an error, whereas a
    // curve select holding the wrong curve record fails the whole read.
    const SPlacement placements[] = {
        {"kind 12", [](DETKFileAnalyticTest& t) { return t.Select(12, t.Axis2D()); }, 2024},
        {"kind 13",
         [](DETKFileAnalyticTest& t) {
             return t.Select(13, t.Axis3D({1, 2, 3}));
         },
         2025},
        {"kind 14",
         [](DETKFileAnalyticTest& t) {
             return t.Select(14, t.Axis3D({1, 2, 3}));
         },
         0},
        {"kind 13 holding a 2D placement",
         [](DETKFileAnalyticTest& t) { return t.Select(13, t.Axis2D()); }, 0},
        {"no select", [](DETKFileAnalyticTest&) { return nullptr; }, 0},
    };
    for (const SKind& k : kinds) {
        for (const SPlacement& p : placements) {
            SCOPED_TRACE(testing::Message() << "kind " << k.kind << ", " << p.name);
            // Needed for the count below, which must cover this curve alone and not the curves of
            // earlier combinations.
            Fresh();
            // Goes in through ConvertCurve() rather than the method for the kind, so the choice of
            // converter is tested along with the values.
            const CEntityKey key =
                V4().ConvertCurve(Select(k.kind, k.record(*this, p.select(*this))));
            ASSERT_EQ(Type(key), k.type) << "the curve is written all the same";
            const CEntityKey position = CEntityHolderR<CDETKConic>(&db(), key)->position;
            if (p.type == 0) {
                EXPECT_EQ(position, kNoEntity);
                // One entity is the curve itself, so no placement was written that nothing refers
                // to.
                EXPECT_EQ(MadeBy(V4()), 1u);
            } else {
                EXPECT_EQ(Type(position), p.type);
                EXPECT_TRUE(Listed(position)) << "the placement is listed beside the curve";
            }
            EXPECT_TRUE(Listed(key));
            k.values(*this, key);
        }
    }
}

// Conversions do not remember records they have already seen. A shared point is copied into both
// lines, and a shared placement is written once per circle that uses it.
TEST_F(DETKFileAnalyticTest, ARecordTwoRecordsShareBecomesAnEntityForEach)
{
    const SDetkBarePoint* shared = Bare(1, 2, 3);
    auto* first = Line({0, 0, 0}, {1, 0, 0});
    auto* second = Line({0, 0, 0}, {0, 1, 0});
    first->point = second->point = shared;
    const CEntityKey a = V4().ConvertLine(first), b = V4().ConvertLine(second);
    ExpectXyz(CEntityHolderR<CDETKLine>(&db(), a)->pnt, {1, 2, 3}, "first line");
    ExpectXyz(CEntityHolderR<CDETKLine>(&db(), b)->pnt, {1, 2, 3}, "second line");

    // Both circles below hold this one select, so equal position keys would mean that the
    // placement entity had been reused.
    const SDetkSelect* placement = Select(detk::kAxisPlacement3D, Axis3D({0, 0, 0}));
    CEntityKey positions[2];
    for (CEntityKey& position : positions) {
        auto* circle = m_pool.New<SDetkCircle>();
        circle->placement = placement;
        circle->radius = 1;
        position = CEntityHolderR<CDETKCircle>(&db(), V4().ConvertCircle(circle))->position;
        EXPECT_EQ(Type(position), 2025);
    }
    EXPECT_NE(positions[0], positions[1]);
}

// Inside a trimmed curve two kinds mean a point, and the other values tried, from 0 to both ends
// of the integer range, are taken as a parameter. The half that does not apply is filled with -1.
TEST_F(DETKFileAnalyticTest, TrimmedCurvesTakeEachTrimByItsKind)
{
    const struct
    {
        std::int32_t kind;
        bool isPoint;
    } cases[] = {{detk::kCartesianPoint, true},
                 {detk::kPointTrim, true},
                 {detk::kParameterTrim, false},
                 {0, false},
                 {12, false},
                 {-5, false},
                 {INT_MAX, false},
                 {INT_MIN, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Fresh();
        auto* trimmed = m_pool.New<SDetkTrimmedCurve>();
        trimmed->basisCurve = Select(detk::kLine, Line({0, 0, 0}, {10, 0, 0}));
        // A point trim's value word designates a point, a parameter trim's
        // is the parameter itself.
        const SDetkTrim trim{c.kind, c.isPoint ? Bare(7, 8, 9) : nullptr, 2.5};
        trimmed->trim1 = trim;
        trimmed->trim2 = trim;
        // Gives the second trim a value of its own, so that swapped trims, or one trim written to
        // both places, would show.
        trimmed->trim2.parameter = 7.5;
        trimmed->masterRepresentation = 1;
        const CEntityKey key = V4().ConvertTrimmedCurve(trimmed);
        CEntityHolderR<CDETKTrimmedCurve> e(&db(), key);
        EXPECT_EQ(Type(e->basisCurve), 2014);
        EXPECT_EQ(e->masterRepresentation, 1);
        for (const SDETKTrimmingValue* value : {&e->trim1, &e->trim2}) {
            EXPECT_EQ(value->isPoint, c.isPoint);
            if (c.isPoint) {
                ExpectXyz(value->point, {7, 8, 9}, "point trim");
                // The record carried 2.5 or 7.5 here, so -1 shows that the parameter of a point
                // trim is discarded, not copied.
                EXPECT_EQ(value->parameter, -1.0);
            } else {
                ExpectXyz(value->point, {-1, -1, -1}, "parameter trim");
            }
        }
        if (!c.isPoint) {
            EXPECT_EQ(e->trim1.parameter, 2.5) << "kept, not checked against the basis";
            EXPECT_EQ(e->trim2.parameter, 7.5);
        }
    }
}

// The basis may fail to convert without stopping the trimmed curve. An unknown kind such as 999
// leaves no basis and logs nothing, while an offset curve leaves no basis and adds to the log. The
// sense is a byte in which any nonzero value tried, -3 included, reads as true.
TEST_F(DETKFileAnalyticTest, TrimmedCurvesKeepTheirSenseAndABasisOfAnyKind)
{
    const struct
    {
        std::int32_t basisKind;
        std::int32_t basisType;
        std::int8_t sense;
        bool senseAgreement;
        bool warned;
    } cases[] = {{detk::kLine, 2014, 0, false, false},
                 {detk::kLine, 2014, 1, true, false},
                 {detk::kLine, 2014, -3, true, false},
                 {999, 0, 1, true, false},
                 {detk::kOffsetCurve3D, 0, 1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.basisKind << " sense " << int(c.sense));
        Fresh();
        // Fresh() leaves the log alone, so a warning is detected by growth since this point and
        // not by the log being non-empty.
        const std::size_t before = LogTexts().size();
        auto* trimmed = m_pool.New<SDetkTrimmedCurve>();
        // The record is a line in every case, so the differing results come from the select's
        // kind.
        trimmed->basisCurve = Select(c.basisKind, Line({0, 0, 0}, {10, 0, 0}));
        trimmed->trim1 = {detk::kParameterTrim, nullptr, 8};
        // The trims run downwards, from 8 to 2, so that a conversion which sorted them or swapped
        // them by sense would be caught.
        trimmed->trim2 = {detk::kParameterTrim, nullptr, 2};
        trimmed->senseAgreement = c.sense;
        CEntityHolderR<CDETKTrimmedCurve> e(&db(), V4().ConvertTrimmedCurve(trimmed));
        // Maps a missing basis to 0, the value the table uses for it.
        EXPECT_EQ(e->basisCurve == kNoEntity ? 0 : Type(e->basisCurve), c.basisType)
            << "written with basis 0 when unconverted";
        EXPECT_EQ(e->senseAgreement, c.senseAgreement);
        EXPECT_EQ(e->trim1.parameter, 8) << "the sense does not reorder the trims";
        EXPECT_EQ(LogTexts().size() > before, c.warned);
    }
}

// A select converted on its own follows stricter rules than a trim inside a trimmed curve. Point
// trims and unknown kinds are not read as a point or parameter here; their entity is still
// written, with zeros instead of the record's values.
TEST_F(DETKFileAnalyticTest, TrimmingSelectsByKind)
{
    const struct
    {
        std::int32_t kind;
        bool isPoint;
        Cxyz<double> point;
        double parameter;
    } cases[] = {
        {detk::kCartesianPoint, true, {7, 8, 9}, -1.0},
        {detk::kParameterTrim, false, {-1, -1, -1}, 2.5},
        {5, false, {0, 0, 0}, 0},
        {detk::kPointTrim, false, {0, 0, 0}, 0},  // a point only inside a trimmed curve
        {INT_MIN, false, {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Fresh();
        // Every select carries both a usable point and a usable parameter, so taking the wrong one
        // shows. For a parameter trim, 2.5 is kept and {7, 8, 9} must give way to {-1, -1, -1}.
        const SDetkTrim select{c.kind, Bare(7, 8, 9), 2.5};
        const CEntityKey key = V4().ConvertTrimmingSelect(&select);
        ASSERT_EQ(Type(key), 2022);
        CEntityHolderR<CDETKTrimmingSelect> e(&db(), key);
        EXPECT_EQ(e->isPoint, c.isPoint);
        ExpectXyz(e->point, c.point, "point");
        EXPECT_EQ(e->parameter, c.parameter);
        EXPECT_EQ(e->blankedStatus, 0);
        EXPECT_NE(e->GetSourceKey(), kNoEntity);
        EXPECT_FALSE(Listed(key)) << "a select gets no attributes";
    }
}

// The sub-kind decides where the operator comes from: the record's own fields for the general
// kind, the selected record for 2D and 3D. A 2D or 3D sub-kind without a selected record, or an
// unknown sub-kind such as 23 or -1, writes nothing and raises nothing.
TEST_F(DETKFileAnalyticTest, TransformationRecordsBySubKind)
{
    auto* op2 = m_pool.New<SDetkTransformationOperator2D>();
    op2->axis1 = Dir(0, 1, 0);
    op2->axis2 = Dir(-2, 0, 0);
    op2->localOrigin = Bare2D(5, 6, 0.5);
    op2->scale = 2;
    auto* op3 = m_pool.New<SDetkTransformationOperator3D>();
    op3->axis1 = Dir(1, 0, 0);
    op3->axis2 = Dir(0, 1, 0);
    op3->axis3 = Dir(0, 0, 4);
    op3->localOrigin = Bare(1, 2, 3);
    op3->scale = 0.5;
    const struct
    {
        std::int32_t subKind;
        const SDetkRecord* selected;
        std::int32_t type;  // 0: nothing written
        Cxyz<double> axis2, origin;
        double scale;
    } cases[] = {
        {detk::kTransformationOperator, nullptr, 2033, {0, 0, 3}, {7, 8, 9}, 1.25},
        {detk::kTransformationOperator2D, op2, 2035, {-2, 0, 0}, {5, 6, 0.5}, 2},
        {detk::kTransformationOperator3D, op3, 2036, {0, 1, 0}, {1, 2, 3}, 0.5},
        {detk::kTransformationOperator2D, nullptr, 0, {}, {}, 0},
        {detk::kTransformationOperator3D, nullptr, 0, {}, {}, 0},
        {23, op3, 0, {}, {}, 0},
        {-1, op3, 0, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subKind);
        Fresh();
        auto* record = m_pool.New<SDetkTransformation>();
        record->subKind = c.subKind;
        record->selected = c.selected;
        // The record's own fields are filled in all cases and differ from those of the selected
        // operators. A scale of 1.25 in a 2D result, where 2 is expected, would mean that the
        // wrong record had been read.
        record->axis1 = Dir(1, 1, 0);
        record->axis2 = Dir(0, 0, 3);
        record->localOrigin = Bare(7, 8, 9);
        record->scale = 1.25;
        const CEntityKey key = V4().ConvertCartesianTransformationOperator(record);
        if (c.type == 0) {
            EXPECT_EQ(key, kNoEntity);
            EXPECT_EQ(MadeBy(V4()), 0u);
            continue;
        }
        ASSERT_EQ(Type(key), c.type);
        EXPECT_TRUE(Listed(key)) << "listed beside what refers to it";
        // The fields compared here are read through the general operator type for all three entity
        // types; the third axis needs the 3D type and is checked after the loop.
        CEntityHolderR<CDETKCartesianTransformationOperator> e(&db(), key);
        ExpectXyz(e->axis2, c.axis2, "axis2");
        ExpectXyz(e->localOrigin, c.origin, "origin");
        EXPECT_EQ(e->scale, c.scale);
    }
    // Calls the 3D converter directly, without the enclosing record, and checks the two axes the
    // loop leaves out.
    Fresh();
    CEntityHolderR<CDETKCartesianTransformationOperator3D> e(
        &db(), V4().ConvertCartesianTransformationOperator3D(op3));
    ExpectXyz(e->axis1, {1, 0, 0}, "axis1");
    ExpectXyz(e->axis3, {0, 0, 4}, "axis3 comes after the origin in the record");
}

// A selected record that is present but of the wrong shape raises an error, while an absent one is
// passed over quietly. The first record claims a 3D operator and selects itself; the second claims
// a 2D operator and holds a 3D one.
TEST_F(DETKFileAnalyticTest, ATransformationRecordOfAnotherShapeIsAnError)
{
    auto* self = m_pool.New<SDetkTransformation>();
    self->subKind = detk::kTransformationOperator3D;
    self->selected = self;
    auto* wrong = m_pool.New<SDetkTransformation>();
    wrong->subKind = detk::kTransformationOperator2D;
    wrong->selected = m_pool.New<SDetkTransformationOperator3D>();
    for (const SDetkTransformation* record : {self, wrong}) {
        SCOPED_TRACE(record->subKind);
        const std::string raised =
            FailureText([&] { V4().ConvertCartesianTransformationOperator(record); });
        EXPECT_FALSE(raised.empty());
        // The logged kind is the sub-kind that was asked for, which tells the two records apart in
        // the log.
        EXPECT_TRUE(LogHas("Damaged Catia record of kind " + std::to_string(record->subKind)));
        // Both records go through the same reader, so the count also shows that the first failure
        // left nothing behind.
        EXPECT_EQ(MadeBy(V4()), 0u);
    }
}

// Runs damaged curves through a complete Read(), since the promise here concerns the whole model:
// after a failure neither the reader's list of made entities nor the key set may hold anything.
TEST_F(DETKFileAnalyticTest, HostileCurvesFailTheReadAndLeaveNothing)
{
    struct SCase
    {
        const char* name;
        std::function<SEntry(DETKFileAnalyticTest&)> entry;
        const char* logged;
    };
    const SCase cases[] = {
        {"a trimmed curve trimming itself",
         [](DETKFileAnalyticTest& t) {
             auto* trimmed = t.m_pool.New<SDetkTrimmedCurve>();
             // Closes a loop of one record. Following basis curves without noticing the repeat
             // would never end.
             trimmed->basisCurve = t.Select(detk::kTrimmedCurve, trimmed);
             return t.Through(t.Select(detk::kTrimmedCurve, trimmed));
         },
         "refers to itself"},
        {"150 trimmed curves deep",
         [](DETKFileAnalyticTest& t) {
             const SDetkSelect* basis = t.Select(detk::kLine, t.Line({0, 0, 0}, {1, 0, 0}));
             // Each round wraps the previous select in another trimmed curve, giving 150 levels
             // over a plain line. No record repeats, so it is the depth limit of 100 that has to
             // stop the descent.
             for (int i = 0; i < 150; ++i) {
                 auto* trimmed = t.m_pool.New<SDetkTrimmedCurve>();
                 trimmed->basisCurve = basis;
                 basis = t.Select(detk::kTrimmedCurve, trimmed);
             }
             return t.Through(basis);
         },
         "nested deeper than 100 records"},
        {"a conic select holding a line",
         [](DETKFileAnalyticTest& t) {
             return t.Through(t.Select(detk::kConic, t.Line({0, 0, 0}, {1, 0, 0})));
         },
         "Damaged Catia record of kind 110"},
        {"a trimmed curve select holding a conic",
         [](DETKFileAnalyticTest& t) {
             return t.Through(
                 t.Select(detk::kTrimmedCurve, t.m_pool.New<SDetkConic>(detk::kConic)));
         },
         "Damaged Catia record of kind 130"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_library = CFakeLibrary();
        // A good line stands ahead of the damaged curve, so the empty results below show that
        // sound entries of a failed model are not kept either.
        m_library.models = {Model({LineEntry(), c.entry(*this)})};
        m_geometry.Clear();
        bool ok = true;
        const std::string raised = FailureText([&] { ok = Read(); });
        // Failure may come as a false result or as a raised error. If Read() throws, ok is never
        // assigned and stays true, and the raised text has to tell.
        EXPECT_TRUE(!ok || !raised.empty());
        EXPECT_TRUE(m_reader->Made().empty());
        EXPECT_TRUE(m_geometry.IsEmpty());
        EXPECT_TRUE(LogHas(c.logged));
    }
}

// Hands the same select to both readers and compares. Records with their inner pointers left null
// are enough, because a curve is written even when its placement or basis is missing. Offset
// curves and transformation operators are not routed as curves by either reader.
TEST_F(DETKFileAnalyticTest, TheV4ReaderRoutesEveryAnalyticCurveAndTheV5ReaderNone)
{
    const struct
    {
        std::int32_t kind;
        std::int32_t v4Type;  // 0: no entity
        std::function<const SDetkRecord*(DETKFileAnalyticTest&)> record;
    } cases[] = {
        {detk::kLine, 2014,
         [](DETKFileAnalyticTest& t) {
             return t.Line({0, 0, 0}, {1, 0, 0});
         }},
        {detk::kConic, 2041,
         [](DETKFileAnalyticTest& t) { return t.m_pool.New<SDetkConic>(detk::kConic); }},
        {detk::kCircle, 2023, [](DETKFileAnalyticTest& t) { return t.m_pool.New<SDetkCircle>(); }},
        {detk::kEllipse, 2027,
         [](DETKFileAnalyticTest& t) { return t.m_pool.New<SDetkConic>(detk::kEllipse); }},
        {detk::kHyperbola, 2028,
         [](DETKFileAnalyticTest& t) { return t.m_pool.New<SDetkConic>(detk::kHyperbola); }},
        {detk::kParabola, 2032,
         [](DETKFileAnalyticTest& t) { return t.m_pool.New<SDetkConic>(detk::kParabola); }},
        {detk::kTrimmedCurve, 2018,
         [](DETKFileAnalyticTest& t) { return t.m_pool.New<SDetkTrimmedCurve>(); }},
        {detk::kOffsetCurve3D, 0,
         [](DETKFileAnalyticTest& t) {
             return t.Line({0, 0, 0}, {1, 0, 0});
         }},
        {detk::kTransformationOperator, 0,
         [](DETKFileAnalyticTest& t) { return t.m_pool.New<SDetkTransformation>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Fresh();
        // The offset curve case carries a line record, so a reader that went by the record's shape
        // instead of the select's kind would wrongly produce a line.
        const SDetkSelect* select = Select(c.kind, c.record(*this));
        const CEntityKey v4 = V4().ConvertCurve(select);
        EXPECT_EQ(v4 == kNoEntity ? 0 : Type(v4), c.v4Type);
        EXPECT_EQ(V5().ConvertCurve(select), kNoEntity);
        EXPECT_EQ(MadeBy(V5()), 0u) << "V5 curves arrive as rational B-splines only";
    }
}

// Of eight entries, the operator, point, line and plane become entities. The conic, trimmed curve,
// transformation and placement are passed over, as these are converted when another record refers
// to them.
TEST_F(DETKFileAnalyticTest, AV4ModelConvertsItsTopLevelKindsAndPassesOverTheRest)
{
    auto* point = m_pool.New<SDetkCartesianPoint>();
    point->coordinates = {1, 2, 3};
    auto* op3 = m_pool.New<SDetkTransformationOperator3D>();
    op3->info.name = "axis";
    auto* plane = m_pool.New<SDetkPlane>();
    plane->position = Axis3D({0, 0, 5});
    auto* trimmed = m_pool.New<SDetkTrimmedCurve>();
    auto* transformation = m_pool.New<SDetkTransformation>();
    m_library.models = {Model({
        {detk::kTransformationOperator3D, 1, 0, op3},
        {detk::kCartesianPoint, 1, 0, point},
        LineEntry(),
        {detk::kPlane, 1, 0, plane},
        // Reached only through the records that refer to them.
        {detk::kConic, 1, 0, m_pool.New<SDetkConic>(detk::kConic)},
        {detk::kTrimmedCurve, 1, 0, trimmed},
        {detk::kTransformationOperator, 1, 0, transformation},
        {detk::kAxisPlacement3D, 1, 0, Axis3D({0, 0, 0})},
    })};
    ASSERT_TRUE(Read());
    std::map<std::int32_t, int> types;
    // Counting by type over the listed keys catches extras as well as omissions. The single 2025
    // is the plane's own placement; a second would mean that the top-level placement entry had
    // been converted too.
    for (const CEntityKey key : m_geometry.Elements())
        ++types[Type(key)];
    EXPECT_EQ(types,
              (std::map<std::int32_t, int>{{2036, 1}, {2005, 1}, {2014, 1}, {2019, 1}, {2025, 1}}));
    // One release per model entry, so the four entries passed over are released along with the
    // four converted.
    EXPECT_EQ(m_library.freed, 8) << "every record read is released";
}

}  // namespace
