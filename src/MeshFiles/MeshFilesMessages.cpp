/*
 * Holds the English texts behind the message ids of the mesh readers and writers, for the STL,
 * HMT, TTR, TRI and RAW formats, and gives them out as one span. Code elsewhere names a message by
 * its id and passes the values for its placeholders, so a text and the calls that use it form a
 * pair. The table is constant and keeps no state.
 */
#include "MeshFiles/MeshFilesMessages.h"

namespace {
// Placeholders are filled by position, so their order and types must agree with the arguments at
// each call: a count cast to unsigned long long needs %llu, and swapping two placeholders means
// swapping the arguments too. With 10 and 9, kMsgRAWVertexCount reads "Invalid number of vertices
// (10). Reduced to 9". Entries stand by subject, not by id: 5500 is followed by 4182. Neighbouring
// literals join with nothing between them, so each piece must carry its own space at the break.
const SMessageText kMeshFilesMessages[] = {
    {kMsgSTLName, "Stereo Lithography"},
    {kMsgSTLColorName, "Stereo Lithography %d"},
    {kMsgSTLBadAscii, "Bad STL ASCII file: line %d, \"%s\", is not the next line of a facet. "
                      "Each facet is \"facet normal X Y Z\", \"outer loop\", three lines "
                      "\"vertex X Y Z\" of numbers, \"endloop\" and \"endfacet\", and the "
                      "solid ends with \"endsolid\"."},
    {kMsgSTLAsciiVertexNotFinite,
     "Bad STL ASCII file: line %d, \"%s\", does not give its vertex three finite numbers X Y "
     "Z that a float holds: one is a nan, an inf, a word, or past 3.4e38 either way. Correct "
     "that vertex, or write the mesh again."},
    {kMsgSTLBinaryCutShort, "Bad STL binary file: its header counts %u triangles and the file "
                            "holds %u: it is cut short. Write the mesh again, or copy the whole "
                            "file."},
    {kMsgSTLBinaryCutMidTriangle,
     "Bad STL binary file: its header counts %u triangles and the file holds %u whole ones and "
     "%u bytes of the next, %llu bytes fewer than the count takes: it is cut short. Write the "
     "mesh again, or copy the whole file."},
    {kMsgSTLBinaryMiscounted,
     "Bad STL binary file: its header counts %u triangles, and the file holds %llu whole ones "
     "after its 84 bytes of header and count, each of finite numbers: the count in bytes 81 to 84 "
     "is wrong. Write the mesh again, or correct the count to %llu."},
    {kMsgSTLBinaryTrianglesPastCount,
     "The binary STL file \"%s\" holds %llu bytes past the triangles its header counts (%u), "
     "room for more whole triangles (%llu), and they are not read. Where the mesh lacks "
     "triangles, "
     "write it again, or correct the count in bytes 81 to 84 to %llu."},
    {kMsgSTLHeaderAlone,
     "Bad STL binary file: it holds %llu bytes, fewer than the 84 that a binary STL's header and "
     "triangle count take: it holds no triangle, and is cut short or no mesh. Write the mesh "
     "again, or copy the whole file."},
    {kMsgMeshFileNoTriangle,
     "The mesh file \"%s\" holds no triangle: %s. There is nothing in it to machine, and it was "
     "not loaded. Export the mesh again with the surfaces to machine in it, or give the path of "
     "the file that holds them."},
    {kMsgSTLAsciiCutShort, "Bad STL ASCII file: it ends at line %d inside its solid, with no "
                           "\"endsolid\": it is cut short. Write the mesh again."},
    {kMsgSTLBadBinary, "Bad STL binary file: a triangle holds a coordinate that is not a finite "
                       "number."},
    {kMsgSTLBinaryVertexNotFinite,
     "Triangle %u of the %u in \"%s\" (its record starts at byte %llu) has vertex %d at X Y Z "
     "= %g %g %g: a nan or an inf is no coordinate. Correct that triangle, or write the mesh "
     "again."},
    {kMsgSTLPropertiesCaption, "STL File Properties"},
    {kMsgSTLNoFacets, "There are no facets.  The STL file has not been written"},
    {kMsgSTLBadFacets, "There is an error in the facets.  The STL file has not been written"},
    {kMsgSTLWriterBanner, "Binary STL file written by Kavrel"},
    {kMsgSTLSolidsIgnored, "The STL ASCII file holds more than one solid. Only the first has "
                           "been read."},
    {kMsgHMTBadBlock, "Bad HMT file: block %d could not be read (byte %llu)."},
    {kMsgTTRBadTriangles, "Bad TTR file: the triangles could not be read (byte %llu)."},
    {kMsgTRIBadBlock, "Bad TRI file: block %d could not be read (byte %llu)."},
    {kMsgRAWNameColumn, "Name"},
    {kMsgRAWTrianglesColumn, "Triangles"},
    {kMsgRAWPropertiesCaption, "RAW File Properties"},
    {kMsgRAWVertexCount, "Invalid number of vertices (%d). Reduced to %d"},
    {kMsgRAWBadBlock, "Bad RAW file \"%s\": the text at line %llu (byte %llu) is not a triangle. "
                      "Remove it, or give the triangles of its name after it."},
    {kMsgRAWNumbersOutOfStep,
     "The RAW file \"%s\" gives the block \"%s\" %llu numbers, which are no whole number of "
     "triangles (nine numbers each, three a corner); numbers left over at the end, not read: "
     "%llu. The corners may be read out of step from line %llu on. Correct that line: a line break "
     "does "
     "not end a triangle, so a number too many or too few there moves every corner after it."},
    {kMsgRAWNoTriangleAt,
     "The RAW file \"%s\" cannot be read at line %llu: a RAW file is a name line, then the "
     "triangles of that name, nine numbers each. Correct that line, or give the file a name line "
     "first when it starts with numbers."},
};
}  // namespace

// Some texts repeat limits that the readers apply in code, and the two must change together: 84
// bytes of STL header and count, nine numbers to a RAW triangle, and 3.4e38 as the largest float.
// Byte positions in the texts count from 1, so "bytes 81 to 84" are offsets 80 to 83 in the
// reader.
std::span<const SMessageText> MeshFilesMessageTexts()
{
    // The span only points at the table. The array has static storage, so the span stays valid
    // after the return and callers need not copy the entries.
    return kMeshFilesMessages;
}
