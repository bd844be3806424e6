/*
 * Shared helpers for the macro tests: an environment with a message-collecting sink, a printer
 * that turns a syntax tree into one line of text, and scoped objects for temporary files and the
 * current folder. DumpNode and DumpList call each other to walk a tree, so a test can compare a
 * whole parse with a single string. The two folder classes undo their effect on destruction, which
 * makes the order of their declaration in a test matter.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/ValueList.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/SyntaxTree.h"
#include "Platform/Utf16.h"

// Keeps every message line an environment reports, in order.
class CCollectingMacroSink : public IMacroMessageSink
{
public:
    // Reached from the environment through the sink pointer it was given. Lines add up until a
    // test clears them.
    void MacroMessage(const CString& line) override { lines.push_back(line); }

    std::vector<std::string> lines;
};

// An environment with the library's built-ins whose messages are collected.
struct SMacroFixture
{
    // The sink has to stay ahead of the environment: members are built in this order and destroyed
    // in reverse, so the sink outlives the environment that holds its address.
    CCollectingMacroSink sink;
    CMacroEnvironment environment{nullptr, &sink};
};

// A node tree in prefix form: (- (- 1 2) 3); variables by name, calls as
// name(arguments), literal lists as [i: items].
inline std::string DumpNode(const CMacroNode* node);

// Puts a single space between items and none at the ends, so an empty list gives an empty text.
inline std::string DumpList(const CNodeList& nodes)
{
    std::string text;
    for (const CMacroNodePtr& node : nodes) {
        if (!text.empty())
            text += ' ';
        text += DumpNode(node.get());
    }
    return text;
}

inline std::string DumpNode(const CMacroNode* node)
{
    // Optional parts come here as null: an if without else prints as (if c s -), a return without
    // value as (return -).
    if (!node)
        return "-";
    // The operands come through the base class CMacroOperands, so one lambda serves the
    // arithmetic, comparison and logical nodes.
    auto binary = [](const char* op, const CMacroOperands& n) {
        return std::string("(") + op + " " + DumpNode(&n.Left()) + " " + DumpNode(&n.Right()) + ")";
    };
    // Conversions the check inserted are shown as their operand.
    if (auto* n = dynamic_cast<const CMacroConversionNode*>(node))
        return DumpNode(&n->Operand());
    if (auto* n = dynamic_cast<const CMacroVariableNode*>(node))
        return n->Symbol()->name;
    // The first cast that succeeds decides the text. As dynamic_cast also accepts derived classes,
    // a node class derived from another one tested here must be tested ahead of its base.
    if (auto* n = dynamic_cast<const CMacroLiteralNode*>(node)) {
        // Reads the first element without a check, so a string literal must hold one.
        if (auto* s = AsStringList(&n->Value()))
            return "\"" + s->Elements().front() + "\"";
        // Cuts the four characters "[i: " and the closing bracket: "[i: 1]" has 6 characters, so 6
        // - 5 = 1 character is taken from position 4, giving "1".
        const CString text = n->Value().ToText();  // [i: 1]
        return text.substr(4, text.size() - 5);
    }
    if (auto* n = dynamic_cast<const CMacroLiteralListNode*>(node))
        return "[" + GetTypeLetter(n->Type().code) + ": " + DumpList(n->Elements()) + "]";
    if (auto* n = dynamic_cast<const CMacroFunctionCallNode*>(node))
        return n->Function()->name + "(" + DumpList(n->Arguments()) + ")";
    if (auto* n = dynamic_cast<const CMacroMinusNode*>(node))
        return "(neg " + DumpNode(&n->Operand()) + ")";
    if (auto* n = dynamic_cast<const CMacroNotNode*>(node))
        return "(! " + DumpNode(&n->Operand()) + ")";
    if (auto* n = dynamic_cast<const CMacroAddNode*>(node))
        return binary("+", *n);
    if (auto* n = dynamic_cast<const CMacroSubtractNode*>(node))
        return binary("-", *n);
    if (auto* n = dynamic_cast<const CMacroMultiplyNode*>(node))
        return binary("*", *n);
    if (auto* n = dynamic_cast<const CMacroDivideNode*>(node))
        return binary("/", *n);
    if (auto* n = dynamic_cast<const CMacroModulusNode*>(node))
        return binary("%", *n);
    if (auto* n = dynamic_cast<const CMacroEqualToNode*>(node))
        return binary("==", *n);
    if (auto* n = dynamic_cast<const CMacroNotEqualToNode*>(node))
        return binary("!=", *n);
    if (auto* n = dynamic_cast<const CMacroLessThanNode*>(node))
        return binary("<", *n);
    if (auto* n = dynamic_cast<const CMacroLessThanEqualToNode*>(node))
        return binary("<=", *n);
    if (auto* n = dynamic_cast<const CMacroGreaterThanNode*>(node))
        return binary(">", *n);
    if (auto* n = dynamic_cast<const CMacroGreaterThanEqualToNode*>(node))
        return binary(">=", *n);
    if (auto* n = dynamic_cast<const CMacroAndNode*>(node))
        return binary("&&", *n);
    if (auto* n = dynamic_cast<const CMacroOrNode*>(node))
        return binary("||", *n);
    if (auto* n = dynamic_cast<const CMacroConditionalNode*>(node))
        return "(? " + DumpNode(&n->Condition()) + " " + DumpNode(&n->ThenValue()) + " " +
               DumpNode(&n->ElseValue()) + ")";
    if (auto* n = dynamic_cast<const CMacroDripAssignmentNode*>(node))
        return "(+= " + DumpNode(&n->Target()) + " " + DumpNode(&n->Value()) + ")";
    if (auto* n = dynamic_cast<const CMacroAssignmentNode*>(node))
        return "(= " + DumpNode(&n->Target()) + " " + DumpNode(&n->Value()) + ")";
    if (auto* n = dynamic_cast<const CMacroVariableDeclarationNode*>(node))
        return "(decl " + DumpList(n->Declarators()) + ")";
    if (auto* n = dynamic_cast<const CMacroBlockNode*>(node))
        return "{" + DumpList(n->Statements()) + "}";
    if (auto* n = dynamic_cast<const CMacroIfNode*>(node))
        return "(if " + DumpNode(&n->Condition()) + " " + DumpNode(&n->ThenStatement()) + " " +
               DumpNode(n->ElseStatement()) + ")";
    if (auto* n = dynamic_cast<const CMacroWhileNode*>(node))
        return "(while " + DumpNode(&n->Condition()) + " " + DumpNode(&n->Body()) + ")";
    // The body comes before the condition, in the order they run, unlike in the while form.
    if (auto* n = dynamic_cast<const CMacroDoNode*>(node))
        return "(do " + DumpNode(&n->Body()) + " " + DumpNode(&n->Condition()) + ")";
    if (auto* n = dynamic_cast<const CMacroForNode*>(node))
        return "(for " + DumpNode(&n->Variable()) + " " + DumpNode(&n->List()) + " " +
               DumpNode(&n->Body()) + ")";
    if (auto* n = dynamic_cast<const CMacroReturnNode*>(node))
        return "(return " + DumpNode(n->Value()) + ")";
    // A node class without a branch above shows as "?" in the compared text instead of stopping
    // the dump.
    return "?";
}

// A fresh folder under the system's temporary folder, removed with its files
// when the object goes.
class CTemporaryFolder
{
public:
    CTemporaryFolder()
    {
        // mkdtemp replaces the six X in place and creates the folder, so it needs a writable
        // buffer, and the path is taken over only on success.
        std::string pattern = (std::filesystem::temp_directory_path() / "macroXXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~CTemporaryFolder()
    {
        // The overload with an error code does not report a failed removal by throwing, which in a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the same folder a second time, while the other object still used it.
    CTemporaryFolder(const CTemporaryFolder&) = delete;
    CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // Writes bytes as they are; answers the file's path.
    std::string WriteBytes(const std::string& name, const std::string& bytes) const
    {
        // The name may contain a subfolder, but that must exist already, as opening a stream
        // creates no folders.
        const std::filesystem::path path = m_path / name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are written
        // out before the path is handed back.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // Writes text as UTF-16 little-endian with its byte-order mark.
    std::string WriteUtf16(const std::string& name, const std::string& text) const
    {
        // Mark and units go low byte first: "b" becomes FF FE 62 00.
        std::string bytes = "\xFF\xFE";
        for (const char16_t unit : ToUtf16(text)) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return WriteBytes(name, bytes);
    }

private:
    std::filesystem::path m_path;
};

// Makes the folder current for the scope: the macro search path of the
// program settings starts with the current folder.
class CScopedCurrentFolder
{
public:
    // The old folder is saved in the initializer, before the body changes it. The current folder
    // belongs to the whole process, so nested scopes must end in reverse order.
    explicit CScopedCurrentFolder(const std::filesystem::path& folder)
        : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CScopedCurrentFolder() { std::filesystem::current_path(m_previous); }
    CScopedCurrentFolder(const CScopedCurrentFolder&) = delete;
    CScopedCurrentFolder& operator=(const CScopedCurrentFolder&) = delete;

private:
    std::filesystem::path m_previous;
};
