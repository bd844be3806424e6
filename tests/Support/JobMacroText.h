#pragma once
#include <iomanip>
#include <sstream>
#include <string>

// Texts of the job macros the whole-job tests write for kavrel.

// A number as the macro reads it back unchanged to the tests' precision.
inline std::string MacroNumber(double v)
{
    std::ostringstream text;
    text << std::setprecision(10) << v;
    return text.str();
}

// The lines of a job's main that load the model file, keep its top-level
// surfaces and tessellate them within 0.002 mm, into ekSurfaces.
inline std::string MacroTessellatedModel(const std::string& model)
{
    return "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", \"SuppressDialogs\"], "
           "[s: Quoted(\"" +
           model +
           "\"), \"true\"]);\n"
           "    entity ekTop = Plan(5155, [s: \"Entities\"], [e: ekLoader], [s: ], [s: ]);\n"
           "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekTop], [s: \"Tolerance\"], "
           "[s: \"0.002\"]);\n";
}

// A parameter text that is a string value: the macro's Quoted of it.
inline std::string MacroQuoted(const std::string& text)
{
    return "Quoted(\"" + text + "\")";
}
