/*
 * Builds the nodes of the macro syntax tree and checks their types before a run. Constructors take
 * over their child nodes, DeclareAsLocal and DeclareAsGlobal give a variable's symbol its kind and
 * type, and Check then walks from the operands up, so that a parent can judge the types its
 * children have settled. Declaring must come before checking, because a variable whose symbol has
 * no kind yet fails its check. Where codes differ but convert implicitly, ConvertOperand puts a
 * conversion node in the child's place, so a parent must read the child's type again afterwards.
 * The return type handed down through the calls to Check is there for the return statements
 * inside. Faults are reported to the environment at the node's source place, and the answer false
 * stops the enclosing checks.
 */
#include "Macro/SyntaxTree.h"

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/ValueList.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroFunction.h"
#include "Macro/MacroMessages.h"
#include "Macro/MacroType.h"
#include "Macro/MacroValues.h"

namespace {
constexpr CMacroType kConstantSingletBool{MACRO_FLAG_CONST | MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
constexpr CMacroType kSingletBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
// The target for operands of the logical operators, which have already passed the singlet test. It
// has no singlet flag itself, so an operand converted to it no longer counts as a singlet; the
// singlet test therefore has to come first.
constexpr CMacroType kBoolList{0, MACRO_TYPE_BOOL};
constexpr CMacroType kConstantSingletReal{MACRO_FLAG_CONST | MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};

// Marks the result of an operator or call as constant. The assignment checks refuse a target with
// this flag, so a computed value such as a + b cannot be assigned to.
CMacroType WithConstant(CMacroType type)
{
    type.flags |= MACRO_FLAG_CONST;
    return type;
}

// A type as a declaration writes it, without const or reference.
CString WrittenType(const CMacroType& type)
{
    return GetTypeSourceText({type.flags & ~(MACRO_FLAG_REFERENCE | MACRO_FLAG_CONST), type.code});
}

bool IsSinglet(const CMacroNode& node)
{
    return node.Type().Has(MACRO_FLAG_SINGLET);
}

// The implicit conversions between codes: only among bool, int and real.
bool IsConvertibleCode(std::uint32_t from, std::uint32_t to)
{
    // Equal codes answer false here, so callers must compare the codes first and ask only when
    // they differ, as ConvertOperand does.
    switch (to) {
    case MACRO_TYPE_BOOL:
        return from == MACRO_TYPE_INT || from == MACRO_TYPE_REAL;
    case MACRO_TYPE_INT:
        return from == MACRO_TYPE_REAL || from == MACRO_TYPE_BOOL;
    case MACRO_TYPE_REAL:
        return from == MACRO_TYPE_INT || from == MACRO_TYPE_BOOL;
    default:
        return false;
    }
}
}  // namespace

// The answer for a node that names no variable. The variable node overrides this pair to do the
// declaring, while conversions and assignments pass the request on to the node they hold.
bool CMacroNode::DeclareAsLocal(const CMacroType&)
{
    return false;
}

bool CMacroNode::DeclareAsGlobal(const CMacroType&)
{
    return false;
}

// A node kind without an evaluation of its own ends the run with an error at its source place.
// There is no value to return because RaiseAtNode leaves by throwing.
bool CMacroNode::Evaluate(CMacroRuntimeContext&)
{
    RaiseAtNode();
}

void CMacroNode::RaiseAtNode() const
{
    ThrowMacroRuntimeException(m_sourceName, m_sourceLine);
}

// Only the first type given is kept: a type counts as unset while its flags are 0 and its code is
// unknown. A variable typed by its declaration thus keeps that type when Check offers the
// symbol's, and checking a node again does not change it.
void CMacroNode::TakeType(const CMacroType& type)
{
    if (m_type.flags == 0 && m_type.code == MACRO_TYPE_UNKNOWN)
        m_type = type;
}

// Makes an operand fit the target type, or reports why it cannot. The operand is the parent's own
// pointer, so wrapping it changes the tree in place. Codes are compared first, then the shape: one
// value may stand where a list is wanted, but not the reverse. The constant flag is not tested at
// all, so a literal int, a constant singlet, fits a plain singlet int without a new node.
bool CMacroNode::ConvertOperand(CMacroEnvironment& environment, CMacroNodePtr& operand,
                                const CMacroType& target)
{
    const CMacroType source = operand->Type();
    if (source == target)
        return true;
    bool convertible = true;
    if (source.code != target.code) {
        convertible = IsConvertibleCode(source.code, target.code);
        // The warning comes before the shape tests, so a list of reals given where one int is
        // wanted produces both this warning and the errors below.
        if (convertible && source.code == MACRO_TYPE_REAL && target.code == MACRO_TYPE_INT)
            environment.WarnRealToInt(m_sourceName, m_sourceLine);
    }
    // A list cannot become one value, nor an unsorted value a sorted list.
    const bool listForValue =
        convertible && !source.Has(MACRO_FLAG_SINGLET) && target.Has(MACRO_FLAG_SINGLET);
    if (listForValue)
        convertible = false;
    // This also refuses a single value for a sorted list unless its type carries the sorted flag;
    // only the flag is looked at, not the number of values.
    if (convertible && !source.Has(MACRO_FLAG_SORTED) && target.Has(MACRO_FLAG_SORTED))
        convertible = false;
    if (!convertible) {
        ReportError(environment, MessageText(kMsgCannotConvert, GetTypeDescription(source).c_str(),
                                             GetTypeDescription(target).c_str()));
        // The types' names say "entity" of both: what to change is the
        // list's, told as a declaration writes it.
        if (listForValue) {
            const CString list = WrittenType(source);
            ReportError(environment, MessageText(kMsgListWhereOneValue, list.c_str(),
                                                 WrittenType(target).c_str(), list.c_str()));
        }
        return false;
    }
    // Only a change of code needs work at run time. When just the flags differ, the operand stays
    // as it is and keeps its own type, so afterwards its type need not equal the target.
    if (source.code != target.code) {
        auto conversion = std::make_unique<CMacroConversionNode>(std::move(operand), target);
        // The new node gets the place of the node that asked for the conversion, not the
        // operand's, so an error raised at it points to the operator, call or statement.
        conversion->SetLocation(m_sourceName, m_sourceLine);
        operand = std::move(conversion);
    }
    return true;
}

void CMacroNode::ReportError(CMacroEnvironment& environment, const CString& text) const
{
    environment.Report(FormatMacroMessageLine(kMsgErrorLine, m_sourceName, m_sourceLine, text));
}

void CMacroNode::SetLocation(const char* sourceName, std::int32_t line)
{
    m_sourceName = sourceName;
    m_sourceLine = line;
}

void CNodeList::Append(CMacroNodePtr node)
{
    m_nodes.push_back(std::move(node));
}

// A symbol declared earlier gives its type here at once. For one not yet declared the type is
// settled later, by Declare or by TakeType in Check.
CMacroVariableNode::CMacroVariableNode(CMacroSymbol* symbol)
    : CMacroNode(ENodeKind::kVariable), m_symbol(symbol)
{
    m_type = symbol->type;
}

bool CMacroVariableNode::DeclareAsLocal(const CMacroType& type)
{
    return Declare(MACRO_SYMBOL_LOCAL, type);
}

bool CMacroVariableNode::DeclareAsGlobal(const CMacroType& type)
{
    return Declare(MACRO_SYMBOL_GLOBAL, type);
}

// The first declaration fixes the symbol's kind and type; a later one leaves the symbol alone and
// changes only the type of this node. The answer is true either way, meaning that the node names a
// variable.
bool CMacroVariableNode::Declare(std::int32_t kind, const CMacroType& type)
{
    if (m_symbol->kind == MACRO_SYMBOL_UNDEFINED) {
        m_symbol->kind = kind;
        m_symbol->type = type;
    }
    m_type = type;
    return true;
}

// The value must not be null, since its kind gives the node's type. The three typed pointers are
// taken from m_value, so m_value has to stay declared before them in the class: members are
// initialised in the order of declaration, not of this list.
CMacroLiteralNode::CMacroLiteralNode(std::unique_ptr<MList> value)
    : CMacroNode(ENodeKind::kLiteral), m_value(std::move(value)),
      m_ints(ExactList<IntList>(m_value.get())), m_reals(ExactList<RealList>(m_value.get())),
      m_bools(ExactList<BoolList>(m_value.get()))
{
    m_type = {MACRO_FLAG_CONST | MACRO_FLAG_SINGLET, m_value->Kind()};
}

CMacroLiteralNode::~CMacroLiteralNode() = default;

CMacroLiteralListNode::CMacroLiteralListNode(CNodeListPtr elements)
    : CMacroNode(ENodeKind::kLiteralList), m_elements(std::move(elements))
{
}

CMacroFunctionCallNode::CMacroFunctionCallNode(CMacroSymbol* function, CNodeListPtr arguments)
    : CMacroNode(ENodeKind::kFunctionCall), m_function(function), m_arguments(std::move(arguments))
{
}

CMacroUnaryOperationNode::CMacroUnaryOperationNode(ENodeKind kind, CMacroNodePtr operand)
    : CMacroNode(kind), CMacroOperand(std::move(operand))
{
}

CMacroNotNode::CMacroNotNode(CMacroNodePtr operand)
    : CMacroNode(ENodeKind::kNot), CMacroOperand(std::move(operand))
{
}

CMacroBinaryOperationNode::CMacroBinaryOperationNode(ENodeKind kind, CMacroNodePtr left,
                                                     CMacroNodePtr right)
    : CMacroNode(kind), CMacroOperands(std::move(left), std::move(right))
{
}

// Comparison() counts the comparison kinds from the first in the order of
// the comparisons.
static_assert(static_cast<int>(CMacroNode::ENodeKind::kGreaterThanEqualTo) -
                  static_cast<int>(CMacroNode::ENodeKind::kEqualTo) ==
              static_cast<int>(MacroOperators::ECompare::kGreaterEqual));

// The result is one constant bool whatever the operands are, so the type is known before Check and
// does not depend on it.
CMacroBinaryConditionNode::CMacroBinaryConditionNode(ENodeKind kind, CMacroNodePtr left,
                                                     CMacroNodePtr right)
    : CMacroNode(kind), CMacroOperands(std::move(left), std::move(right))
{
    m_type = kConstantSingletBool;
}

CMacroAndNode::CMacroAndNode(CMacroNodePtr left, CMacroNodePtr right)
    : CMacroNode(ENodeKind::kAnd), CMacroOperands(std::move(left), std::move(right))
{
}

CMacroOrNode::CMacroOrNode(CMacroNodePtr left, CMacroNodePtr right)
    : CMacroNode(ENodeKind::kOr), CMacroOperands(std::move(left), std::move(right))
{
}

CMacroConditionalNode::CMacroConditionalNode(CMacroNodePtr condition, CMacroNodePtr thenValue,
                                             CMacroNodePtr elseValue)
    : CMacroNode(ENodeKind::kConditional), m_condition(std::move(condition)),
      m_then(std::move(thenValue)), m_else(std::move(elseValue))
{
}

// The node has the target's type from the start, flags included. One made for kBoolList is
// therefore not a singlet by its type, even around a single value.
CMacroConversionNode::CMacroConversionNode(CMacroNodePtr operand, const CMacroType& target)
    : CMacroNode(ENodeKind::kConversion), CMacroOperand(std::move(operand)), m_target(target)
{
    m_type = target;
}

// A conversion may stand around a variable, so the declaration goes through to the operand. The
// node's own type stays the conversion target.
bool CMacroConversionNode::DeclareAsLocal(const CMacroType& type)
{
    return m_operand->DeclareAsLocal(type);
}

bool CMacroConversionNode::DeclareAsGlobal(const CMacroType& type)
{
    return m_operand->DeclareAsGlobal(type);
}

CMacroAssignmentNode::CMacroAssignmentNode(ENodeKind kind, CMacroNodePtr target,
                                           CMacroNodePtr value)
    : CMacroNode(kind), m_target(std::move(target)), m_value(std::move(value))
{
}

// Declaring a variable with an initial value declares the target of the assignment; the value
// takes no part in it. The answer is false when the target is not something that can be declared.
bool CMacroAssignmentNode::DeclareAsLocal(const CMacroType& type)
{
    return m_target->DeclareAsLocal(type);
}

bool CMacroAssignmentNode::DeclareAsGlobal(const CMacroType& type)
{
    return m_target->DeclareAsGlobal(type);
}

CMacroVariableDeclarationNode::CMacroVariableDeclarationNode(CNodeListPtr declarators)
    : CMacroNode(ENodeKind::kVariableDeclaration), m_declarators(std::move(declarators))
{
}

CMacroBlockNode::CMacroBlockNode(CNodeListPtr statements, CMacroSymbolTablePtr scope)
    : CMacroNode(ENodeKind::kBlock), m_statements(std::move(statements)), m_scope(std::move(scope))
{
}

// The else statement may be null, which Check accepts; the condition and the then statement are
// used without a test and must be present.
CMacroIfNode::CMacroIfNode(CMacroNodePtr condition, CMacroNodePtr thenStatement,
                           CMacroNodePtr elseStatement)
    : CMacroNode(ENodeKind::kIf), m_condition(std::move(condition)),
      m_then(std::move(thenStatement)), m_else(std::move(elseStatement))
{
}

CMacroWhileNode::CMacroWhileNode(CMacroNodePtr condition, CMacroNodePtr body)
    : CMacroNode(ENodeKind::kWhile), CMacroLoop(std::move(condition), std::move(body))
{
}

CMacroDoNode::CMacroDoNode(CMacroNodePtr condition, CMacroNodePtr body)
    : CMacroNode(ENodeKind::kDo), CMacroLoop(std::move(condition), std::move(body))
{
}

CMacroForNode::CMacroForNode(CMacroNodePtr variable, CMacroNodePtr list, CMacroNodePtr body)
    : CMacroNode(ENodeKind::kFor), m_variable(std::move(variable)), m_list(std::move(list)),
      m_body(std::move(body))
{
}

// The value is null for a return without one, and Check then requires a void function.
CMacroReturnNode::CMacroReturnNode(CMacroNodePtr value)
    : CMacroNode(ENodeKind::kReturn), m_value(std::move(value))
{
}

// Accepts a symbol only once it is a local, a parameter or a global. One still undefined is
// reported and fails, which is why declarations have to be handled before the tree is checked.
bool CMacroVariableNode::Check(CMacroEnvironment& environment, const CMacroType&)
{
    TakeType(m_symbol->type);
    const std::int32_t kind = m_symbol->kind;
    if (kind == MACRO_SYMBOL_LOCAL || kind == MACRO_SYMBOL_PARAMETER || kind == MACRO_SYMBOL_GLOBAL)
        return true;
    ReportError(environment, MessageText(kMsgRedefinition, m_symbol->name.c_str()));
    return false;
}

bool CMacroLiteralNode::Check(CMacroEnvironment&, const CMacroType&)
{
    return true;
}

// The list's code is read from m_type and not worked out from the elements, so it must have been
// set before this runs. Each element has to become one constant value of that code: in a list of
// reals the int 2 is wrapped in a conversion, while an element that is itself a list is refused.
bool CMacroLiteralListNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    const CMacroType element{MACRO_FLAG_CONST | MACRO_FLAG_SINGLET, m_type.code};
    for (CMacroNodePtr& node : *m_elements) {
        if (!node->Check(environment, returnType))
            return false;
        if (!(node->Type() == element) && !ConvertOperand(environment, node, element))
            return false;
    }
    return true;
}

// Checks the arguments, finds the function by name and then matches the two. The lookup is made
// even after an argument failed, so an unknown function is still reported. The node takes a type
// on the failing paths too.
bool CMacroFunctionCallNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    bool result = true;
    for (CMacroNodePtr& argument : *m_arguments)
        if (!argument->Check(environment, returnType)) {
            result = false;
            break;
        }
    CMacroType resultType = m_function->type;
    CMacroFunction* function = environment.FindFunctionByName(m_function->name);
    if (!function) {
        // A variable's name or one never declared: nothing could be called.
        ReportError(environment, MessageText(kMsgIdentifierNotDefined, m_function->name.c_str()));
        result = false;
    } else if (result) {
        // Null for a function that is not a built-in. A built-in with a check hook judges its
        // arguments itself, their number included, so both the count test and CheckArguments are
        // passed over for it.
        auto* builtin = dynamic_cast<CMacroSystemFunction*>(function);
        const CMacroParameterList& parameters = function->Parameters();
        if (!(builtin && builtin->CheckHook()) && parameters.size() != m_arguments->Size()) {
            // The declaration is told with the counts: which argument is
            // missing or too many is plain from it.
            CString declaration;
            for (const CMacroSymbol* parameter : parameters)
                declaration += (declaration.empty() ? "" : ", ") +
                               GetTypeSourceText(parameter->type) + " " + parameter->name;
            ReportError(environment, MessageText(kMsgWrongArgumentCount, m_function->name.c_str(),
                                                 static_cast<int>(parameters.size()),
                                                 GetTypeSourceText(function->Symbol().type).c_str(),
                                                 m_function->name.c_str(), declaration.c_str(),
                                                 static_cast<int>(m_arguments->Size())));
            // The type is taken before this early return as well, so that the node is not left
            // without one.
            TakeType(WithConstant(resultType));
            return false;
        }
        if (builtin && builtin->CheckHook()) {
            result = builtin->CheckHook()(environment, *m_arguments, resultType);
        } else if (!function->CheckArguments(environment, *m_arguments)) {
            result = false;
            // The arguments before the one refused took their conversions:
            // the first whose type is not its parameter's is the one.
            for (std::size_t i = 0; i < parameters.size(); ++i) {
                // Index i is valid in both lists because the count test above has already returned
                // for unequal sizes. The reference flag is dropped before comparing, while the
                // constant flag stays and counts as a difference. Only the first difference is
                // told, counted from 1.
                const CMacroType& type = parameters[i]->type;
                const CMacroType expected{type.flags & ~MACRO_FLAG_REFERENCE, type.code};
                const CMacroType& given = (*m_arguments)[i]->Type();
                if (given == expected)
                    continue;
                // Told as the types are written in a declaration.
                ReportError(environment,
                            MessageText(kMsgArgumentType, static_cast<int>(i + 1),
                                        m_function->name.c_str(), parameters[i]->name.c_str(),
                                        WrittenType(type).c_str(), WrittenType(given).c_str()));
                break;
            }
        }
        // Without a hook the built-in's own symbol decides the result type, replacing the type of
        // the symbol the call was written with.
        if (builtin && !builtin->CheckHook())
            resultType = builtin->Symbol().type;
    }
    TakeType(WithConstant(resultType));
    return result;
}

// Accepts one int or one real. The node takes the operand's type even when the check fails, and
// the two tests are independent: a list of strings is reported for both its shape and its code.
bool CMacroUnaryOperationNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    bool result = m_operand->Check(environment, returnType);
    TakeType(WithConstant(m_operand->Type()));
    if (!result)
        return false;
    if (!IsSinglet(*m_operand)) {
        ReportError(environment, MessageText(kMsgLhsNotSinglet));
        result = false;
    }
    const std::uint32_t code = m_operand->Type().code;
    if (code != MACRO_TYPE_INT && code != MACRO_TYPE_REAL) {
        ReportError(environment, MessageText(kMsgInvalidExpressionType));
        result = false;
    }
    return result;
}

bool CMacroNotNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    if (!m_operand->Check(environment, returnType))
        return false;
    bool result = true;
    if (!IsSinglet(*m_operand)) {
        ReportError(environment, MessageText(kMsgLhsNotSinglet));
        result = false;
    }
    // Converting comes last because the wrapped operand has the type kBoolList, which would fail
    // the singlet test above.
    if (result && m_operand->Type().code != MACRO_TYPE_BOOL)
        result = ConvertOperand(environment, m_operand, kBoolList);
    return result;
}

namespace {
// Checks both operands of an infix operator, left first.
bool CheckOperands(CMacroOperands& operands, CMacroEnvironment& environment,
                   const CMacroType& returnType)
{
    // A failing left operand leaves the right one unchecked. Its type may then still be unset, so
    // callers must not rely on it after a false answer.
    return operands.Left()->Check(environment, returnType) &&
           operands.Right()->Check(environment, returnType);
}

// Both operands of an infix operator must be singlets. Conversions come
// after, and only while this passed.
bool CheckSingletOperands(CMacroNode& node, CMacroOperands& operands,
                          CMacroEnvironment& environment)
{
    // Both sides are tested before answering, so that two lists are reported together and not one
    // per compilation.
    bool result = true;
    if (!IsSinglet(*operands.Left())) {
        node.ReportError(environment, MessageText(kMsgLhsNotSinglet));
        result = false;
    }
    if (!IsSinglet(*operands.Right())) {
        node.ReportError(environment, MessageText(kMsgRhsNotSinglet));
        result = false;
    }
    return result;
}

// Shared by the and and or nodes: both operands must be singlets, and each that is not a bool is
// then converted to one. A failed conversion of the left operand leaves the right one as it was.
bool CheckLogical(CMacroNode& node, CMacroOperands& operands, CMacroEnvironment& environment,
                  const CMacroType& returnType)
{
    if (!CheckOperands(operands, environment, returnType))
        return false;
    bool result = CheckSingletOperands(node, operands, environment);
    if (result && operands.Left()->Type().code != MACRO_TYPE_BOOL)
        result = node.ConvertOperand(environment, operands.Left(), kBoolList);
    if (result && operands.Right()->Type().code != MACRO_TYPE_BOOL)
        result = node.ConvertOperand(environment, operands.Right(), kBoolList);
    return result;
}

// Depends on the numeric order of the type codes: whatever lies from bool to point, both ends
// included, is accepted. A new code placed inside that range would be accepted too.
bool IsValueCode(std::uint32_t code)
{
    return code >= MACRO_TYPE_BOOL && code <= MACRO_TYPE_POINT;
}
}  // namespace

bool CMacroAndNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    // The node is passed twice in two roles: once for the source place and the conversions, once
    // as the pair of operands it holds.
    return CheckLogical(*this, *this, environment, returnType);
}

bool CMacroOrNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    return CheckLogical(*this, *this, environment, returnType);
}

bool CMacroBinaryConditionNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    if (!CheckOperands(*this, environment, returnType))
        return false;
    bool result = CheckSingletOperands(*this, *this, environment);
    if (!IsValueCode(m_left->Type().code)) {
        ReportError(environment, MessageText(kMsgInvalidExpressionType));
        result = false;
    }
    if (result && m_left->Type().code != m_right->Type().code) {
        if (m_right->Type().code == MACRO_TYPE_REAL)
            result = ConvertOperand(environment, m_left, m_right->Type());
        else
            result = ConvertOperand(environment, m_right, m_left->Type());
    }
    return result;
}

// Checks an arithmetic operator, whose index tells which one it is. The result has the type of the
// left operand after any conversion, as a constant: int + real and real + int both give real.
bool CMacroBinaryOperationNode::CheckOperation(CMacroEnvironment& environment,
                                               const CMacroType& returnType, int operatorIndex)
{
    if (!CheckOperands(*this, environment, returnType)) {
        TakeType(WithConstant(m_left->Type()));
        return false;
    }
    bool result = CheckSingletOperands(*this, *this, environment);
    if (result && m_left->Type().code != m_right->Type().code) {
        // An int on the left gives way to a real on the right, so no fraction is lost. A point is
        // multiplied or divided by a number, so its right operand becomes real and not a point. In
        // the remaining cases the right operand follows the left, and point + real is refused
        // because no conversion leads to a point.
        if (m_left->Type().code == MACRO_TYPE_INT && m_right->Type().code == MACRO_TYPE_REAL)
            result = ConvertOperand(environment, m_left, m_right->Type());
        else if (m_left->Type().code == MACRO_TYPE_POINT &&
                 (operatorIndex == kMultiply || operatorIndex == kDivide))
            result = ConvertOperand(environment, m_right, kConstantSingletReal);
        else
            result = ConvertOperand(environment, m_right, m_left->Type());
    }
    bool accepted = false;
    // Tests the left code as it stands after the conversions. In 7 % 2.5 the 7 has already become
    // real, so the modulus is refused; it needs ints on both sides. Strings can only be added, and
    // bools and entities have no arithmetic.
    switch (m_left->Type().code) {
    case MACRO_TYPE_INT:
        accepted = true;
        break;
    case MACRO_TYPE_REAL:
    case MACRO_TYPE_POINT:
        accepted = operatorIndex != kModulus;
        break;
    case MACRO_TYPE_STRING:
        accepted = operatorIndex == kAdd;
        break;
    default:
        break;
    }
    if (!accepted) {
        ReportError(environment, MessageText(kMsgInvalidBinaryOperationType));
        result = false;
    }
    TakeType(WithConstant(m_left->Type()));
    return result;
}

bool CMacroConditionalNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    if (!m_condition->Check(environment, returnType) || !m_then->Check(environment, returnType) ||
        !m_else->Check(environment, returnType))
        return false;
    bool result = true;
    // A bool list passes this test, since only the code is compared, but a list of another code is
    // refused because the target is a singlet.
    if (m_condition->Type().code != MACRO_TYPE_BOOL)
        result = ConvertOperand(environment, m_condition, kSingletBool);
    if (result && IsSinglet(*m_then) != IsSinglet(*m_else)) {
        CMacroNodePtr& singlet = IsSinglet(*m_then) ? m_then : m_else;
        result = ConvertOperand(environment, singlet, {0, m_then->Type().code});
    }
    // The then value sets the code of the result. With c ? 1.5 : 2 the 2 becomes real, while with
    // c ? 1 : 2.5 the 2.5 becomes int, with the warning for that conversion.
    if (result && m_then->Type().code != m_else->Type().code)
        result = ConvertOperand(environment, m_else, m_then->Type());
    TakeType(WithConstant(m_then->Type()));
    return result;
}

bool CMacroConversionNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    m_operand->Check(environment, returnType);
    return true;
}

// The target's type is fixed and the value has to follow it. Assigning 2.5 to an int wraps the
// value in a conversion and warns; assigning a list to a single variable, or an unsorted list to a
// sorted one, is refused.
bool CMacroAssignmentNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    if (!m_target->Check(environment, returnType) || !m_value->Check(environment, returnType))
        return false;
    if (m_target->Type().Has(MACRO_FLAG_CONST)) {
        ReportError(environment, MessageText(kMsgLValueConst));
        return false;
    }
    if (m_value->Type() == m_target->Type())
        return true;
    return ConvertOperand(environment, m_value, m_target->Type());
}

// The rules depend on the target's shape. A singlet target is worked on like the left side of an
// arithmetic operator, so the value must be a singlet and the code int, real, string or point. A
// list target takes one value or a whole list.
bool CMacroDripAssignmentNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    CMacroNodePtr& target = Target();
    CMacroNodePtr& value = Value();
    if (!target->Check(environment, returnType) || !value->Check(environment, returnType))
        return false;
    TakeType(WithConstant(target->Type()));
    bool result = true;
    if (target->Type().Has(MACRO_FLAG_CONST)) {
        ReportError(environment, MessageText(kMsgLValueConst));
        result = false;
    }
    if (IsSinglet(*target)) {
        if (!IsSinglet(*value)) {
            ReportError(environment, MessageText(kMsgRValueIsList));
            result = false;
        }
        const std::uint32_t code = target->Type().code;
        if (code != MACRO_TYPE_INT && code != MACRO_TYPE_REAL && code != MACRO_TYPE_STRING &&
            code != MACRO_TYPE_POINT) {
            ReportError(environment, MessageText(kMsgInvalidBinaryOperationType));
            result = false;
        }
    }
    // Only differing codes reach ConvertOperand and its shape tests. With equal codes an unsorted
    // value is accepted for a sorted list, which a plain assignment would refuse.
    if (result && target->Type().code != value->Type().code)
        result = ConvertOperand(environment, value, target->Type());
    return result;
}

// Each declarator is checked as the variable or assignment it is, so its symbol must already have
// been declared with its kind and type. The first failure ends the check.
bool CMacroVariableDeclarationNode::Check(CMacroEnvironment& environment,
                                          const CMacroType& returnType)
{
    for (CMacroNodePtr& declarator : *m_declarators)
        if (!declarator->Check(environment, returnType))
            return false;
    return true;
}

bool CMacroBlockNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    bool result = true;
    // Emptied first so that checking the block again does not list a local twice. The entries
    // point into the scope table, so that table must keep its symbols in place for as long as the
    // list is used.
    m_locals.clear();
    for (auto& [name, symbol] : *m_scope)
        if (symbol.kind == MACRO_SYMBOL_LOCAL)
            m_locals.push_back(&symbol);
    m_localsKnown = true;
    // A failure here keeps the statements from being checked. The messages carry the block's own
    // source place, because the callback reports through this node.
    result = ReportUndeclaredSymbols(
        environment, *m_scope,
        [&](const CString& text, const CMacroSymbol&) { ReportError(environment, text); });
    for (CMacroNodePtr& statement : *m_statements) {
        if (!result)
            break;
        result = statement->Check(environment, returnType);
    }
    return result;
}

namespace {
// Conditions of if and loops become one bool; a bool list is left for the
// run to catch.
bool CheckCondition(CMacroNode& node, CMacroNodePtr& condition, CMacroEnvironment& environment,
                    const CMacroType& returnType)
{
    if (!condition->Check(environment, returnType))
        return false;
    // The singlet target makes ConvertOperand refuse a list of any other code, while a single int
    // or real is wrapped and becomes one bool.
    if (condition->Type().code != MACRO_TYPE_BOOL)
        return node.ConvertOperand(environment, condition, kSingletBool);
    return true;
}
}  // namespace

bool CMacroIfNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    if (!CheckCondition(*this, m_condition, environment, returnType))
        return false;
    if (!m_then->Check(environment, returnType))
        return false;
    // A missing else statement counts as correct; the null test has to come before the call.
    return !m_else || m_else->Check(environment, returnType);
}

bool CMacroWhileNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    return CheckCondition(*this, m_condition, environment, returnType) &&
           m_body->Check(environment, returnType);
}

bool CMacroDoNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    return CheckCondition(*this, m_condition, environment, returnType) &&
           m_body->Check(environment, returnType);
}

bool CMacroForNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    if (!m_variable->Check(environment, returnType) || !m_list->Check(environment, returnType))
        return false;
    // Each element is written into the variable as a value of the list's own
    // code, so the variable must hold that code and be writable.
    const CMacroType& variable = m_variable->Type();
    const CMacroType& list = m_list->Type();
    // Unlike an assignment, the loop inserts no conversion: an int variable over a list of reals
    // is refused. The shapes are not compared, so a single value passes as the list.
    if (variable.code != list.code) {
        ReportError(environment, MessageText(kMsgCannotConvert, GetTypeDescription(list).c_str(),
                                             GetTypeDescription(variable).c_str()));
        return false;
    }
    if (variable.Has(MACRO_FLAG_CONST)) {
        ReportError(environment, MessageText(kMsgLValueConst));
        return false;
    }
    return m_body->Check(environment, returnType);
}

// A return without a value fits only a void function. One with a value takes the function's return
// type as its own and converts the value to it: 2.5 returned from an int function is wrapped with
// a warning, and a value returned from a void function is refused, since nothing converts to void.
bool CMacroReturnNode::Check(CMacroEnvironment& environment, const CMacroType& returnType)
{
    if (!m_value) {
        TakeType({0, MACRO_TYPE_VOID});
        return returnType.code == MACRO_TYPE_VOID;
    }
    TakeType(returnType);
    if (!m_value->Check(environment, returnType))
        return false;
    if (m_value->Type() == returnType)
        return true;
    return ConvertOperand(environment, m_value, returnType);
}
