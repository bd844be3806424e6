#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Display/TessDisplayDrawBase.h"
#include "Geometry/GridC.h"

// A drawing target that writes down what it is asked to draw, one line of
// text a call, so that tests can compare what an evaluator drew.
class CRecordingDrawTarget : public CTessDisplayDrawBase
{
public:
    void DrawLine(const Cxyz<float>& a, const Cxyz<float>& b, bool continuing,
                  std::int32_t element) override
    {
        Record("line " + Point(a) + " " + Point(b) + (continuing ? " continuing" : "") + " e" +
               std::to_string(element));
    }
    void DrawMarker(const Cxyz<float>& p, float radius, std::int32_t element) override
    {
        Record("marker " + Point(p) + " " + std::to_string(radius) + " e" +
               std::to_string(element));
    }
    void DrawOrientedMarker(const Cxyz<float>& p, const Cxyz<float>& d) override
    {
        Record("oriented marker " + Point(p) + " " + Point(d));
    }
    void DrawTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c) override
    {
        Record("triangle " + Point(a) + " " + Point(b) + " " + Point(c));
    }
    void DrawCircle(const Cxyz<float>& c, const Cxyz<float>& axis, float radius,
                    std::int32_t element) override
    {
        Record("circle " + Point(c) + " " + Point(axis) + " " + std::to_string(radius) + " e" +
               std::to_string(element));
    }
    void DrawSphere(const Cxyz<double>& c, double radius, float, float, float, float) override
    {
        Record("sphere " + Point(c) + " " + std::to_string(radius));
    }
    void DrawDisk(const Cxyz<double>& c, const Cxyz<double>&, double radius, float, float,
                  float) override
    {
        Record("disk " + Point(c) + " " + std::to_string(radius));
    }
    void DrawCone(const Cxyz<double>& apex, const Cxyz<double>&, double, double height, float,
                  float, float) override
    {
        Record("cone " + Point(apex) + " " + std::to_string(height));
    }
    void DrawLabel(const Cxyz<double>& anchor, const std::string& text, double, double, double,
                   float, float, float) override
    {
        Record("label " + Point(anchor) + " " + text);
    }
    void DrawArrowHead() override { Record("arrow head"); }
    void EndPrimitive() override { Record("end"); }
    void SetElementKeys(const EntityList& keys) override
    {
        Record("element keys " + std::to_string(keys.Size()));
    }
    void DrawPlanarGridPolyline(std::span<const std::pair<double, double>> pairs, const CGrid& grid,
                                std::int32_t gridCount, std::int32_t gridIndex) override
    {
        std::string line = "grid " + std::to_string(gridIndex) + "/" + std::to_string(gridCount) +
                           " over " + std::to_string(pairs.size()) + ":";
        for (const CGridVal& code : grid.codes)
            line += " " + std::to_string(code.code);
        Record(line);
    }

    std::vector<std::string> calls;

private:
    template <class T> static std::string Point(const Cxyz<T>& p)
    {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
               ")";
    }
    void Record(std::string line) { calls.push_back(std::move(line)); }
};
