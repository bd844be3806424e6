/*
 * Copies a library header record into a DETKFileHeader and turns that copy into label and value
 * rows for display. Fill has to run before Rows, since Rows reads the stored header and never the
 * library's record. Length and angle units are turned into message text while filling, whereas the
 * two conversion factors stay numbers until the rows are built.
 */
#include "DETKGeometry/DETKFileProperties.h"

#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "DETKGeometry/DETKMessages.h"
#include "DETKGeometry/DETKRecords.h"

namespace {
// Builds each CString from its std::string through the iterator-range constructor, so order and
// length match the source list.
std::vector<CString> Texts(const std::vector<std::string>& list)
{
    return {list.begin(), list.end()};
}

CString Conversion(double value)
{
    return FormatFixed(value, 15, false, DecimalPoint, true, false);
}
}  // namespace

void DETKFileHeader::Fill(const SDetkHeader* header)
{
    if (!header)
        return;
    descriptions = Texts(header->descriptions);
    // Each count is taken from the list just copied, so the assignment must come after it; the two
    // then agree, with 0 for an empty list.
    descriptionCount = static_cast<std::int32_t>(descriptions.size());
    authors = Texts(header->authors);
    authorCount = static_cast<std::int32_t>(authors.size());
    organisations = Texts(header->organisations);
    organisationCount = static_cast<std::int32_t>(organisations.size());
    schemaIdentifiers = Texts(header->schemaIdentifiers);
    schemaIdentifierCount = static_cast<std::int32_t>(schemaIdentifiers.size());
    implementationLevel = header->implementationLevel;
    name = header->name;
    timeStamp = header->timeStamp;
    preprocessorVersion = header->preprocessorVersion;
    originatingSystem = header->originatingSystem;
    authorization = header->authorization;
    lengthConversion = header->lengthConversion;
    angleConversion = header->angleConversion;
    const auto millimetres = [&] {
        lengthUnit = MessageText(kMsgUnitMillimetresAlt);
        lengthUnitCode = 2;
    };
    const auto inches = [&] {
        lengthUnit = MessageText(kMsgUnitInches);
        lengthUnitCode = 1;
    };
    // A unit record takes precedence: unitName is compared only when the record is null. Kind 12
    // with name code 26 gives millimetres and code 2, while kind 17 gives inches and code 1
    // whatever its name code. The names must match exactly, so "mm" is not taken for "MM".
    if (const SDetkUnit* unit = header->lengthUnit) {
        if (unit->kind == 12 && unit->nameCode == 26)
            millimetres();
        else if (unit->kind == 17)
            inches();
    } else if (header->unitName == "MM") {
        millimetres();
    } else if (header->unitName == "INCH") {
        inches();
    }
    // Only name code 24 gives a text; a missing unit or another code clears the field.
    angleUnit = header->angleUnit && header->angleUnit->nameCode == 24
                    ? MessageText(kMsgDETKRadians)
                    : CString();
    fileVersion = header->fileVersion;
}

CString DETKFileProperties::Caption()
{
    return MessageText(kMsgDETKFileProperties);
}

std::vector<DETKFileProperties::SRow> DETKFileProperties::Rows() const
{
    std::vector<SRow> rows;
    // Adds its row even when the value is empty, unlike the list helper below.
    const auto one = [&](int label, const CString& value) {
        rows.emplace_back(MessageText(label), value);
    };
    const auto list = [&](int label, const std::vector<CString>& values) {
        // Three authors give the label beside the first and empty labels beside the other two.
        for (std::size_t i = 0; i < values.size(); ++i)
            rows.emplace_back(i == 0 ? MessageText(label) : CString(), values[i]);
    };
    one(kMsgDETKRowName, header.name);
    list(kMsgDETKRowDescription, header.descriptions);
    list(kMsgDETKRowAuthors, header.authors);
    list(kMsgDETKRowOrganization, header.organisations);
    one(kMsgDETKRowTimeStamp, header.timeStamp);
    one(kMsgDETKRowImplementationLevel, header.implementationLevel);
    one(kMsgDETKRowOriginatingSystem, header.originatingSystem);
    one(kMsgDETKRowPreprocessorVersion, header.preprocessorVersion);
    one(kMsgDETKRowFileVersion, header.fileVersion);
    one(kMsgDETKRowAuthorization, header.authorization);
    list(kMsgDETKRowSchemaIdentifiers, header.schemaIdentifiers);
    one(kMsgDETKRowLengthUnit, header.lengthUnit);
    one(kMsgDETKRowAngleUnit, header.angleUnit);
    one(kMsgDETKRowLengthConversion, Conversion(header.lengthConversion));
    one(kMsgDETKRowAngleConversion, Conversion(header.angleConversion));
    return rows;
}
