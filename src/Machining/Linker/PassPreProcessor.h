#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "Machining/Toolpath/FragPosition.h"

class CEntityDatabase;
class CFragIterator;
class CFragQueries;
struct SLinkerSettings;

// A break inside a section: where the frag is cut, and the shallow gap it
// was placed in.
struct SSectionBreak
{
    FragPosition at;
    FragPosition gapStart;
    FragPosition gapEnd;
};

// One stretch of a frag, in its own direction, cut the same way up or down.
struct SPassSection
{
    static constexpr std::int32_t kRising = 'u';
    static constexpr std::int32_t kFalling = 'd';
    static constexpr std::int32_t kShallow = '_';
    static constexpr std::int32_t kDead = '?';
    static constexpr std::int32_t kTail = '#';

    FragPosition start;
    FragPosition end;
    std::int32_t kind = kDead;
    bool hasBreaks = false;
    std::vector<SSectionBreak> breaks;
    bool wrapsSeam = false;

    bool IsLive() const { return kind != kDead; }
    bool IsSteep() const { return kind == kRising || kind == kFalling; }
};

// An open frag whose ends meet and that has no length: a point, which the
// linker never writes out. (One whose ends meet but that runs round a loop
// is a real cut.)
bool IsPointFrag(CFragQueries& frag);

// Tidies the frags of a passes collection before they are ordered: points
// left out, the steep
// frags of rest finishing set aside, steep spikes cut out, and frags split
// into pieces that are cut all downhill or all uphill on steep ground. New
// frags share the toolpath of the frag they were cut from; the frags given
// are never changed. One run, one worker thread.
class CPassPreProcessor
{
public:
    CPassPreProcessor(const SLinkerSettings& settings, CEntityDatabase& database);

    void Process(const EntityList& frags);
    const EntityList& Output() const { return m_output; }

    void RemoveSpikes(const EntityList& in, EntityList& out);
    void RemoveEndSpikes(const EntityList& in, EntityList& out);
    void RemoveSpikesFromFrag(CEntityKey key, CFragQueries& frag, EntityList& out);
    void TrimEndSpikes(CEntityKey key, CFragQueries& frag, EntityList& out);
    // The piece of the frag from a to b, both in its own direction, reversed
    // when asked; the frag's own key when nothing is cut or turned.
    void MakePieceFrag(CEntityKey key, CFragQueries& frag, const FragPosition& a,
                       const FragPosition& b, bool reverse, EntityList& out, bool wrapsSeam);

    // The down and up milling split, stage by stage over the list.
    void SplitForMillingDirection(const EntityList& in, EntityList& out);
    void ClassifySections(const EntityList& frags);
    void JoinSeamSections(const EntityList& frags);
    void MergeShortSections(const EntityList& frags);
    void MergeSameKindSections();
    void AbsorbEndShallowSections();
    void PlaceBreaks(const EntityList& frags);
    void SmoothBreaks(const EntityList& frags);
    void MakePieces(const EntityList& frags, EntityList& out);

    const std::vector<std::vector<SPassSection>>& Sections() const { return m_sections; }

    // Steep for the spike test: inclined at least the maximum spike angle.
    bool IsSpikeSegment(const CFragIterator& walk) const;
    // Steep for the split: inclined more than the shallow angle.
    bool IsSteepForSplit(const CFragIterator& walk) const;

private:
    const SLinkerSettings* m_settings;
    CEntityDatabase* m_database;
    EntityList m_output{false};
    std::vector<std::vector<SPassSection>> m_sections;
};

// The inclination of the current segment from the horizontal, radians: pi/2
// for a vertical one.
double SegmentInclination(const CFragIterator& walk);
// The same place on a pass: equal points at the same vertex or at the two
// ends of one segment (a vertex index 0 counts as 1).
bool IsSamePlace(const FragPosition& a, const FragPosition& b);
