#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Core/CompressedTextFile.h"
#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Core/Quaternion.h"
#include "Core/ValueList.h"
#include "Geometry/Cxy.h"
#include "Geometry/FloatBox.h"

class CEntityDatabase;

// A viewpoint of the file: its whole description line and its rotation.
struct VRMLViewpoint
{
    std::string description;
    Quaternion rotation;
};

// The VRML 2.0 back-end of the drawing: buffers triangles or one polyline
// (arcs cut into chords by halving), writes each as a Shape in the diffuse
// colour of a colour definition, and ends the file with ten fixed
// viewpoints about the scene box and one for each new tool axis. The file is
// written plain or as one gzip member beside the target while it is drawn;
// the destructor writes the viewpoints and puts the file in the target's
// place, unless an exception unwinds its owner: then the target stays as it
// was. One thread.
class CVRMLWriter
{
public:
    static constexpr std::int32_t kNoPrimitive = 0x500;
    static constexpr std::int32_t kLineStrip = 3;
    static constexpr std::int32_t kTriangles = 4;

    // Opens the file (a failure raises the file exception) and writes the
    // header.
    CVRMLWriter(const FloatBox& sceneBox, CEntityDatabase& database, const std::string& fileName,
                bool compressed, int compressionLevel);
    ~CVRMLWriter();
    CVRMLWriter(const CVRMLWriter&) = delete;
    CVRMLWriter& operator=(const CVRMLWriter&) = delete;

    // Points added from now on are turned by the rotation of the angles
    // (radians); a rotation that no viewpoint has yet adds a "ToolAxis" one.
    void SetToolAxis(double a, double b, double c);
    // Collects the triangle, unless a line strip is open; mode is ignored.
    void DrawTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                      std::uint32_t mode, std::int32_t element);
    // True when the caller is to start a strip (then it sets the line-strip
    // mode and adds the start point).
    bool SelectElementColor(std::int32_t element, bool continuing);
    void EndPrimitive() { primitiveMode = kNoPrimitive; }
    void LineTo(const Cxyz<float>& point);
    // An arc parallel to XY, its height linear from start to end, as chords
    // within the tolerance; split into quarter turns at most.
    void DrawArc(bool clockwise, const Cxyz<float>& start, const Cxy<float>& centre,
                 const Cxyz<float>& end, bool continuing, std::int32_t element);
    // An arc in the vertical plane through start and end; with the sense set
    // a horizontal chord bulges up.
    void DrawVerticalArc(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
                         const Cxyz<double>& end, bool continuing, std::int32_t element);
    // One Shape of the buffered triangles (or polyline) in the colour of the
    // key, which is read before anything is written: a missing key raises
    // 5718, another class 5726.
    void WriteFaceSet(CEntityKey colourKey);
    void WriteSmoothFaceSet(CEntityKey colourKey);
    void WriteLineSet(CEntityKey colourKey);

    std::size_t GetElementColorCount() const
    {
        return static_cast<std::size_t>(elementColors.Size());
    }
    const std::vector<VRMLViewpoint>& GetViewpoints() const { return m_viewpoints; }
    // The angles of the last SetToolAxis, radians.
    double GetToolAngle(int axis) const { return m_toolAngles[axis]; }

    FloatBox sceneBox;
    std::int32_t primitiveMode = kNoPrimitive;
    float chordTolerance = 0.02f;
    EntityList elementColors;
    CEntityKey currentElementColor = kNoEntity;
    float boundaryHeight = 0;

private:
    void WriteHeader();
    void WriteViewpoints();
    void WriteFaces(CEntityKey colourKey, bool smooth);
    // Text is gathered and handed to the file in blocks.
    void Write(std::string_view text)
    {
        m_pending.append(text);
        if (m_pending.size() >= kBlockBytes)
            Flush();
    }
    void Flush();
    void AppendNumber(double value);
    // "%d" of the index.
    void WriteIndex(std::size_t index);
    void WritePoint(const Cxyz<float>& p);
    Cxyz<float> Transformed(const Cxyz<float>& p) const;
    void SubdivideArc(bool clockwise, const Cxyz<float>& start, const Cxy<float>& centre,
                      const Cxyz<float>& end, float radius);
    void SubdivideVerticalArc(const Cxyz<double>& start, const Cxyz<double>& centre,
                              const Cxyz<double>& end, const Cxyz<double>& normal, double radius);

    static constexpr std::size_t kBlockBytes = 64 * 1024;

    CCompressedTextFile m_file;
    std::string m_pending;
    TArray<Cxyz<float>> m_triangleVertices;
    TArray<Cxyz<float>> m_lineVertices;
    double m_toolAngles[3] = {0, 0, 0};
    Quaternion m_rotation{0, 0, 0, 1};
    std::vector<VRMLViewpoint> m_viewpoints;
    std::string m_fileName;
    CEntityDatabase& m_database;
    int m_exceptionsAtStart;  // uncaught exceptions when the writer was made
};

// A real as fixed-point text with 15 decimals.
std::string FormatVRMLNumber(double value);
