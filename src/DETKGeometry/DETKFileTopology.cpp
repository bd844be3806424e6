// The reader's conversions of topology: shells hold faces, faces their bounds
// and their surface (or the face they orient), bounds their loop, loops their
// oriented edges, and edges their end points and curve. Every record met is
// converted where it is met, so a shared edge or vertex is converted at each
// use.
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "DETKGeometry/DETKEntities.h"
#include "DETKGeometry/DETKFile.h"
#include "DETKGeometry/DETKFileSteps.h"

// The select's own kind decides which record type the pointer is read as. A kind other than 342 or
// 344, a null reference or a null record gives kNoEntity, so the caller gets a key in every case.
CEntityKey CDETKFile::ConvertShellReference(const SDetkSelect* reference, LiveWorkUnit* workUnit)
{
    if (!reference || !reference->record)
        return kNoEntity;
    switch (reference->kind) {
    case detk::kOpenShell:
        return ConvertOpenShell(RecordOf<SDetkConnectedFaceSet>(reference->kind, reference->record),
                                workUnit);
    case detk::kClosedShell:
        return ConvertClosedShell(
            RecordOf<SDetkConnectedFaceSet>(reference->kind, reference->record), workUnit);
    default:
        return kNoEntity;
    }
}

// Shared by both shell kinds, with T naming the entity class to make. The record type is the same
// for both, so only T and the record's kind tell them apart. Both uses stand below in this source
// file; a use from another one would need the template's body there too.
template <class T>
CEntityKey CDETKFile::ConvertShell(const SDetkConnectedFaceSet* record, LiveWorkUnit* workUnit)
{
    if (!record)
        return kNoEntity;
    // The visit is a local object, so it spans the conversion of everything beneath this record
    // and ends on any return or exception.
    const CVisit visit(*this, record, record->kind);
    // The loop indexes faces by faceCount with operator[], which tests no bounds, so the count has
    // to be compared with the list first.
    CheckCount(record->kind, record->faceCount, record->faces.size());
    std::vector<CEntityKey> faces;
    const std::int32_t n = record->faceCount;
    for (std::int32_t i = 0; i < n; ++i) {
        // A face that yields kNoEntity is still pushed, so entry i of the result belongs to entry
        // i of the record.
        faces.push_back(ConvertFaceReference(record->faces[static_cast<std::size_t>(i)]));
        // Progress counts finished faces: with n = 4 the steps are 0.25, 0.5, 0.75 and 1. With n =
        // 0 the loop body never runs, so there is no division by zero. The work unit is optional
        // and may be null.
        if (workUnit)
            workUnit->SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
    }
    // The faces are converted before the shell is made, because the lambda only stores their keys.
    // It captures locals by reference, so Make must not keep it beyond the call.
    return Make<T>(record, [&](T& e) { e.cfsFaces = faces; });
}

CEntityKey CDETKFile::ConvertClosedShell(const SDetkConnectedFaceSet* record,
                                         LiveWorkUnit* workUnit)
{
    return ConvertShell<CDETKClosedShell>(record, workUnit);
}

CEntityKey CDETKFile::ConvertOpenShell(const SDetkConnectedFaceSet* record, LiveWorkUnit* workUnit)
{
    return ConvertShell<CDETKOpenShell>(record, workUnit);
}

// Resolves a face reference in order of precedence: the curve-bounded surface, then the record by
// its kind. Oriented faces come back here for the face they orient, so the two functions call each
// other.
CEntityKey CDETKFile::ConvertFaceReference(const SDetkFaceReference* reference)
{
    if (!reference)
        return kNoEntity;
    // Tested ahead of record, so a reference with a null record but a curve-bounded surface still
    // converts, and its kind is not looked at.
    if (reference->curveBoundedSurface)
        return ConvertCurveBoundedSurface(reference->curveBoundedSurface);
    if (!reference->record)
        return kNoEntity;
    switch (reference->kind) {
    case detk::kOrientedFace:
        return ConvertOrientedFace(RecordOf<SDetkOrientedFace>(reference->kind, reference->record));
    case detk::kAdvancedFace:
        return ConvertAdvancedFace(RecordOf<SDetkAdvancedFace>(reference->kind, reference->record));
    default:
        return kNoEntity;
    }
}

// Common to oriented and advanced faces, which both derive from SDetkBoundedFace. The keys come
// back in record order, with kNoEntity standing in for a null bound.
std::vector<CEntityKey> CDETKFile::ConvertBounds(const SDetkBoundedFace& record)
{
    CheckCount(record.kind, record.boundCount, record.bounds.size());
    std::vector<CEntityKey> bounds;
    for (std::int32_t i = 0; i < record.boundCount; ++i)
        bounds.push_back(ConvertFaceBound(record.bounds[static_cast<std::size_t>(i)]));
    return bounds;
}

CEntityKey CDETKFile::ConvertOrientedFace(const SDetkOrientedFace* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const std::vector<CEntityKey> bounds = ConvertBounds(*record);
    // The element may itself be an oriented face; each level then opens its own visit while the
    // outer ones are still open.
    const CEntityKey element = ConvertFaceReference(record->faceElement);
    return Make<CDETKOrientedFace>(record, [&](CDETKOrientedFace& e) {
        e.bounds = bounds;
        e.faceElement = element;
        // The flag is a byte in the record: 0 becomes false, any other value true, so 2 counts as
        // set just as 1 does.
        e.orientation = record->orientation != 0;
    });
}

CEntityKey CDETKFile::ConvertAdvancedFace(const SDetkAdvancedFace* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const std::vector<CEntityKey> bounds = ConvertBounds(*record);
    // The surface is reached through a select and converted before the face, which holds its key
    // alone.
    const CEntityKey surface = ConvertSurface(record->faceGeometry);
    return Make<CDETKAdvancedFace>(record, [&](CDETKAdvancedFace& e) {
        e.bounds = bounds;
        e.faceGeometry = surface;
        e.sameSense = record->sameSense != 0;
    });
}

// Makes one of two entity classes from the same record type; the record's kind, not a field, says
// which.
CEntityKey CDETKFile::ConvertFaceBound(const SDetkFaceBound* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey loop = ConvertLoopReference(record->loop);
    // Takes the ordinary bound type by reference so that one lambda fills both classes. That
    // relies on CDETKFaceOuterBound being usable as a CDETKFaceBound.
    const auto fill = [&](CDETKFaceBound& e) {
        e.bound = loop;
        e.orientation = record->orientation != 0;
    };
    // Only kind 331 makes an outer bound. Any other value, 330 for instance, falls through to the
    // ordinary bound instead of being refused.
    if (record->kind == detk::kFaceOuterBound)
        return Make<CDETKFaceOuterBound>(record, fill);
    return Make<CDETKFaceBound>(record, fill);
}

// Edge loops, kind 321, are the one loop kind converted. For another kind the face bound is still
// made, with kNoEntity as its loop.
CEntityKey CDETKFile::ConvertLoopReference(const SDetkSelect* reference)
{
    if (!reference || !reference->record || reference->kind != detk::kEdgeLoop)
        return kNoEntity;
    return ConvertEdgeLoop(RecordOf<SDetkEdgeLoop>(reference->kind, reference->record));
}

CEntityKey CDETKFile::ConvertEdgeLoop(const SDetkEdgeLoop* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    // As with shells, the count is compared with the list before it is used to index it.
    CheckCount(record->kind, record->edgeCount, record->edges.size());
    std::vector<CEntityKey> edges;
    // The order of the edges is the order of travel round the loop, so it has to be kept as the
    // record gives it.
    for (std::int32_t i = 0; i < record->edgeCount; ++i)
        edges.push_back(ConvertOrientedEdge(record->edges[static_cast<std::size_t>(i)]));
    return Make<CDETKEdgeLoop>(record, [&](CDETKEdgeLoop& e) { e.edgeList = edges; });
}

CEntityKey CDETKFile::ConvertOrientedEdge(const SDetkOrientedEdge* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    // An oriented edge has end points of its own in the record; they are not taken from the edge
    // element, and a null one becomes kNoEntity.
    const CEntityKey start = ConvertVertex(record->start);
    const CEntityKey end = ConvertVertex(record->end);
    const CEntityKey element = ConvertEdgeReference(record->edgeElement);
    return Make<CDETKOrientedEdge>(record, [&](CDETKOrientedEdge& e) {
        e.edgeStart = start;
        e.edgeEnd = end;
        e.edgeElement = element;
        e.orientation = record->orientation != 0;
    });
}

// The end of the chain of edges: it refers to vertices and a curve but to no further edge, unlike
// an oriented edge.
CEntityKey CDETKFile::ConvertEdgeCurve(const SDetkEdgeCurve* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey start = ConvertVertex(record->start);
    const CEntityKey end = ConvertVertex(record->end);
    const CEntityKey curve = ConvertCurve(record->edgeGeometry);
    return Make<CDETKEdgeCurve>(record, [&](CDETKEdgeCurve& e) {
        e.edgeStart = start;
        e.edgeEnd = end;
        e.edgeGeometry = curve;
        e.sameSense = record->sameSense != 0;
    });
}

// An oriented edge may refer to another oriented edge, so this and ConvertOrientedEdge can recurse
// until an edge curve, a null or an unlisted kind ends the chain.
CEntityKey CDETKFile::ConvertEdgeReference(const SDetkSelect* reference)
{
    if (!reference || !reference->record)
        return kNoEntity;
    switch (reference->kind) {
    case detk::kEdgeCurve:
        return ConvertEdgeCurve(RecordOf<SDetkEdgeCurve>(reference->kind, reference->record));
    case detk::kOrientedEdge:
        return ConvertOrientedEdge(RecordOf<SDetkOrientedEdge>(reference->kind, reference->record));
    default:
        return kNoEntity;
    }
}

// No vertex entity is made: the key returned is that of the vertex's point, and edges store it
// directly as their end.
CEntityKey CDETKFile::ConvertVertex(const SDetkVertex* vertex)
{
    return vertex ? ConvertPointCoordinates(vertex->point) : kNoEntity;
}

CEntityKey CDETKFile::ConvertPointReference(const SDetkSelect* reference)
{
    // The kind is tested before the record is read as a point, since a select may designate a
    // record of any type.
    if (!reference || !reference->record || reference->kind != detk::kCartesianPoint)
        return kNoEntity;
    return ConvertCartesianPoint(RecordOf<SDetkCartesianPoint>(reference->kind, reference->record));
}
