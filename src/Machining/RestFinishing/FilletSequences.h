#pragma once
#include "Core/HeapContainers.h"
#include "Machining/RestFinishing/FilletPieces.h"

// One ordered run of pieces machined as a whole: across a steep fillet (a
// pass at each station s) or along the pieces (a pass at each cross
// position t). The pieces are not owned: the fillet context keeps them in
// its lists, and erases a piece from every sequence before destroying it.
struct CFilletSequence
{
    bool across = false;
    // Across passes run from t = 1 to 0: the fillet climbs along s.
    bool rising = false;
    bool closed = false;
    TList<CFilletBase*> pieces;
    TArray<double> positions;

    friend bool operator==(const CFilletSequence& a, const CFilletSequence& b)
    {
        return a.across == b.across && a.rising == b.rising && a.closed == b.closed &&
               a.pieces == b.pieces && a.positions == b.positions;
    }
};

// The section at one end of the sequence: its first piece's first section
// (start) or its last piece's last; null when that piece is no fillet.
const CFilletSection* SequenceEndSection(const CFilletSequence& sequence, bool start);
