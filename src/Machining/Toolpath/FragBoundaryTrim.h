#pragma once
#include "Core/EntityKey.h"
#include "Core/HeapContainers.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Core/ValueList.h"
#include "Machining/Toolpath/FragPosition.h"

class CEntityDatabase;
class CFragIterator;
class EvaBase;
class IFragSetMeasures;

// Pass trimming against 2D boundaries: the stretches of a frag within a band
// distance of the boundary segments of a tool box set are cut out, the band
// stretches that cross a boundary cut at their first crossing, and the
// pieces between them kept on the wanted side. A frag that survives whole
// keeps its key; every other kept piece becomes a new frag over its range.
// Positions are in the walk's order. Work lists live on the calling thread's
// private heap; new frags are created in the caller's database.

// A stretch of a walk that runs within the band of the boundaries, with the
// places inside it where the walk crosses a boundary segment (those of an
// absorbed stretch after its own).
struct CSection
{
    FragPosition start;
    FragPosition end;
    TArray<FragPosition> crossings;
    bool wrapped = false;  // joined across the seam of a closed walk

    // Takes b's end and appends b's crossings.
    void Absorb(const CSection& b);
};
using SectionList = TArray<CSection>;

// One piece of a walk to keep.
struct KeptSpan
{
    FragPosition start;
    FragPosition end;
    bool wraps = false;  // on a closed walk the piece runs over the seam
    bool whole = false;  // the piece is the whole walk
};
using KeptSpanList = TArray<KeptSpan>;

// Fills the sections of the walk (loaded at its first segment) within band
// of the set's segments, measured in the walk's XY turned by the rotation
// (none when it is the identity); arcs under a rotation are measured as
// chords within the tolerance. Sections nearer each other than join along
// the walk become one; on a closed walk the stretches meeting at the seam
// become one wrapped stretch. True when the walk is closed and its first
// stretch began at the walk's start. A band of 0 or less finds nothing.
bool FindBoundaryBandSections(CFragIterator& walk, double band, double join,
                              IFragSetMeasures& boundaries, const Quaternion& rotation,
                              SectionList& sections, double arcTolerance);
// Merges consecutive sections whose gap along the walk is at most join.
void JoinCloseSections(CFragIterator& walk, SectionList& sections, double join);
// Appends the kept pieces of the walk: inside the boundaries, or outside
// with keepExterior.
void TrimFragToBoundaries(CFragIterator& walk, IFragSetMeasures& boundaries,
                          const Quaternion& rotation, double band, double join, KeptSpanList& out,
                          bool keepExterior, double arcTolerance);
// The kept frags of every key in order. The frags are turned by the pass
// rotation and back by the boundary rotation before they are measured.
// A key that is not a frag raises "Entity wrong type in evaluator.".
EntityList TrimFragsToBoundaries(CEntityDatabase& database, const EntityList& keys, double band,
                                 double join, bool keepExterior, IFragSetMeasures& boundaries,
                                 const SAngleTriple& passRotation,
                                 const SAngleTriple& boundaryRotation, double arcTolerance);
// The same over a tool box set evaluator the caller holds (a set of
// boundaries); any other evaluator raises "Entity wrong type in evaluator.".
EntityList TrimFragsToBoundaries(CEntityDatabase& database, const EntityList& keys, double band,
                                 double join, bool keepExterior, EvaBase& toolBoxSet,
                                 const SAngleTriple& passRotation,
                                 const SAngleTriple& boundaryRotation, double arcTolerance);
