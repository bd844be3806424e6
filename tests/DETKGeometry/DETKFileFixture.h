/*
 * Feeds synthetic CAD records to the V4 and V5 readers and exposes what they made of them. A test
 * builds records with the fixture's builders, which keep them in a pool, lists them in the fake
 * library's models or parts, and calls Read or ReadV5. The reader then pulls the records back
 * through the library interface and writes entities to a database whose log is captured. The test
 * inspects the reader's made keys, the geometry list and the library's counters. The fake library
 * is a set of cursors over its public containers, so an opening call such as InitRead, InitPart or
 * ReadSolid has to come before the queries that depend on it.
 */
#pragma once

// The in-memory library and fixture the reader tests share.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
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

namespace detk_test {

// Included by several test files of one binary: everything here is inline.

// Records of the fake library live here for the whole test.
struct SPool
{
    // The arguments are taken by value and handed on as lvalues, so a constructor receives copies.
    // The returned pointer is borrowed: it stays valid until the pool is destroyed, and callers
    // must not delete it.
    template <class T, class... TArgs> T* New(TArgs... args)
    {
        auto owned = std::make_unique<T>(args...);
        T* raw = owned.get();
        // The deleter remembers T, which lets one vector of void pointers destroy records of
        // unrelated types correctly. Once the shared pointer exists it owns the object, even if
        // push_back then throws.
        m_items.push_back(
            std::shared_ptr<void>(owned.release(), [](void* p) { delete static_cast<T*>(p); }));
        return raw;
    }

private:
    std::vector<std::shared_ptr<void>> m_items;
};

// One entity of a V4 model as ReadEntity reports it: kind, typeCode and record are the outputs and
// answer is the return value.
struct SEntry
{
    std::int32_t kind = 0;
    std::int32_t typeCode = 1;
    std::int32_t answer = 0;
    const SDetkRecord* record = nullptr;
    // Makes ReadEntity throw before it writes any output, which imitates a failure inside the
    // library rather than an error code.
    bool throws = false;
};

// A V4 model. With initFails set, InitRead still logs the attempt and makes the model current,
// then answers 1.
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
    // A negative listAnswer replaces the count and leaves names untouched; any other value is
    // ignored in favour of the models. Two models append "model1" and "model2" and answer 2.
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
        // Model numbers start at 1, so number 1 is models[0], and 0 or a number past the end
        // throws out_of_range. The pointer aims into the vector, so models must not be resized or
        // reassigned while a read is under way.
        m_current = &models.at(static_cast<std::size_t>(model - 1));
        return m_current->initFails ? 1 : 0;
    }
    void EndRead() override { ++ended; }
    // Dereferences the current model, so InitRead must have been called first.
    const SDetkHeader* GetHeader() override { return &m_current->header; }
    std::int32_t GetNbEntity() override
    {
        return static_cast<std::int32_t>(m_current->entries.size());
    }
    // Positions count from 0 while entity indices count from 1. The sets dependent and sewed hold
    // positions, whereas infos and solids are keyed by index: the entity at position 2 has index 3
    // and lies in entries[2].
    bool IsEntityIndependant(std::int32_t position) override
    {
        return dependent.count(position) == 0;
    }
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
    // Just counts. The pool still owns the record, so tests can go on using it after the reader
    // has released it.
    void FreeEntity(std::int32_t, const SDetkRecord*) override { ++freed; }
    const SDetkCompositeCurve* GetOuterBoundaryUV(const SDetkRecord* surface) override
    {
        // The count test comes first so that asking about an unknown surface does not insert a
        // null entry.
        return outer.count(surface) ? outer[surface] : nullptr;
    }
    std::int32_t GetNbInnerBoundaries(const SDetkRecord* surface) override
    {
        // An unknown surface gets an empty list inserted by operator[] and so answers 0
        // boundaries.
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
        // Decides which of the two shell queries answers true: 1 for IsAxisPlacementShell, 2 for
        // IsInfinitePlaneShell, 0 for neither.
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
    // A path without a product answers 1 and leaves children as the caller passed it.
    std::int32_t GetListTreeAssembly(std::int32_t, const std::string& path,
                                     std::vector<SDetkChild>& children) override
    {
        const auto found = products.find(path);
        if (found == products.end())
            return 1;
        children = found->second;
        return 0;
    }
    // An unknown path answers 1 without touching the shell cursor or partsRead. Success rewinds
    // the cursor, so a part opened twice serves its shells again from the first.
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
    // Shell ids are plain offsets from 0 into the open part's list. No end is checked here; an id
    // past the last shell throws in Spec.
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
        // Thrown before out is written, so the caller's pointer keeps its earlier value.
        if (throwingShells.count(id) != 0)
            throw std::runtime_error("shell read failed inside the library");
        out = Spec(id).shell;
        return 0;
    }
    void EndShell() override { ++shellsEnded; }
    // Notes the placement and leaves the record where it is, so coordinates read afterwards are
    // still the untransformed ones.
    void TransformEntity(const SDetkTransform& placement, std::int32_t, const SDetkRecord*) override
    {
        placements.push_back(placement);
    }

    std::int32_t GetRGBColor(std::int32_t id, std::int32_t& r, std::int32_t& g, std::int32_t& b,
                             std::int32_t& a) override
    {
        // Red depends on the id so that different colour ids give different colours: id 7 gives
        // (70, 20, 30, 255).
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

    // Ids as GetNextShell hands them out, counted from 0 within the open part.
    std::set<std::int32_t> throwingShells;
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
    // Needs a part opened by a successful InitPart, because EndPart sets m_shells back to null.
    const SShellSpec& Spec(std::int32_t id) { return m_shells->at(static_cast<std::size_t>(id)); }
    SModel* m_current = nullptr;
    std::vector<SShellSpec>* m_shells = nullptr;
    std::int32_t m_nextShell = 0;

public:
    // ---- sets
    const SDetkGeometricSet* PipeToSet(const SDetkRecord* record) override
    {
        // Noted before the lookup, so a pipe that has no set is listed as well.
        piped.push_back(record);
        const auto found = pipes.find(record);
        return found == pipes.end() ? nullptr : found->second;
    }
    std::map<const SDetkRecord*, const SDetkGeometricSet*> pipes;
    std::vector<const SDetkRecord*> piped;

    // ---- sewn groups, solids, pipes and wires
    // A solid: its own block and, per body, the entity indices of its faces
    // and the solid's colour of each (0 none; missing rows mean none).
    struct SSolid
    {
        SDetkInfo info;
        // Both are indexed [body][face]. The colours may have fewer rows or shorter rows than
        // faces, while a face index must exist.
        std::vector<std::vector<std::int32_t>> faces, colours;
    };
    bool IsEntitySewed(std::int32_t position) override { return sewed.count(position) > 0; }
    std::int32_t GetEntityInfos(std::int32_t index, SDetkInfo& info) override
    {
        // An entry in infos wins over the record's own block. If there is neither an entry nor a
        // record, info keeps the caller's values and the answer is still 0.
        if (const auto found = infos.find(index); found != infos.end())
            info = found->second;
        else if (const SDetkRecord* r =
                     m_current->entries.at(static_cast<std::size_t>(index - 1)).record)
            info = r->info;
        return 0;
    }
    // The fake's records are its own, made writable.
    void SetEntityInfos(const SDetkRecord* record, const SDetkInfo& info) override
    {
        // Copies three fields and keeps the rest of the target's block, such as its name and
        // entity number. Casting const away is legal because the pool creates its records as
        // non-const objects.
        SDetkInfo& target = const_cast<SDetkRecord*>(record)->info;
        target.colourId = info.colourId;
        target.layer = info.layer;
        target.blankedStatus = info.blankedStatus;
    }
    // Answers 1 and selects the solid when the index is known, otherwise 0. The body and face
    // queries below read m_solid, so they are valid between an answer of 1 and FreeSolid.
    std::int32_t ReadSolid(std::int32_t index, SDetkInfo& info) override
    {
        const auto found = solids.find(index);
        if (found == solids.end())
            return 0;
        m_solid = &found->second;
        info = m_solid->info;
        return 1;
    }
    std::int32_t GetNbBodies() override { return static_cast<std::int32_t>(m_solid->faces.size()); }
    std::int32_t GetNbFacesOfBody(std::int32_t b) override
    {
        return static_cast<std::int32_t>(m_solid->faces.at(static_cast<std::size_t>(b)).size());
    }
    std::int32_t GetFaceIdFromSolid(std::int32_t b, std::int32_t f) override
    {
        return m_solid->faces.at(static_cast<std::size_t>(b)).at(static_cast<std::size_t>(f));
    }
    std::int32_t GetFaceColorFromSolid(std::int32_t b, std::int32_t f) override
    {
        // A missing row or a short one is answered with 0, so a test lists colours just as far as
        // it needs them.
        const auto bi = static_cast<std::size_t>(b), fi = static_cast<std::size_t>(f);
        return bi < m_solid->colours.size() && fi < m_solid->colours[bi].size()
                   ? m_solid->colours[bi][fi]
                   : 0;
    }
    void CopyFaceColor(std::int32_t colour, const SDetkRecord* face) override
    {
        const_cast<SDetkRecord*>(face)->info.colourId = colour;
    }
    void FreeSolid() override
    {
        m_solid = nullptr;
        ++solidsFreed;
    }
    // The wires of the part last opened.
    std::int32_t GetNbWires() override
    {
        // Uses the last part opened successfully, so at least one InitPart must have succeeded. A
        // part without wires gets an empty list and answers 0. The call also rewinds the wire
        // cursor.
        m_wires = &wires[partsRead.back()];
        m_nextWire = 0;
        return static_cast<std::int32_t>(m_wires->size());
    }
    std::int32_t GetNextWire() override
    {
        // The stored position counts from 0 and the id returned counts from 1. The curve cursor
        // restarts because it is shared by all wires.
        m_wire = m_nextWire++;
        m_nextCurve = 0;
        return m_wire + 1;
    }
    std::int32_t GetNbCurves() override
    {
        return static_cast<std::int32_t>(m_wires->at(static_cast<std::size_t>(m_wire)).size());
    }
    std::int32_t GetNextCurve() override
    {
        // The cursor has already moved on when the id is formed, so the first curve gets id 1. A
        // null curve answers 0 yet uses up its place, and the next call goes on to the curve after
        // it.
        m_curve = m_wires->at(static_cast<std::size_t>(m_wire))
                      .at(static_cast<std::size_t>(m_nextCurve++));
        return m_curve ? m_nextCurve : 0;
    }
    std::int32_t ReadEntityV5(std::int32_t, std::int32_t& kind, const SDetkRecord*& record) override
    {
        // The id argument is ignored: the curve served is the one GetNextCurve last stepped to,
        // which must not have been a null one.
        kind = m_curve->kind;
        record = m_curve->record;
        return 0;
    }

    // The configuration setters store the last value under a short key, so a test can see both
    // what was set and, by an absent key, what was never set.
    void SetConfigCloseBoundaries(std::int32_t on) override { config["close"] = on; }
    void SetConfigPlaneToUniform(std::int32_t on) override { config["uniform"] = on; }
    void SetConfigMockupAsPolyline(std::int32_t on) override { config["polyline"] = on; }
    void SetConfigToNurbsV5(std::int32_t on) override { config["nurbs"] = on; }
    void ActivateTopologySettings(std::int32_t settings) override { config["topology"] = settings; }

    std::map<std::string, std::int32_t> config;
    std::set<std::int32_t> sewed, dependent;  // positions
    std::map<std::int32_t, SDetkInfo> infos;  // by entity index, else the record's
    std::map<std::int32_t, SSolid> solids;    // by entity index
    int solidsFreed = 0;
    // Per part path, per wire, its curves; a null curve has id 0.
    std::map<std::string, std::vector<std::vector<const SDetkSelect*>>> wires;

private:
    SSolid* m_solid = nullptr;
    std::vector<std::vector<const SDetkSelect*>>* m_wires = nullptr;
    std::int32_t m_nextWire = 0, m_wire = 0, m_nextCurve = 0;
    const SDetkSelect* m_curve = nullptr;
};

// Everything is public because the case tables of the tests use lambdas that receive the fixture
// by reference and reach its builders and members from outside the class.
class DETKFileTest : public ::testing::Test
{
public:
    CEntityDatabase& db() { return m_log.database; }
    std::vector<std::string> LogTexts() { return m_log.window.Texts(); }
    // Matches a substring of any captured line, so the expected text need not include prefixes or
    // line endings.
    bool LogHas(const std::string& text)
    {
        for (const std::string& line : LogTexts())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The default z serves points in a surface's parameter space, where x and y stand for u and v.
    const SDetkBarePoint* Bare(double x, double y, double z = 0)
    {
        auto* p = m_pool.New<SDetkBarePoint>();
        p->xyz = {x, y, z};
        return p;
    }
    // The two points must differ, since the direction is divided by their distance. From (0,0,0)
    // to (10,0,0) the direction is (1,0,0) and the magnitude 10. Both end points are stored as
    // well.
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
            // The modulo closes the polygon: with four corners, segment 3 runs from corner 3 back
            // to corner 0.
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
        // The outer list runs along u and the inner one along v, so controlPoints[1][0] is
        // (40,0,5). With knots 0 and 1 a parameter pair maps to (40u, 40v, 5): (0.25, 0.75) lands
        // on (10, 30, 5).
        s->controlPoints = {{Bare(0, 0, 5), Bare(0, 40, 5)}, {Bare(40, 0, 5), Bare(40, 40, 5)}};
        s->uKnotCount = s->vKnotCount = 2;
        // Multiplicities of 2 and 2 add up to four knots, which is the pole count 2 plus the
        // degree 1 plus 1.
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
        // One outer boundary and one inner one, registered below.
        face->boundaryCount = 2;
        face->info.colourId = colour;
        face->info.name = "pocket floor";
        // The boundaries live in the library under the face's address, not in the face. Replacing
        // m_library afterwards loses them, so a face has to be built after any such reset.
        m_library.outer[face] = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        // The hole is wound the other way round from the outer polygon. Its parameters 0.25 to
        // 0.75 map to 10 to 30, so 400 of the patch's 1600 units of area are cut out and 1200
        // remain.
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
    // A valid line of length 10 with colour id 7, for models that need at least one entity that
    // converts.
    SEntry LineEntry() { return {detk::kLine, 1, 0, Line({0, 0, 0}, {10, 0, 0}, 7)}; }

    // Makes a new reader for each call, so m_reader->Made() describes the latest read. The
    // geometry list is not cleared here; a test that reads repeatedly clears it in between.
    bool Read(bool loadAll = false, const CCATIAFile::ModelChooser& chooser = {})
    {
        m_reader = std::make_unique<CCATIAFile>(m_library, "part.model");
        return m_reader->Read(db(), loadAll, &m_geometry, nullptr, chooser);
    }
    std::int32_t Type(CEntityKey key) { return db().GetEntityStore().GetEntityType(key); }
    // Counts among the keys the last Read made, so Read must have run before.
    int Count(std::int32_t type)
    {
        int n = 0;
        for (const CEntityKey key : m_reader->Made())
            n += Type(key) == type;
        return n;
    }
    // Keys put into m_made must have lost their entity, which shows as the unknown type. With
    // m_made empty the answer rests on the geometry list alone.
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
        // EXPECT with an early return, because the ASSERT macros need a function returning void.
        // The caller then sees an area of 0.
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
        // Serves both as the meshing tolerance and as the margin of the position checks below.
        const double tolerance = 0.01;
        triangulator.Settings = PlanDefaultTriangulatorSettings(tolerance, tolerance, 10, true);
        triangulator.Unit = &unit;
        triangulator.Triangulate();
        EXPECT_FALSE(triangulator.Abandoned || triangulator.NoFacets || triangulator.Failed);
        double area = 0;
        const PSMesh& mesh = triangulator.TrimmedMesh;
        for (const PSTriangle& t : mesh.Triangles) {
            // The mesh also holds facets outside the trim, and counting them would add the hole's
            // area.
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
                // The centroid is tested, not the corners, because facets beside the hole have
                // corners on its edge. The margin lets a centroid very near the edge pass.
                EXPECT_FALSE(centroid.x > 10 + tolerance && centroid.x < 30 - tolerance &&
                             centroid.y > 10 + tolerance && centroid.y < 30 - tolerance)
                    << "inside the hole";
            }
            // Half the length of the cross product of two edges is the triangle's area.
            area += Length(Cross(p[1] - p[0], p[2] - p[0])) / 2;
        }
        return area;
    }

    // ---- V5 pieces
    // A rational straight line in parameter space, as kind 126.
    const SDetkSelect* UVLine(Cxyz<double> from, Cxyz<double> to)
    {
        // Equal weights make the rational curve an ordinary straight line from parameter 0 to 1.
        // The z of both points is dropped, as parameter space has two coordinates.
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
        // The senses list needs at least four entries, one for each side of the unit square,
        // because it is indexed without a check.
        auto* surface = Patch();
        surface->kind = detk::kRationalBSplineSurfaceWithKnots;
        surface->weights = {{1, 1}, {1, 1}};
        // The entity number goes on the surface's block, not on the face.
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
                // The coedge holds the select by value; the record it points to stays in the pool.
                coedge->curve = *UVLine(corners[i], corners[(i + 1) % corners.size()]);
                l->coedges.push_back(coedge);
            }
            return l;
        };
        // The hole comes first and the outer loop second, so the position in the list does not
        // tell which is outer: isOuter does.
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
    // Replaces the previous V5 reader, so CountV5 and FirstV5 refer to the latest path read.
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
    // Goes in the order the entities were made and answers kNoEntity when the type does not occur.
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
    // Declared after m_log because it takes the address of that database. Members are destroyed in
    // reverse order, so it goes before the database does.
    CScopedThreadDatabase m_thread{&m_log.database};
    SPool m_pool;
    CFakeLibrary m_library;
    std::unique_ptr<CCATIAFile> m_reader;
    EntityList m_geometry;
    std::vector<CEntityKey> m_made;
};
}  // namespace detk_test
