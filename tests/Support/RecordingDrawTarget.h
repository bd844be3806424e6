/*
 * Turns each drawing call into a line of text in calls, in the order the calls arrive, through the
 * shared formatters Point, Number and Record. Most overrides that draw lines, arcs and triangles
 * or set state then hand the same arguments to the base class, while markers, circles, solids,
 * labels and grid polylines are only recorded. What the text leaves out of some calls, such as
 * colours and a cone's axis, goes into side lists filled in the same order. The wording of the
 * lines is what tests compare, so changing a format changes their expected text.
 */
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Display/TessDisplay.h"
#include "Geometry/GridC.h"

// A drawing target that writes down what it is asked to draw, one line of
// text a call, so that tests can compare what an evaluator drew; the calls
// of the OpenGL target also reach GL, into whatever context is current.
class CRecordingDrawTarget : public CTessDisplay
{
public:
    // The database goes straight to the base class; it may be left out.
    explicit CRecordingDrawTarget(CEntityDatabase* database = nullptr) : CTessDisplay(database) {}

    using CTessDisplay::DrawLine;
    // The override would hide the base class's other DrawLine overloads from callers of this class
    // without the using declaration above.
    void DrawLine(const Cxyz<float>& a, const Cxyz<float>& b, bool continuing, std::int32_t element,
                  const Cxyz<float>& da, const Cxyz<float>& db) override
    {
        std::string line = "line " + Point(a) + " " + Point(b) + (continuing ? " continuing" : "") +
                           " e" + std::to_string(element);
        // The directions at the ends are written only when one of them is not +Z, and then both
        // are: a plain line reads "line (0, 0, 0) (1, 0, 0) e5".
        if (!(da == Cxyz<float>{0, 0, 1}) || !(db == Cxyz<float>{0, 0, 1}))
            line += " " + Point(da) + " " + Point(db);
        Record(line);
        CTessDisplay::DrawLine(a, b, continuing, element, da, db);
    }
    void DrawArc(bool clockwise, const Cxyz<float>& a, const Cxyz<float>& c, const Cxyz<float>& b,
                 bool continuing, std::int32_t element, const Cxyz<float>& da,
                 const Cxyz<float>& db) override
    {
        // The element and the end directions are passed on but not written, so two arcs that
        // differ in these alone leave the same line.
        Record(std::string(clockwise ? "arc cw " : "arc ccw ") + Point(a) + " " + Point(c) + " " +
               Point(b) + (continuing ? " continuing" : ""));
        CTessDisplay::DrawArc(clockwise, a, c, b, continuing, element, da, db);
    }
    void DrawVerticalArc(bool sense, const Cxyz<double>& a, const Cxyz<double>& c,
                         const Cxyz<double>& b, bool continuing, std::int32_t element,
                         const Cxyz<double>& da, const Cxyz<double>& db) override
    {
        Record(std::string(sense ? "vertical arc + " : "vertical arc - ") + Point(a) + " " +
               Point(c) + " " + Point(b) + (continuing ? " continuing" : ""));
        CTessDisplay::DrawVerticalArc(sense, a, c, b, continuing, element, da, db);
    }
    void DrawTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                      std::uint32_t mode, std::int32_t element) override
    {
        Record("triangle " + Point(a) + " " + Point(b) + " " + Point(c) + " m" +
               std::to_string(mode) + " e" + std::to_string(element));
        CTessDisplay::DrawTriangle(a, b, c, mode, element);
    }
    void DrawTriangleWithNormals(const Cxyz<float>& a, const Cxyz<float>& na, const Cxyz<float>& b,
                                 const Cxyz<float>& nb, const Cxyz<float>& c, const Cxyz<float>& nc,
                                 std::uint32_t mode, std::int32_t element) override
    {
        // The normals stay out of the text; only the word "smooth" tells this call from a plain
        // triangle.
        Record("smooth triangle " + Point(a) + " " + Point(b) + " " + Point(c) + " m" +
               std::to_string(mode) + " e" + std::to_string(element));
        CTessDisplay::DrawTriangleWithNormals(a, na, b, nb, c, nc, mode, element);
    }
    void DrawShadedTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                            const Cxyz<float>& na, const Cxyz<float>& nb, const Cxyz<float>& nc,
                            bool useNormals, bool showNormals) override
    {
        Record("shaded triangle " + Point(a) + " " + Point(b) + " " + Point(c) +
               (useNormals ? " normals" : "") + (showNormals ? " shown" : ""));
        CTessDisplay::DrawShadedTriangle(a, b, c, na, nb, nc, useNormals, showNormals);
    }
    bool SelectElementColor(std::int32_t element) override
    {
        Record("select e" + std::to_string(element));
        // The base class's answer is returned unchanged, so a caller branches as it would without
        // the recording.
        return CTessDisplay::SelectElementColor(element);
    }
    void SetDisplayStyle(std::int32_t style) override
    {
        Record("style " + std::to_string(style));
        CTessDisplay::SetDisplayStyle(style);
    }
    void SetModelRotation(float a, float b, float c) override
    {
        // A zero rotation leaves no line, yet it is still passed on, so that it can replace an
        // earlier one in the base class.
        if (a != 0 || b != 0 || c != 0)
            Record("rotation " + Point(Cxyz<float>{a, b, c}));
        CTessDisplay::SetModelRotation(a, b, c);
    }
    void DrawMarker(const Cxyz<float>& p, float radius, std::int32_t element) override
    {
        // The radius goes through std::to_string, which writes six decimals, 2.5 as "2.500000",
        // where Number writes "2.5".
        Record("marker " + Point(p) + " " + std::to_string(radius) + " e" +
               std::to_string(element));
    }
    void DrawOrientedMarker(const Cxyz<float>& p, const Cxyz<float>& d) override
    {
        Record("oriented marker " + Point(p) + " " + Point(d));
    }
    void DrawCircle(const Cxyz<float>& c, const Cxyz<float>& axis, float radius,
                    std::int32_t element) override
    {
        Record("circle " + Point(c) + " " + Point(axis) + " " + std::to_string(radius) + " e" +
               std::to_string(element));
    }
    void DrawSectionCone(std::int32_t kind, const Cxyz<double>& base, const Cxyz<double>& direction,
                         double length, double baseRadius, double endRadius, std::int32_t slices,
                         std::int32_t stacks, std::int32_t element) override
    {
        // Slices and stacks are joined as in "16x1", after the length and the two radii.
        Record("section cone k" + std::to_string(kind) + " " + Point(base) + " " +
               Point(direction) + " " + Number(length) + " " + Number(baseRadius) + " " +
               Number(endRadius) + " " + std::to_string(slices) + "x" + std::to_string(stacks) +
               " e" + std::to_string(element));
    }
    void DrawElementDisk(std::int32_t style, const Cxyz<double>& c, const Cxyz<double>& normal,
                         double inner, double outer, std::int32_t element) override
    {
        Record("element disk k" + std::to_string(style) + " " + Point(c) + " " + Point(normal) +
               " " + Number(inner) + " " + Number(outer) + " e" + std::to_string(element));
    }
    void DrawElementTorus(std::int32_t style, const Cxyz<double>& c, const Cxyz<double>& axis,
                          double tube, double ring, double endAngle, std::int32_t element) override
    {
        Record("element torus k" + std::to_string(style) + " " + Point(c) + " " + Point(axis) +
               " " + Number(tube) + " " + Number(ring) + " " + Number(endAngle) + " e" +
               std::to_string(element));
    }
    void DrawSolidDisc(const Cxyz<double>& c, const Cxyz<double>& normal, double radius,
                       std::int32_t element) override
    {
        Record("solid disc " + Point(c) + " " + Point(normal) + " " + Number(radius) + " e" +
               std::to_string(element));
    }
    void DrawSphere(const Cxyz<double>& c, double radius, float red, float green, float blue,
                    float alpha) override
    {
        Record("sphere " + Point(c) + " " + std::to_string(radius));
        // Spheres, disks and cones share this list, so a colour's index is the call's place among
        // those three kinds together, not within its own kind.
        colours.push_back({red, green, blue, alpha});
    }
    void DrawDisk(const Cxyz<double>& c, const Cxyz<double>&, double radius, float red, float green,
                  float blue) override
    {
        Record("disk " + Point(c) + " " + std::to_string(radius));
        // The call has no alpha; an opaque 1 fills the fourth place. The normal is not recorded.
        colours.push_back({red, green, blue, 1.0f});
    }
    void DrawCone(const Cxyz<double>& apex, const Cxyz<double>& axis, double endRadius,
                  double height, float red, float green, float blue) override
    {
        Record("cone " + Point(apex) + " " + std::to_string(height));
        // The axis and end radius are kept as numbers here, because the line holds only the apex
        // and the height.
        cones.push_back({axis, endRadius});
        colours.push_back({red, green, blue, 0.2f});
    }
    void DrawLabel(const Cxyz<double>& anchor, const std::string& text, double, double, double,
                   float red, float green, float blue) override
    {
        // The three unnamed numbers of the call leave no trace in the record.
        Record("label " + Point(anchor) + " " + text);
        labelColours.push_back({red, green, blue, 1.0f});
    }
    void DrawPoint(const Cxyz<float>& p, std::int32_t element) override
    {
        Record("point " + Point(p) + " e" + std::to_string(element));
        CTessDisplay::DrawPoint(p, element);
    }
    void SetLineStipple(bool on, std::int32_t factor, std::uint16_t pattern) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(pattern));
        // Factor and pattern are written only when stippling is turned on: factor 2 with pattern
        // 0x00FF gives "stipple 2 0x00FF".
        Record(on ? "stipple " + std::to_string(factor) + " " + text : std::string("stipple off"));
        CTessDisplay::SetLineStipple(on, factor, pattern);
    }
    void DrawArrowHead() override { Record("arrow head"); }
    void EndPrimitive() override
    {
        Record("end");
        CTessDisplay::EndPrimitive();
    }
    void SetElementKeys(const EntityList& keys) override
    {
        // Only the number of keys is written, not which entities they are.
        Record("element keys " + std::to_string(keys.Size()));
        CTessDisplay::SetElementKeys(keys);
    }
    void DrawPlanarGridPolyline(std::span<const std::pair<double, double>> pairs, const CGrid& grid,
                                std::int32_t gridCount, std::int32_t gridIndex) override
    {
        // The line gives the number of pairs, not their coordinates, then the grid's codes in
        // order: "grid 0/3 over 4: 1 2".
        std::string line = "grid " + std::to_string(gridIndex) + "/" + std::to_string(gridCount) +
                           " over " + std::to_string(pairs.size()) + ":";
        for (const CGridVal& code : grid.codes)
            line += " " + std::to_string(code.code);
        Record(line);
    }

    // The calls of one kind, by the first word of their line.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }

    std::vector<std::string> calls;
    // The colours of the spheres, disks and cones, in drawing order (alpha
    // as drawn), and of the labels.
    std::vector<std::array<float, 4>> colours;
    std::vector<std::array<float, 4>> labelColours;
    // One entry for each DrawCone call, in the order of the "cone" lines.
    struct SCone
    {
        Cxyz<double> axis;
        double endRadius;
    };
    std::vector<SCone> cones;

protected:
    // Takes float and double points alike; a float widens to double without change, so equal
    // values read the same from either.
    template <class T> static std::string Point(const Cxyz<T>& p)
    {
        return "(" + Number(p.x) + ", " + Number(p.y) + ", " + Number(p.z) + ")";
    }
    static std::string Number(double v)
    {
        char text[32];
        // Six significant digits without trailing zeros: this hides the rounding noise of floats,
        // 0.1f reading "0.1", but also differences beyond the sixth digit. A negative zero reads
        // "-0", which does not match "0".
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    void Record(std::string line) { calls.push_back(std::move(line)); }
};
