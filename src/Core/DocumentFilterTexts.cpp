#include <string>

#include "Core/Messages.h"

namespace {
// The numbered versions of the Marlstone and Veldra files, *.1 up to *.450.
std::string NumberedPatterns()
{
    std::string patterns;
    for (int i = 1; i <= 450; ++i)
        patterns += "*." + std::to_string(i) + ";";
    return patterns;
}
}  // namespace

// Built on the first call: the numbered patterns are made at run time, and the
// load sequence may ask before this file's own statics are initialised.
std::span<const SMessageText> DocumentFilterTexts()
{
    static const std::string kMarlstone = "\nMarlstone Files (*.g.*)\n*.g;" + NumberedPatterns();
    static const std::string kVeldra =
        "\nVeldra Files (*.prt.*;*.asm.*;*.xpr;*.xas)\n*.prt;*.asm;*.xpr;*.xas;" +
        NumberedPatterns();

    // Document filters: the kind's name, its description for file dialogs and
    // its patterns, separated by line feeds.
    static const SMessageText kDocumentFilterTexts[] = {
        {kMsgFilterIges, "IGES Geometry\nIGES Files (*.igs;*.ige;*.iges)\n*.igs;*.ige;*.iges"},
        {kMsgFilterVda, "VDA Geometry\nVDA Files (*.vda)\n*.vda"},
        {kMsgFilterMacro, "\nMacro Files (*.mco)\n*.mco"},
        {kMsgFilterClData, "\nCLD Files (*.cld)\n*.cld"},
        {kMsgFilterStl, "STL Model\nSTL Files (*.stl)\n*.stl"},
        {kMsgFilterRichText, "\nRich Text Format documents (*.rtf)\n*.rtf"},
        {kMsgFilterText, "\nText documents (*.txt)\n*.txt"},
        {kMsgFilterBitmap, "\nWindows Bitmap (*.bmp)\n*.bmp"},
        {kMsgFilterEntityArchive, "Entity Archive\nEntity Archives (*.hba;*.tpa)\n*.hba;*.tpa"},
        {kMsgFilterPng, "\nPortable Network Graphics (*.png)\n*.png"},
        {kMsgFilterApt, "APT Language\nAPT Files (*.apt)\n*.apt"},
        {kMsgFilterRaw, "RAW Model\nRAW Files (*.raw)\n*.raw"},
        {kMsgFilterMetafile, "\nEnhanced metafile (*.emf)\n*.emf"},
        {kMsgFilterDatabase, "Kavrel Database\nKavrel Databases (*.dtb;*.hdb)\n*.dtb;*.hdb"},
        {kMsgFilterVrml, "\nVRML (*.wrl)\n*.wrl"},
        {kMsgFilterCatiaV4,
         "\nCatia Files (*.exp;*.model;*.mod;*.dlv;*.cat)\n*.exp;*.model;*.mod;*.dlv;*.cat"},
        {kMsgFilterTri, "TRI File\nTRI Files (*.tri)\n*.tri"},
        {kMsgFilterTtr, "TTR File\nTTR Files (*.ttr)\n*.ttr"},
        {kMsgFilterRegistry, "\nRegistry Files (*.reg)\n*.reg"},
        {kMsgFilterMachiningTriangles, "Machining Triangles\nMachining Triangles (*.hmt)\n*.hmt"},
        {kMsgFilterParasolid,
         "\nParasolid Files (*.x_t;*.x_b;*.p_t;*.p_b)\n*.x_t;*.x_b;*.p_t;*.p_b"},
        {kMsgFilterCatiaV5, "\nCatia v5 Files (*.CATPart;*.CATProduct)\n*.CATPart;*.CATProduct"},
        {kMsgFilterSolidWorks,
         "\nSolidWorks Files (*.sldprt;*.sldasm;*.slddrw)\n*.sldprt;*.sldasm;*.slddrw"},
        {kMsgFilterMarlstone, kMarlstone.c_str()},
        {kMsgFilterStep, "\nSTEP Files (*.stp;*.step)\n*.stp;*.step"},
        {kMsgFilterVeldra, kVeldra.c_str()},
    };
    return kDocumentFilterTexts;
}
