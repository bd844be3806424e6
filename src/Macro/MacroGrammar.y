/* The grammar of the macro language. Identifiers are bound to symbols when the
   lexer scans them, so every scope action below runs before the first
   identifier it concerns is read: reductions without a lookahead (function
   bodies, blocks, literals) are taken as soon as their last token is shifted. */

%require "3.8"
%define api.pure full
%define api.prefix {macro_yy}
%define parse.error simple
%parse-param {MacroLanguageParser& parser}
%lex-param {MacroLanguageParser& parser}
%expect 0

%code requires {
#include <cstdint>

class CMacroNode;
class CNodeList;
struct CMacroSymbol;
class MacroLanguageParser;
}

%code {
#include <cstring>
#include <memory>
#include <utility>

#include "Core/ValueList.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroLexer.h"
#include "Macro/MacroParser.h"
#include "Macro/SyntaxTree.h"

#define YYINITDEPTH 100
#define YYMAXDEPTH MacroLanguageParser::kMaxStackDepth

int macro_yylex(MACRO_YYSTYPE* value, MacroLanguageParser& parser);
void macro_yyerror(MacroLanguageParser& parser, const char* message);

namespace {
CMacroNodePtr Own(CMacroNode* node)
{
    return CMacroNodePtr(node);
}

CNodeListPtr Own(CNodeList* nodes)
{
    return CNodeListPtr(nodes);
}

CNodeList* NewList(CMacroNode* first)
{
    auto nodes = std::make_unique<CNodeList>();
    if (first)
        nodes->Append(Own(first));
    return nodes.release();
}

CNodeList* Append(CNodeList* nodes, CMacroNode* node)
{
    nodes->Append(Own(node));
    return nodes;
}

template <class TNode, class... TArguments>
CMacroNode* Make(MacroLanguageParser& parser, TArguments&&... arguments)
{
    return parser.Stamp(new TNode(std::forward<TArguments>(arguments)...));
}

CMacroNode* Variable(MacroLanguageParser& parser, CMacroSymbol* symbol)
{
    return Make<CMacroVariableNode>(parser, symbol);
}

template <class TList, class TValue>
CMacroNode* Literal(MacroLanguageParser& parser, TValue value)
{
    auto list = std::make_unique<TList>(false);
    list->Add(std::move(value));
    return Make<CMacroLiteralNode>(parser, std::move(list));
}

std::uint32_t FlagWord(std::uint32_t flags)
{
    return MakeTypeWord(flags, MACRO_TYPE_UNKNOWN);
}
}  // namespace
}

%union {
    CMacroSymbol* symbol;
    std::int32_t integer;
    double real;
    bool boolean;
    const char* text;
    std::uint32_t typeWord;
    CMacroNode* node;
    CNodeList* nodes;
}

%token <symbol> IDENTIFIER 65537
%token <integer> INTEGER_LITERAL 65538
%token <real> REAL_LITERAL 65539
%token <boolean> BOOL_LITERAL 65540
%token <text> STRING_LITERAL 65541
%token BOOL_LIST_OPEN 65542 INT_LIST_OPEN 65543 REAL_LIST_OPEN 65544
%token ENTITY_LIST_OPEN 65545 STRING_LIST_OPEN 65546 POINT_LIST_OPEN 65547
%token SORTED 65548 UNSORTED 65549 CONST 65550 REFERENCE 65551
%token VOID 65552 BOOL 65553 INT 65554 REAL 65555 ENTITY 65556 STRING 65557 POINT 65558
%token BOOL_LIST 65559 INT_LIST 65560 REAL_LIST 65561 POINT_LIST 65562 ENTITY_LIST 65563
%token STRING_LIST 65564 INT_SET 65565 REAL_SET 65566 ENTITY_SET 65567 STRING_SET 65568
%token PLUS_ASSIGN 65569 LESS_EQUAL 65570 GREATER_EQUAL 65571 EQUAL 65572 NOT_EQUAL 65573
%token AND 65574 OR 65575
%token IF 65576 ELSE 65577 WHILE 65578 DO 65579 FOR 65580 IN 65581 RETURN 65582

%type <symbol> parameter
%type <typeWord> list_open const_opt order_opt base_type type
%type <node> declared_name declarator initialiser expression argument literal statement
%type <node> plain_statement simple_statement assignment append_assignment return_value
%type <nodes> plain_declarators declarators global_declarators statements_opt statements
%type <nodes> function_body list_items arguments

%destructor { delete $$; } <node> <nodes>

/* An else belongs to the nearest open if. */
%precedence THEN
%precedence ELSE
%left '?' ':'
%left OR
%left AND
%left EQUAL NOT_EQUAL
%left '<' '>' LESS_EQUAL GREATER_EQUAL
%left '+' '-'
%left '*' '/' '%'
%precedence UNARY

%%

program
    : %empty
    | program global_declaration
    | program function_definition
    ;

parameter
    : type IDENTIFIER
        { parser.DeclareParameter($2, DecodeTypeWord($1)); $$ = $2; }
    | type REFERENCE IDENTIFIER
        { parser.DeclareParameter($3, DecodeTypeWord($1 | FlagWord(MACRO_FLAG_REFERENCE))); $$ = $3; }
    ;

parameter_list
    : parameter
        { parser.NewParameterList(); parser.AppendParameter($1); }
    | parameter_list ',' parameter
        { parser.AppendParameter($3); }
    ;

parameters
    : %empty
        { parser.Lexer().PushScope(); parser.NewParameterList(); }
    | parameter_scope parameter_list
        { parser.Lexer().SetGlobalLookup(true); }
    ;

/* Parameters may take the names of globals. */
parameter_scope
    : %empty
        { parser.Lexer().PushScope(); parser.Lexer().SetGlobalLookup(false); }
    ;

global_declaration
    : type global_declarators ';'
        {
            const bool checked = parser.DeclareGlobals(DecodeTypeWord($1), *$2);
            parser.Environment().AddInitialiserBlock(Own($2));
            if (!checked)
                YYABORT;
        }
    | function_head ';'
    ;

type
    : const_opt order_opt base_type
        { $$ = $1 | $2 | $3; }
    ;

global_declarators
    : declarators
    ;

/* Only the last declarator of a list may carry an initialiser. */
plain_declarators
    : declared_name
        { $$ = NewList($1); }
    | plain_declarators ',' declared_name
        { $$ = Append($1, $3); }
    ;

declarators
    : declarator
        { $$ = NewList($1); }
    | plain_declarators ',' declarator
        { $$ = Append($1, $3); }
    ;

declarator
    : declared_name
    | declared_name '=' initialiser
        { $$ = Make<CMacroAssignmentNode>(parser, Own($1), Own($3)); }
    ;

declared_name
    : IDENTIFIER
        { parser.CheckUntyped(*$1); $$ = Variable(parser, $1); }
    ;

function_head
    : type IDENTIFIER '(' parameters ')'
        { parser.DeclarePrototype($2, DecodeTypeWord($1)); }
    ;

function_definition
    : type IDENTIFIER '(' parameters ')' function_body
        {
            if (!parser.DefineFunction($2, DecodeTypeWord($1), Own($6)))
                YYABORT;
        }
    ;

initialiser
    : expression
    ;

function_body
    : '{' statements_opt '}'
        { $$ = $2; }
    ;

statement
    : plain_statement
    | block_scope '{' statements_opt '}'
        {
            CMacroSymbolTablePtr scope = parser.Lexer().PopScope();
            $$ = Make<CMacroBlockNode>(parser, Own($3), std::move(scope));
        }
    ;

block_scope
    : %empty
        { parser.Lexer().PushScope(); }
    ;

statements_opt
    : %empty
        { $$ = NewList(nullptr); }
    | statements
    ;

statements
    : statement
        { $$ = NewList($1); }
    | statements statement
        { $$ = Append($1, $2); }
    ;

plain_statement
    : simple_statement
    | type declarators ';'
        {
            parser.DeclareLocals(DecodeTypeWord($1), *$2);
            $$ = Make<CMacroVariableDeclarationNode>(parser, Own($2));
        }
    | DO statement WHILE '(' expression ')' ';'
        { $$ = Make<CMacroDoNode>(parser, Own($5), Own($2)); }
    | WHILE '(' expression ')' statement
        { $$ = Make<CMacroWhileNode>(parser, Own($3), Own($5)); }
    | IF '(' expression ')' statement ELSE statement
        { $$ = Make<CMacroIfNode>(parser, Own($3), Own($5), Own($7)); }
    | IF '(' expression ')' statement %prec THEN
        { $$ = Make<CMacroIfNode>(parser, Own($3), Own($5), nullptr); }
    | FOR '(' IDENTIFIER IN expression ')' statement
        {
            CMacroNodePtr variable = Own(Variable(parser, $3));
            $$ = Make<CMacroForNode>(parser, std::move(variable), Own($5), Own($7));
        }
    | FOR '(' type IDENTIFIER IN expression ')' statement
        {
            CMacroNodePtr variable = Own(Variable(parser, $4));
            variable->DeclareAsLocal(DecodeTypeWord($3));
            $$ = Make<CMacroForNode>(parser, std::move(variable), Own($6), Own($8));
        }
    ;

simple_statement
    : IDENTIFIER '(' arguments ')' ';'
        { $$ = Make<CMacroFunctionCallNode>(parser, $1, Own($3)); }
    | assignment ';'
    | append_assignment ';'
    | RETURN return_value ';'
        { $$ = Make<CMacroReturnNode>(parser, Own($2)); }
    ;

assignment
    : IDENTIFIER '=' expression
        {
            CMacroNodePtr target = Own(Variable(parser, $1));
            $$ = Make<CMacroAssignmentNode>(parser, std::move(target), Own($3));
        }
    ;

append_assignment
    : IDENTIFIER PLUS_ASSIGN expression
        {
            CMacroNodePtr target = Own(Variable(parser, $1));
            $$ = Make<CMacroDripAssignmentNode>(parser, std::move(target), Own($3));
        }
    ;

return_value
    : %empty
        { $$ = nullptr; }
    | expression
    ;

expression
    : literal
    | list_open list_items ']'
        {
            $$ = Make<CMacroLiteralListNode>(parser, Own($2));
            $$->SetType({MACRO_FLAG_CONST, $1});
        }
    | IDENTIFIER
        { $$ = Variable(parser, $1); }
    | IDENTIFIER '(' arguments ')'
        { $$ = Make<CMacroFunctionCallNode>(parser, $1, Own($3)); }
    | expression '?' expression ':' expression
        { $$ = Make<CMacroConditionalNode>(parser, Own($1), Own($3), Own($5)); }
    | expression '+' expression
        { $$ = Make<CMacroAddNode>(parser, Own($1), Own($3)); }
    | expression '-' expression
        { $$ = Make<CMacroSubtractNode>(parser, Own($1), Own($3)); }
    | expression '*' expression
        { $$ = Make<CMacroMultiplyNode>(parser, Own($1), Own($3)); }
    | expression '/' expression
        { $$ = Make<CMacroDivideNode>(parser, Own($1), Own($3)); }
    | expression '%' expression
        { $$ = Make<CMacroModulusNode>(parser, Own($1), Own($3)); }
    | expression '<' expression
        { $$ = Make<CMacroLessThanNode>(parser, Own($1), Own($3)); }
    | expression '>' expression
        { $$ = Make<CMacroGreaterThanNode>(parser, Own($1), Own($3)); }
    | expression GREATER_EQUAL expression
        { $$ = Make<CMacroGreaterThanEqualToNode>(parser, Own($1), Own($3)); }
    | expression LESS_EQUAL expression
        { $$ = Make<CMacroLessThanEqualToNode>(parser, Own($1), Own($3)); }
    | expression NOT_EQUAL expression
        { $$ = Make<CMacroNotEqualToNode>(parser, Own($1), Own($3)); }
    | expression EQUAL expression
        { $$ = Make<CMacroEqualToNode>(parser, Own($1), Own($3)); }
    | expression OR expression
        {
            $$ = Make<CMacroOrNode>(parser, Own($1), Own($3));
            $$->SetType({MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL});
        }
    | expression AND expression
        {
            $$ = Make<CMacroAndNode>(parser, Own($1), Own($3));
            $$->SetType({MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL});
        }
    | '(' expression ')'
        { $$ = $2; }
    | '-' expression %prec UNARY
        { $$ = Make<CMacroMinusNode>(parser, Own($2)); }
    | '!' expression %prec UNARY
        {
            $$ = Make<CMacroNotNode>(parser, Own($2));
            $$->SetType({MACRO_FLAG_CONST | MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL});
        }
    ;

/* An empty first element is dropped: "[i: , 1]" holds one element. */
list_items
    : %empty
        { $$ = NewList(nullptr); }
    | expression
        { $$ = NewList($1); }
    | list_items ',' expression
        { $$ = Append($1, $3); }
    ;

argument
    : expression
    ;

/* As list items: "f(, x)" is a call with one argument. */
arguments
    : %empty
        { $$ = NewList(nullptr); }
    | argument
        { $$ = NewList($1); }
    | arguments ',' argument
        { $$ = Append($1, $3); }
    ;

literal
    : INTEGER_LITERAL
        { $$ = Literal<IntList>(parser, $1); }
    | REAL_LITERAL
        { $$ = Literal<RealList>(parser, $1); }
    | STRING_LITERAL
        { $$ = Literal<StringList>(parser, CString($1)); }
    | BOOL_LITERAL
        { $$ = Literal<BoolList>(parser, $1); }
    ;

list_open
    : BOOL_LIST_OPEN { $$ = MACRO_TYPE_BOOL; }
    | INT_LIST_OPEN { $$ = MACRO_TYPE_INT; }
    | REAL_LIST_OPEN { $$ = MACRO_TYPE_REAL; }
    | ENTITY_LIST_OPEN { $$ = MACRO_TYPE_ENTITY; }
    | STRING_LIST_OPEN { $$ = MACRO_TYPE_STRING; }
    | POINT_LIST_OPEN { $$ = MACRO_TYPE_POINT; }
    ;

const_opt
    : %empty { $$ = 0; }
    | CONST { $$ = FlagWord(MACRO_FLAG_CONST); }
    ;

/* "unsorted" adds nothing and leaves the sorted flag of a set keyword. */
order_opt
    : %empty { $$ = 0; }
    | SORTED { $$ = FlagWord(MACRO_FLAG_SORTED); }
    | UNSORTED { $$ = 0; }
    ;

base_type
    : VOID { $$ = MakeTypeWord(MACRO_FLAG_SINGLET, MACRO_TYPE_VOID); }
    | BOOL { $$ = MakeTypeWord(MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL); }
    | INT { $$ = MakeTypeWord(MACRO_FLAG_SINGLET, MACRO_TYPE_INT); }
    | REAL { $$ = MakeTypeWord(MACRO_FLAG_SINGLET, MACRO_TYPE_REAL); }
    | ENTITY { $$ = MakeTypeWord(MACRO_FLAG_SINGLET, MACRO_TYPE_ENTITY); }
    | STRING { $$ = MakeTypeWord(MACRO_FLAG_SINGLET, MACRO_TYPE_STRING); }
    | POINT { $$ = MakeTypeWord(MACRO_FLAG_SINGLET, MACRO_TYPE_POINT); }
    | BOOL_LIST { $$ = MakeTypeWord(0, MACRO_TYPE_BOOL); }
    | INT_LIST { $$ = MakeTypeWord(0, MACRO_TYPE_INT); }
    | REAL_LIST { $$ = MakeTypeWord(0, MACRO_TYPE_REAL); }
    | POINT_LIST { $$ = MakeTypeWord(0, MACRO_TYPE_POINT); }
    | ENTITY_LIST { $$ = MakeTypeWord(0, MACRO_TYPE_ENTITY); }
    | STRING_LIST { $$ = MakeTypeWord(0, MACRO_TYPE_STRING); }
    | INT_SET { $$ = MakeTypeWord(MACRO_FLAG_SORTED, MACRO_TYPE_INT); }
    | REAL_SET { $$ = MakeTypeWord(MACRO_FLAG_SORTED, MACRO_TYPE_REAL); }
    | ENTITY_SET { $$ = MakeTypeWord(MACRO_FLAG_SORTED, MACRO_TYPE_ENTITY); }
    | STRING_SET { $$ = MakeTypeWord(MACRO_FLAG_SORTED, MACRO_TYPE_STRING); }
    ;

%%

static_assert(IDENTIFIER == static_cast<int>(EMacroToken::Identifier));
static_assert(BOOL_LIST_OPEN == static_cast<int>(EMacroToken::BoolListOpen));
static_assert(REFERENCE == static_cast<int>(EMacroToken::Reference));
static_assert(STRING_SET == static_cast<int>(EMacroToken::StringSet));
static_assert(OR == static_cast<int>(EMacroToken::Or));
static_assert(RETURN == static_cast<int>(EMacroToken::Return));
static_assert(MACRO_YYerror == static_cast<int>(EMacroToken::Error));

int macro_yylex(MACRO_YYSTYPE* value, MacroLanguageParser& parser)
{
    MacroLanguageLexer& lexer = parser.Lexer();
    const int token = lexer.Scan();
    const SMacroTokenValue& scanned = lexer.Value();
    switch (token) {
    case IDENTIFIER: value->symbol = scanned.symbol; break;
    case INTEGER_LITERAL: value->integer = scanned.integer; break;
    case REAL_LITERAL: value->real = scanned.real; break;
    case BOOL_LITERAL: value->boolean = scanned.boolean; break;
    case STRING_LITERAL: value->text = scanned.text; break;
    default: value->typeWord = static_cast<std::uint32_t>(token); break;
    }
    return token;
}

void macro_yyerror(MacroLanguageParser& parser, const char* message)
{
    // The driver reports a stack that cannot grow as exhausted memory.
    if (std::strcmp(message, "memory exhausted") == 0)
        parser.StackOverflow();
    else
        parser.ErrorOutput(message);
}
