#pragma once
#include <vector>

#include "Machining/FragOrder/LinkMovementBase.h"

class CPipeThinToolpath;

// How far inside a vertical arc the chords the linker writes in its place
// may lie (mm).
inline constexpr double kArcChordSag = 0.002;

// Appends the moves of the nodes after from up to and including to (up to
// the path's end when to is the end) to the current pass of the toolpath:
// plain nodes become straight moves, an arc centre and the node after it an
// arc in plan or in a vertical plane (a turn past about 135 degrees in two
// halves through the point over or under the centre), or a vertical arc's
// chords within kArcChordSag where those a post would cut it by come into
// the model beside an arc that keeps clear. Answers the last node used as
// an end point; from itself when nothing follows it. A centre with no node
// after it is taken as a plain point: reading past the path's end would
// take an end point from nowhere.
CLinkMovementBase::Node AppendMovement(CPipeThinToolpath& toolpath, CLinkMovementBase& move,
                                       CLinkMovementBase::Node from, CLinkMovementBase::Node to);

// Where the vertical arc from the node about the centre after it, as
// AppendMovement writes it, runs over the top of its circle above both its
// ends, the arc becomes two about the same centre that meet at that top, so
// that every rise and fall of the path shows in the heights of its points.
// Answers the new top node; the path's end when the move after from is no
// such arc and nothing changes.
CLinkMovementBase::Node SplitArcAtTop(CLinkMovementBase& move, CLinkMovementBase::Node from);

// The ends of chords of equal turn along the vertical arc from start about
// centre to end, the shorter way round, each chord within sag of the arc,
// end last; empty for an arc of more than about 135 degrees or of no radius.
std::vector<Cxyz<double>> VerticalArcChordEnds(const Cxyz<double>& start,
                                               const Cxyz<double>& centre, const Cxyz<double>& end,
                                               double sag);

// Appends a vertical arc of a rapid from the toolpath's last point: a
// rapid posts straight moves only, an arc in it going out at feed, so it
// goes as its chords within kArcChordSag (VerticalArcChordEnds), or as the
// arc, over its centre or under it, where those are none.
void AddRapidVerticalArc(CPipeThinToolpath& toolpath, const Cxyz<double>& end,
                         const Cxyz<double>& centre, bool over);

// The ends of chords of equal turn along the vertical arc from the node
// about the centre after it, each chord within sag of the arc, the arc's
// own end last; empty when the move after from is no vertical arc of at
// most about 135 degrees, the one kind AppendMovement writes as it stands.
std::vector<Cxyz<double>> ArcChordEnds(const CLinkMovementBase& move, CLinkMovementBase::Node from,
                                       double sag);

// The vertical arc after from becomes its chords (ArcChordEnds): plain
// nodes before the arc's end, its centre gone. A rapid posts straight moves
// only: an arc in it would go out at feed. Answers the nodes added, in
// order.
std::vector<CLinkMovementBase::Node> ReplaceArcByChords(CLinkMovementBase& move,
                                                        CLinkMovementBase::Node from, double sag);

// Starts a pass of kind 25 at the first move of the movement, appends all
// its moves and ends the chain; nothing for an empty movement.
void AppendWholeMovement(CPipeThinToolpath& toolpath, CLinkMovementBase& move);

// Starts a pass at the movement's start node, appends its moves up to its
// end node and ends the chain; nothing for an empty movement or one of no
// length. A lead movement holds a copy of the cut beside its start or end,
// to fit its arc to, outside those nodes: that copy is cut by the frag
// itself, and the move back to its far end would run across a curved cut.
void AppendLeadMovement(CPipeThinToolpath& toolpath, CLinkMovementBase& move);
