#pragma once
#include <span>

#include "Core/MessageBlock.h"

// Ids of the mesh file readers' and writers' messages in the library's
// string table.
inline constexpr int kMsgSTLName = 437;
inline constexpr int kMsgSTLColorName = 438;
inline constexpr int kMsgSTLBadAscii = 5500;  // %d, %s: the line, its text
// The same where the line is a vertex's whose numbers are no finite floats.
inline constexpr int kMsgSTLAsciiVertexNotFinite = 4182;
inline constexpr int kMsgSTLAsciiCutShort = 5513;   // %d: the last line
inline constexpr int kMsgSTLBinaryCutShort = 5514;  // %u, %u: triangles counted, held
// %u, %u, %u, %llu: triangles counted, whole ones held, bytes of the next one
// held, bytes missing
inline constexpr int kMsgSTLBinaryCutMidTriangle = 4166;
// %u, %llu, %llu: triangles counted, whole ones held, the same again
inline constexpr int kMsgSTLBinaryMiscounted = 4151;
// %s, %llu, %u, %llu, %llu: the file, bytes past the counted triangles, the
// count, whole triangles more they hold, the triangles the file holds
inline constexpr int kMsgSTLBinaryTrianglesPastCount = 4150;
// %llu: the size of a file too short for a binary STL's header and count
inline constexpr int kMsgSTLHeaderAlone = 4160;
// %s, %s: the file, why it holds none; for any mesh reader's file that was
// read whole and gave no triangle
inline constexpr int kMsgMeshFileNoTriangle = 4162;
inline constexpr int kMsgSTLBadBinary = 5502;
// %u, %u, %s, %llu, %d, %g, %g, %g: the triangle from 1, the count, the file,
// the triangle's first byte, its vertex from 1, the vertex's coordinates
inline constexpr int kMsgSTLBinaryVertexNotFinite = 4184;
inline constexpr int kMsgSTLPropertiesCaption = 5505;
inline constexpr int kMsgSTLNoFacets = 5506;
inline constexpr int kMsgSTLBadFacets = 5507;
inline constexpr int kMsgSTLWriterBanner = 5508;
// Faults the readers report beyond the original set.
inline constexpr int kMsgSTLSolidsIgnored = 5509;
inline constexpr int kMsgHMTBadBlock = 5510;
inline constexpr int kMsgTTRBadTriangles = 5511;
inline constexpr int kMsgTRIBadBlock = 5512;
inline constexpr int kMsgRAWBadBlock = 5606;
inline constexpr int kMsgRAWNameColumn = 5602;
inline constexpr int kMsgRAWTrianglesColumn = 5603;
inline constexpr int kMsgRAWPropertiesCaption = 5604;
inline constexpr int kMsgRAWVertexCount = 5605;
// %s, %s, %llu, %llu, %llu: the file, the block, its numbers, those left
// over, the line to look at
inline constexpr int kMsgRAWNumbersOutOfStep = 4125;
// %s, %llu: the file, the line where its reading stops
inline constexpr int kMsgRAWNoTriangleAt = 4126;

std::span<const SMessageText> MeshFilesMessageTexts();
