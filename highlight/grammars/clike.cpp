/*
 * Builds nine grammars for C-like languages from one template. The languages differ only in their
 * keyword list and in four switches, each of which adds rules. Every grammar has the same three
 * modes: code, block comment and backtick string. Their indices are fixed by the order they are
 * pushed and are referred to by the rules' enter actions. The whole list is built on the first
 * call to clikeGrammars, and that same vector is returned from then on.
 */
#include <string_view>
#include <vector>

#include "highlight/grammars/grammars.h"

namespace veltrin::highlight {

namespace {

using W = std::vector<std::u16string_view>;
using K = TokenKind;

// The calls in buildClikeGrammars set these with designated initializers, which must name the
// fields in declaration order, so reordering the fields breaks those calls.
struct ClikeOptions {
    bool annotations = false;
    bool nestingComments = false;
    // "#word" becomes meta; without this switch a "#" falls to the punctuation rule.
    bool preprocessor = false;
    // Lets a backtick open mode 2; without it a backtick matches no rule and shows in the code
    // mode's plain kind.
    bool templates = false;
};

// Three modes: code, block comment, template string.
Grammar clike(std::string name, const W& words, ClikeOptions options) {
    // Order decides ties: where several rules match at the same position, the earlier one wins.
    // That is why comments come before punctuation, prefixed numbers before decimal ones and
    // keywords before identifiers.
    std::vector<Rule> code;
    // Runs to the end of the line, so it needs no mode of its own.
    code.emplace_back(uR"re(//.*)re", K::comment);
    // Mode 1 is the comment mode, pushed second below; entering it starts at depth 0.
    code.emplace_back(uR"re(/\*)re", K::comment, RuleAction{.enter = 1});
    if (options.preprocessor)
        code.emplace_back(uR"re(#[A-Za-z_]\w*)re", K::meta);
    if (options.annotations)
        code.emplace_back(uR"re(@[A-Za-z_$][A-Za-z0-9_$.]*)re", K::meta);
    if (options.templates)
        code.emplace_back(u"`", K::string, RuleAction{.enter = 2});
    // One-line strings. An escape pair such as \" is consumed whole, so it does not close the
    // string. A quote with no partner on the line matches neither rule and is not in the
    // punctuation class, so it stays plain and the text after it is scanned as code.
    code.emplace_back(uR"re("(?:[^"\\]|\\.)*")re", K::string);
    code.emplace_back(uR"re('(?:[^'\\]|\\.)*')re", K::string);
    // Must come before the decimal rule: at "0x1F" the decimal rule alone would take "0x" (a digit
    // plus trailing letters) and leave "1F". The class holds no letter past f, so "0x1F_u" stops
    // before the "u".
    code.emplace_back(uR"re(0[xXbBoO][0-9a-fA-F_]+)re", K::number);
    // Trailing letters are kept, so "10px" and "1.5e3f" are one number each. A fraction needs a
    // digit after the dot, so in "1." only "1" is a number and the dot is punctuation.
    code.emplace_back(uR"re(\d[\d_]*(?:\.\d+)?(?:[eE][+-]?\d+)?[a-zA-Z_]*)re", K::number);
    // "$" joins the look-ahead class, so "this$" is not the keyword this.
    code.emplace_back(keywords(words, u"$"), K::keyword);
    // Any identifier that starts with an upper-case letter is a name.
    code.emplace_back(uR"re([A-Z][A-Za-z0-9_$]*)re", K::name);
    // Consumes whole identifiers, including ones that merely contain a keyword, so the search
    // cannot later find a keyword inside them. In "xif" this rule takes all three letters at
    // position 0, where the keyword rule fails, instead of leaving "if" to match at position 1.
    // Non-ASCII letters such as é match nothing here and stay plain.
    code.emplace_back(uR"re([A-Za-z_$][A-Za-z0-9_$]*)re", K::plain);
    // A run of operator characters is one token, e.g. "+=" or ");". The "-" is last in the class,
    // so it is literal.
    code.emplace_back(uR"re([{}()\[\];,.:?!<>=+*/%&|^~@#-]+)re", K::punctuation);

    std::vector<Rule> comment;
    if (options.nestingComments)
        comment.emplace_back(uR"re(/\*)re", K::comment, RuleAction{.nest = true});
    // At depth 0 this returns to mode 0, the code mode; at a higher depth it lowers the depth and
    // stays in the comment.
    comment.emplace_back(uR"re(\*/)re", K::comment, RuleAction{.exit = true});

    std::vector<Rule> templateString;
    // Escapes are consumed first, so in "`a\`" the escape takes the second backtick and the string
    // runs on to the next line.
    templateString.emplace_back(uR"re(\\.)re", K::string);
    templateString.emplace_back(u"`", K::string, RuleAction{.exit = true});

    // Push order sets the indices used by enter: 0 code, 1 comment, 2 template string. All three
    // span lines, so a comment or template left open carries into the next line. Text no rule
    // matches takes each mode's own kind.
    std::vector<Mode> modes;
    modes.push_back({std::move(code), K::plain, true});
    modes.push_back({std::move(comment), K::comment, true});
    modes.push_back({std::move(templateString), K::string, true});
    return Grammar(std::move(name), std::move(modes));
}

// keywords sorts its own copy, and equal-length words cannot match the same text, so the order
// written in these lists does not change what matches.
const W kJavaScript = {u"as",     u"async",      u"await",    u"break",    u"case",      u"catch",
                       u"class",  u"const",      u"continue", u"debugger", u"default",   u"delete",
                       u"do",     u"else",       u"export",   u"extends",  u"false",     u"finally",
                       u"for",    u"from",       u"function", u"get",      u"if",        u"import",
                       u"in",     u"instanceof", u"let",      u"new",      u"null",      u"of",
                       u"return", u"set",        u"static",   u"super",    u"switch",    u"this",
                       u"throw",  u"true",       u"try",      u"typeof",   u"undefined", u"var",
                       u"void",   u"while",      u"with",     u"yield"};

// Appended to the JavaScript list to form the TypeScript one.
const W kTypeScriptAdditions = {u"abstract", u"any",        u"asserts", u"boolean",   u"declare",
                                u"enum",     u"implements", u"infer",   u"interface", u"is",
                                u"keyof",    u"namespace",  u"never",   u"number",    u"object",
                                u"private",  u"protected",  u"public",  u"readonly",  u"satisfies",
                                u"string",   u"symbol",     u"type",    u"unknown"};

// Also lists type names such as bool, int and string, so these come out as keywords too.
const W kGo = {
    u"break",       u"case",    u"chan",  u"const",  u"continue", u"default", u"defer",  u"else",
    u"fallthrough", u"false",   u"for",   u"func",   u"go",       u"goto",    u"if",     u"import",
    u"interface",   u"iota",    u"map",   u"nil",    u"package",  u"range",   u"return", u"select",
    u"struct",      u"switch",  u"true",  u"type",   u"var",      u"bool",    u"byte",   u"error",
    u"float32",     u"float64", u"int",   u"int8",   u"int16",    u"int32",   u"int64",  u"rune",
    u"string",      u"uint",    u"uint8", u"uint16", u"uint32",   u"uint64",  u"uintptr"};

const W kRust = {u"as",     u"async", u"await", u"break",  u"const",  u"continue", u"crate",
                 u"dyn",    u"else",  u"enum",  u"extern", u"false",  u"fn",       u"for",
                 u"if",     u"impl",  u"in",    u"let",    u"loop",   u"match",    u"mod",
                 u"move",   u"mut",   u"pub",   u"ref",    u"return", u"self",     u"static",
                 u"struct", u"super", u"trait", u"true",   u"type",   u"unsafe",   u"use",
                 u"where",  u"while"};

const W kJava = {u"abstract",   u"assert",   u"boolean",    u"break",   u"byte",         u"case",
                 u"catch",      u"char",     u"class",      u"const",   u"continue",     u"default",
                 u"do",         u"double",   u"else",       u"enum",    u"extends",      u"false",
                 u"final",      u"finally",  u"float",      u"for",     u"goto",         u"if",
                 u"implements", u"import",   u"instanceof", u"int",     u"interface",    u"long",
                 u"native",     u"new",      u"null",       u"package", u"permits",      u"private",
                 u"protected",  u"public",   u"record",     u"return",  u"sealed",       u"short",
                 u"static",     u"strictfp", u"super",      u"switch",  u"synchronized", u"this",
                 u"throw",      u"throws",   u"transient",  u"true",    u"try",          u"var",
                 u"void",       u"volatile", u"while",      u"yield"};

const W kKotlin = {
    u"as",       u"break",       u"by",       u"catch",       u"class",    u"companion",
    u"const",    u"constructor", u"continue", u"crossinline", u"data",     u"do",
    u"else",     u"enum",        u"external", u"false",       u"final",    u"finally",
    u"for",      u"fun",         u"get",      u"if",          u"import",   u"in",
    u"infix",    u"init",        u"inline",   u"interface",   u"internal", u"is",
    u"lateinit", u"null",        u"object",   u"open",        u"operator", u"out",
    u"override", u"package",     u"private",  u"protected",   u"public",   u"reified",
    u"return",   u"sealed",      u"set",      u"super",       u"suspend",  u"this",
    u"throw",    u"true",        u"try",      u"typealias",   u"val",      u"var",
    u"vararg",   u"when",        u"where",    u"while"};

const W kSwift = {u"any",       u"as",          u"associatedtype",
                  u"async",     u"await",       u"break",
                  u"case",      u"catch",       u"class",
                  u"continue",  u"default",     u"defer",
                  u"deinit",    u"do",          u"else",
                  u"enum",      u"extension",   u"fallthrough",
                  u"false",     u"fileprivate", u"final",
                  u"for",       u"func",        u"guard",
                  u"if",        u"import",      u"in",
                  u"init",      u"inout",       u"internal",
                  u"is",        u"lazy",        u"let",
                  u"mutating",  u"nil",         u"open",
                  u"operator",  u"private",     u"protocol",
                  u"public",    u"repeat",      u"return",
                  u"self",      u"static",      u"struct",
                  u"subscript", u"super",       u"switch",
                  u"throw",     u"throws",      u"true",
                  u"try",       u"typealias",   u"var",
                  u"weak",      u"where",       u"while"};

const W kCSharp = {
    u"abstract",  u"as",      u"async",     u"await",    u"base",      u"bool",    u"break",
    u"byte",      u"case",    u"catch",     u"char",     u"checked",   u"class",   u"const",
    u"continue",  u"decimal", u"default",   u"delegate", u"do",        u"double",  u"else",
    u"enum",      u"event",   u"explicit",  u"extern",   u"false",     u"finally", u"fixed",
    u"float",     u"for",     u"foreach",   u"get",      u"goto",      u"if",      u"implicit",
    u"in",        u"int",     u"interface", u"internal", u"is",        u"lock",    u"long",
    u"namespace", u"new",     u"null",      u"object",   u"operator",  u"out",     u"override",
    u"params",    u"private", u"protected", u"public",   u"readonly",  u"record",  u"ref",
    u"return",    u"sbyte",   u"sealed",    u"set",      u"short",     u"sizeof",  u"stackalloc",
    u"static",    u"string",  u"struct",    u"switch",   u"this",      u"throw",   u"true",
    u"try",       u"typeof",  u"uint",      u"ulong",    u"unchecked", u"unsafe",  u"ushort",
    u"using",     u"var",     u"virtual",   u"void",     u"volatile",  u"while",   u"yield"};

// Used for both C and C++, under the single grammar named "c".
const W kCAndCpp = {u"alignas",   u"alignof",   u"auto",         u"bool",
                    u"break",     u"case",      u"catch",        u"char",
                    u"class",     u"const",     u"const_cast",   u"constexpr",
                    u"continue",  u"decltype",  u"default",      u"delete",
                    u"do",        u"double",    u"dynamic_cast", u"else",
                    u"enum",      u"explicit",  u"extern",       u"false",
                    u"float",     u"for",       u"friend",       u"goto",
                    u"if",        u"inline",    u"int",          u"long",
                    u"mutable",   u"namespace", u"new",          u"noexcept",
                    u"nullptr",   u"operator",  u"override",     u"private",
                    u"protected", u"public",    u"register",     u"reinterpret_cast",
                    u"restrict",  u"return",    u"short",        u"signed",
                    u"sizeof",    u"static",    u"static_cast",  u"struct",
                    u"switch",    u"template",  u"this",         u"throw",
                    u"true",      u"try",       u"typedef",      u"typename",
                    u"union",     u"unsigned",  u"using",        u"virtual",
                    u"void",      u"volatile",  u"while"};

// Grammars are pushed in the order documented for clikeGrammars, which the tests check by
// position.
std::vector<Grammar> buildClikeGrammars() {
    // Extended on a copy, so kJavaScript itself stays unchanged for the javascript grammar.
    W typescript = kJavaScript;
    typescript.insert(typescript.end(), kTypeScriptAdditions.begin(), kTypeScriptAdditions.end());
    std::vector<Grammar> grammars;
    // Each clike call compiles its patterns here and throws if a pattern or mode reference is
    // invalid.
    grammars.push_back(clike("javascript", kJavaScript, {.templates = true}));
    grammars.push_back(clike("typescript", typescript, {.annotations = true, .templates = true}));
    grammars.push_back(clike("go", kGo, {}));
    grammars.push_back(clike("rust", kRust, {.annotations = true, .nestingComments = true}));
    grammars.push_back(clike("java", kJava, {.annotations = true}));
    grammars.push_back(clike("kotlin", kKotlin, {.annotations = true, .nestingComments = true}));
    grammars.push_back(clike("swift", kSwift, {.annotations = true, .nestingComments = true}));
    grammars.push_back(clike("csharp", kCSharp, {.annotations = true, .preprocessor = true}));
    grammars.push_back(clike("c", kCAndCpp, {.preprocessor = true}));
    return grammars;
}

}  // namespace

const std::vector<Grammar>& clikeGrammars() {
    // Function-local static: it is built on the first call, and concurrent first calls wait for
    // that one initialization, as the language requires. If building throws, the exception reaches
    // the caller and the next call tries again.
    static const std::vector<Grammar> grammars = buildClikeGrammars();
    return grammars;
}

}  // namespace veltrin::highlight
