#pragma once
#include <cstddef>
#include <vector>

#include "Machining/RestFinishing/FilletPieces.h"

// Repairs of a fillet's sections before passes are projected over it. Every
// change rebuilds a section from new contacts round its own corner centre;
// a rebuild whose plane would leave the section's own is not made. A fillet
// of two sections is left as it is by all of them.

// Arc-length regularisation, then the contact runs straightened (steep) or
// both contact lines smoothed (shallow); x is the smoothing tolerance.
void SmoothFillet(CFillet& fillet, double x, bool shallow);

// The steps of SmoothFillet. marks holds one flag per section: the runs the
// regularisation judged, which the straightening does not enter.
void RegulariseArcLengths(CFillet& fillet, double x, std::vector<bool>& marks);
void StraightenContactRuns(CFillet& fillet, double x, const std::vector<bool>& marks);
// The sections first to last (3 to 7 of them) get their contacts moved, by
// steps of 0.01 along their corner arcs, nearest to the best line through
// two of the run's contacts; compact takes the worst line instead.
void FitContactLines(CFillet& fillet, std::size_t first, std::size_t last, bool compact, double x);
// The contacts of one side moved onto a quadratic B-spline through control
// contacts along the fillet; nothing under six sections.
void SmoothContactLine(CFillet& fillet, bool secondContacts);

// Puts one contact line of the fillet onto the edge t = 0 (useOtherStart)
// or t = 1 of the other piece.
void AlignEdgeToPiece(CFillet& fillet, const CFilletBase& other, bool replaceSecondContact,
                      bool useOtherStart);

// Deletes the sections that move backwards against their neighbours, until
// none does; the fillet is reparametrised. The extended form, for fillets
// machined along, may also delete the ends and extrapolates a new end in
// place of one it removed.
void RemoveSectionFolds(CFillet& fillet);
void RemoveSectionFoldsExtended(CFillet& fillet);
