/*
 * Generates a random project in the scenario language for one version. The same seed and version
 * always give the same project, because every choice is drawn in a fixed order from Generator's
 * single mt19937. project() names one to four pages, a.adv to d.adv, plans functions and constants
 * that each page owes, then writes the pages in turn: statements weighted by kStatementWeights,
 * the owed definitions between them, and the rest flushed at the page's end. Members carry state
 * across calls: m_variables grows with assignments so that references name assigned variables,
 * m_names keeps names unique, and m_labels restarts for each page.
 */
#include "ProjectGenerator.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <random>
#include <sstream>

namespace compilerproof {

namespace {

// Double-byte characters in code page 932: kana that the 3.5 compaction
// turns into one byte, characters it keeps, and characters whose second
// byte is '\' (0x5C) or '|' (0x7C), which a scanner stepping over bytes
// would take for a backslash or a bar.
const char *const kWideCharacters[] = {
    "\x82\xa0", "\x82\xa2", "\x82\xa9", "\x82\xcc", "\x82\xf1", "\x81\x40", "\x81\x41", "\x81\x42",
    "\x81\x5b", "\x81\x75", "\x81\x76", "\x82\xc1", "\x82\xf0",                          // あいかのん　、。ー「」っを
    "\x82\xaa", "\x83\x4a", "\x8a\xbf", "\x83\x41",                                      // がカ漢ア
    "\x83\x5c", "\x95\x5c", "\x94\x5c", "\x8f\x5c", "\x8d\x5c", "\x89\x5c", "\x83\x7c",  // ソ表能十構噂ポ
};
// Half-width katakana: one byte each (ｱ ｲ ﾝ ｿ).
const char *const kHalfWidthKana[] = {"\xb1", "\xb2", "\xdd", "\xbf"};
// Japanese words for names, several with a 0x5C or 0x7C second byte.
const char *const kJapaneseWords[] = {
    "\x95\xcf\x90\x94",         // 変数
    "\x95\x5c\x8e\xa6",         // 表示
    "\x83\x5c\x81\x5b\x83\x67", // ソート
    "\x83\x7c\x83\x43\x83\x93", // ポイン
};
// The ASCII that quotedText may put between quotes, which message allows only from 3.8.
const char *const kAsciiInText = "abcXYZ019 .,;:!?/*-+()[]{}@#%&=_";

// The kinds of statement, and how often each is made.
enum class Kind { Assignment, Message, Command, Jump, LabelCall, LabelReturn, PageJump, PageCall, PageReturn,
                  FunctionCall, FunctionReturn, Menu, Condition, ForLoop, WhileLoop, StringData, Data, Wait };

struct Weighted
{
    Kind kind;
    int weight;
};
// The weights add up to 78, so an assignment is drawn 14 times in 78 before any fallback that
// turns other kinds into assignments.
const Weighted kStatementWeights[] = {
    {Kind::Assignment, 14}, {Kind::Message, 10},  {Kind::Command, 14},       {Kind::Jump, 3},
    {Kind::LabelCall, 3},   {Kind::LabelReturn, 1}, {Kind::PageJump, 1},     {Kind::PageCall, 2},
    {Kind::PageReturn, 1},  {Kind::FunctionCall, 5}, {Kind::FunctionReturn, 2}, {Kind::Menu, 3},
    {Kind::Condition, 6},   {Kind::ForLoop, 3},     {Kind::WhileLoop, 3},     {Kind::StringData, 2},
    {Kind::Data, 2},        {Kind::Wait, 3},
};

const char *const kAssignmentOperators[] = {":", "+:", "-:", "*:", "/:", "%:", "&:", "|:", "^:"};
const char *const kExpressionOperators[] = {"*", "/", "%", "+", "-", "&", "|", "^", "<", ">", "<=", ">=", "=", "\\"};

// The commands and their arguments, one letter each: e an expression, v a
// variable, n a number literal, s and z a string, o a quoted string, F a
// function. Names sharing a signature share a row.
enum Versions { AllVersions, From38, Only35, From36 };
// names holds one or more command names separated by blanks that share the signature; versions
// limits the row to some versions through availableIn.
struct CommandRow
{
    const char *names;
    const char *signature;
    Versions versions = AllVersions;
};
// SR has two rows whose versions exclude each other, so each version sees one of them; G has two
// rows with different signatures, and either may be drawn.
const CommandRow kCommands[] = {
    {"CB CF CL CY", "eeeee"}, {"CC CU CV", "eeeeee"}, {"CD", "eeeeeeeeee"}, {"CE CM", "eeeeeeeee"},
    {"CK", "neeeeeeee"}, {"CP", "eee"}, {"CS CZ", "eeeeeee"}, {"CT", "vee"}, {"CX", "eeeeeeee"},
    {"DC", "eee"}, {"DF", "vee"}, {"DI", "evv"}, {"DR", "v"}, {"DS", "vvee"},
    {"EC", "e"}, {"EG", "evvvv"}, {"EM", "evee"}, {"EN", "veeee"}, {"ES", "eeeeee"},
    {"F", "nee"}, {"GS", "ev"}, {"GX", "ee"}, {"G", "e"}, {"G", "ee"}, {"H", "ne"},
    {"IC", "ev"}, {"IE", "ee"}, {"IG", "veee"}, {"IK", "n"}, {"IM", "vv"}, {"IX", "v"}, {"IY", "e"}, {"IZ", "ee"},
    {"KI", "vee"}, {"KK", "e"}, {"KN KP KR", "v"}, {"KQ KW", "ve"},
    {"LC", "ees"}, {"LD", "e"}, {"LE", "nsee"}, {"LHD LHG LHM LHS LHW", "ne"}, {"LL", "neee"}, {"LP", "eve"},
    {"LT", "ev"}, {"LXC", "e"}, {"LXG", "ess"}, {"LXL LXO LXP", "eee"}, {"LXR", "eve"}, {"LXS", "evv"},
    {"LXW", "eve"}, {"LXX", "eev"},
    {"MA MC MM MP", "ee"}, {"MD MH", "eee"}, {"ME MJ", "eeeee"}, {"MF", "veee"}, {"MG", "ne"}, {"MI", "ees"},
    {"ML", "ve"}, {"MN", "nev"}, {"MS", "es"}, {"MT", "s"}, {"MV", "e"}, {"MZ", "neee"},
    {"N+ N- N* N/", "vee"}, {"N> N< N=", "veev"}, {"N\\", "ve"}, {"N& N| N^", "vev"}, {"N~", "ve"},
    {"NB", "vve"}, {"NC", "ve"}, {"NI", "veee"}, {"NO", "nvve"}, {"NP", "vvev"}, {"NR", "ev"}, {"NT", "s"},
    {"ND+ ND- ND* ND/", "eee"}, {"NDA NDC NDH NDM", "ee"}, {"NDD", "ve"},
    {"PC PD PN", "e"}, {"PG PP", "vee"}, {"PS", "eeee"}, {"QC", "ee"}, {"QD", "e"}, {"QE", "nsee"}, {"QP", "eve"},
    {"SC SO", "v"}, {"SI", "nv"}, {"SL SM SS ST", "e"}, {"SP SV", "ee"}, {"SQ", "eee"}, {"SU", "vv"}, {"SW", "veee"},
    {"SR", "ev", Only35}, {"SR", "nv", From36},
    {"T", "ee"}, {"UC", "ne"}, {"UD", "e"}, {"UG US", "ee"}, {"UR", "v"},
    {"VA", "neee"}, {"VB VC", "eeeeeee"}, {"VE VH VP", "eeeeee"}, {"VF", ""}, {"VG VIC VIP VJ VX", "eeee"},
    {"VR VW", "eev"}, {"VS", "eeeee"}, {"VT", "eeeeeeeeee"}, {"VV", "ee"}, {"VZ", "nee"},
    {"WV WX", "eeee"}, {"WW", "eee"}, {"WZ", "ne"}, {"X", "e"}, {"Y", "ee"},
    {"ZA ZD ZZ", "ne"}, {"ZB ZE ZF ZH ZL ZM ZS ZW", "e"}, {"ZC ZI", "ee"}, {"ZG", "v"}, {"ZK", "ees"}, {"ZR", "ev"},
    {"TAA", "e"}, {"TAB", "v"},
    {"TOC TOS TOP TPP", "", From38}, {"TPC TPS", "e", From38}, {"MHH", "eee", From38}, {"LXWT", "ez", From38},
    {"LXWS LXWE", "ee", From38}, {"LXWH LXWHH", "ene", From38}, {"LXF", "ezz", From38}, {"HH", "ne", From38},
    {"inc dec", "v"},
    {"wavLoad wavPlay sndPlay wav3DSetMode wavWaitTime grSetCEParam gaijiSet menuGetText menuGoto "
     "menuReturnGoto dataGetString", "ee"},
    {"wavStop wavUnload wavStopFade wav3DStopFadePos wavWaitEnd iptSetMoveCursorTime sysGetOSName patchEC "
     "strMessageBoxStr cgSetCacheSize fncClearTable fncCall fncSetReturnCode msgSetOutputFlag wav3DSetUseFlag "
     "patchEMEN wmenuEnableMsgSkip menuReduce dataSkipWORD dataSkipString patchG0", "e"},
    {"wavIsPlay wavIsFade wav3DIsFadePos wavGetPlayPos wavGetWaveTime strGetLengthASCII strCheckASCII "
     "strCheckSJIS saveDeleteFile fileCheckExist", "ev"},
    {"wavFade wav3DSetPos wav3DFadePosL grDrawFillCircle mathSetClipWindow grEffectMoveView wavFadeVolume", "eeee"},
    {"trace sysOpenShell strMessageBox msg", "z"}, {"sysAddWebMenu", "zz"}, {"dlgErrorOkCancel", "zv"},
    {"strInputDlg", "zeev"},
    {"wav3DCommit wav3DStopFadePosL sndStop menuClearCbkSelect menuClearCbkCancel iptClearWheelCount "
     "sysWinMsgLock sysWinMsgUnlock menuClearCbkInit gaijiClearAll menuFreeShelterDIB msgFreeShelterDIB sysReset", ""},
    {"wav3DGetPos", "evvv"}, {"wav3DSetPosL", "eee"}, {"wav3DGetPosL", "vvv"}, {"wav3DFadePos grFilterRect", "eeeee"},
    {"wav3DIsFadePosL sndIsPlay menuGetFontSize msgGetFontSize iptGetMoveCursorTime menuGetLatestSelect "
     "fncGetReturnCode winGetFlipFlag cdGetMaxTrack menuGetNumof varGetNumof", "v"},
    {"menuSetCbkSelect menuSetCbkCancel menuSetCbkInit dataSetPointer", "F"}, {"fncSetTable", "eF"},
    {"grCopyStretch grBlendColorRect", "eeeeeeeee"}, {"grBlt", "eeeeee"}, {"grCopyUseAMapUseA", "eeeeeee"},
    {"iptGetWheelCount", "vv"}, {"strGetCharType lnkIsLink lnkIsData fncSetTableFromStr", "eev"},
    {"aryCmpCount", "veev"}, {"aryCmpTrans", "veeeev"}, {"mathClip", "vvvvvv"}, {"dataGetWORD", "ve"},
    {"regReadString timeCheckCurDate", "eeev"}, {"dlgManualProtect", "oo"}, {"fileCheckDVD", "oeeov"},
};

// Commands whose first number picks the rest of the signature: the numbers
// ("1-4" a range) and the arguments after them.
struct SubcommandRow
{
    const char *name;
    const char *numbers;
    const char *signature;
};
// numbers is one number or a range split at its first '-', parsed in subcommand.
const SubcommandRow kSubcommands[] = {
    {"B", "0", "e"},     {"B", "1-4", "eeeeee"}, {"B", "10-11", "vv"}, {"B", "12-14", "v"},
    {"B", "21-24", "evv"}, {"B", "31-34", "evv"}, {"J", "0-3", "ee"},  {"J", "4", ""},
    {"PF", "0-1", "e"},  {"PF", "2-3", "ee"},   {"PW", "0-1", "e"},    {"PW", "2-3", "ee"},
    {"PT", "0", "vee"},  {"PT", "1", "vvvee"},  {"PT", "2", "vvee"},   {"SG", "0-4", "e"},
    {"SG", "5-8", "ee"}, {"UP", "0", "ee"},     {"UP", "1", "se"},     {"UP", "2-3", "ss"},
    {"ZT", "0-1", "e"},  {"ZT", "20-21", "e"},  {"ZT", "2-5", "v"},    {"ZT", "10", "eee"},
    {"ZT", "11", "ev"},
};

bool availableIn(Versions versions, Version version)
{
    switch (versions) {
    case From38: return version == Version::System38;
    case Only35: return version == Version::System35;
    case From36: return version != Version::System35;
    case AllVersions: break;
    }
    return true;
}

// Splits at whitespace, so "CB CF CL CY" gives the four names.
std::vector<std::string> words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// page is the index of the page that must define the function; defined is set once its definition
// has been written.
struct Function
{
    std::string name;
    int parameters = 0;
    size_t page = 0;
    bool defined = false;
};

// value is the text of a number, as number() writes it.
struct Constant
{
    std::string name;
    std::string value;
    size_t page = 0;
    bool defined = false;
};

struct Label
{
    std::string name;
    bool defined = false;
};

class Generator
{
public:
    Generator(uint32_t seed, Version version) : m_random(seed), m_version(version) {}

    Project project()
    {
        Project p;
        p.version = m_version;
        p.compilerHeader = "#SYSTEM35\r\n";
        // One to four pages named by letter: three pages give a.adv, b.adv and c.adv.
        const int pages = between(1, 4);
        for (int i = 0; i < pages; ++i)
            m_pageNames.push_back(std::string(1, char('a' + i)) + ".adv");
        // Planned before any page is written, so a call on one page may name a function that a
        // later page defines.
        planFunctionsAndConstants();
        // m_page is a member so that definition() can tell which constants and functions the
        // current page owes.
        for (m_page = 0; m_page < m_pageNames.size(); ++m_page) {
            p.compilerHeader += m_pageNames[m_page] + "\r\n";
            p.sources.push_back({m_pageNames[m_page], page()});
        }
        return p;
    }

private:
    // --- chance -------------------------------------------------------------

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    // True when a draw from 1 to 100 is at most percent: chance(25) is true for 25 of the 100
    // values.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // items must not be empty, or between(0, -1) has no valid range.
    template <class T> const T &pick(const std::vector<T> &items) { return items[size_t(between(0, int(items.size()) - 1))]; }
    template <class T, size_t N> const T &pick(const T (&items)[N]) { return items[size_t(between(0, int(N) - 1))]; }
    bool from38() const { return m_version == Version::System38; }

    // --- names --------------------------------------------------------------

    // Names of each kind differ by their stems, and a counter shared by all
    // keeps every name new.
    std::string freshName(const std::vector<std::string> &stems) { return pick(stems) + std::to_string(++m_names); }

    // One time in ten it tries a single letter and uses it if no variable has it yet; otherwise,
    // or when the letter is taken, it returns a stem plus the shared counter, such as "cnt12" or
    // "a.b5".
    std::string freshVariable()
    {
        // Single letters that are also commands, read here as variables.
        static const std::vector<std::string> letters{"A", "R", "X", "Y", "G", "H", "V", "W"};
        if (chance(10)) {
            const std::string &letter = pick(letters);
            if (std::find(m_variables.begin(), m_variables.end(), letter) == m_variables.end())
                return letter;
        }
        return freshName({"V", "W", "cnt", "a.b", "_x", "v", kJapaneseWords[0], kJapaneseWords[1],
                          kJapaneseWords[2], kJapaneseWords[3]});
    }

    // Zero to three functions, each with zero to three parameters, and zero to three constants,
    // each owed by a page chosen at random.
    void planFunctionsAndConstants()
    {
        for (int i = between(0, 3); i > 0; --i)
            m_functions.push_back({freshName({"f", "fn_", "\x8a\xd6\x90\x94" /* 関数 */, "\x83\x5c\x83\x67" /* ソト */}),
                                   between(0, 3), size_t(between(0, int(m_pageNames.size()) - 1))});
        for (int i = between(0, 3); i > 0; --i)
            m_constants.push_back({freshName({"C", "K_", "\x92\xe8\x90\x94" /* 定数 */}), number(),
                                   size_t(between(0, int(m_pageNames.size()) - 1))});
    }

    // --- pages --------------------------------------------------------------

    std::string page()
    {
        m_labels.clear();
        for (int i = between(1, 4); i > 0; --i) {
            // A label is a fresh name plus a suffix, such as "lab_3()"; the empty suffix is twice
            // as likely as each of the others.
            static const std::vector<std::string> suffixes{"", "", "+", "-a", "!", "()", "[1]", "."};
            m_labels.push_back({freshName({"l", "lab_", "x.y", "\x83\x89\x83\x78\x83\x8b" /* ラベル */,
                                           "\x95\x5c\x83\x5c" /* 表ソ */, "\x83\x7c" /* ポ */}) +
                                pick(suffixes)});
        }
        std::string text = chance(30) ? comment() + "\r\n" : std::string();
        // The page gets 4 to 24 statements, each preceded by an owed definition one time in four.
        // The separator depends on the text's last character, so after ':' or '!' it may be
        // nothing.
        for (int i = between(4, 24); i > 0; --i) {
            if (chance(25))
                text += definition();
            text += statement(0) + separator(text.empty() ? ' ' : text.back());
        }
        // Whatever this page defines and has not yet, at its end.
        for (std::string d = definition(); !d.empty(); d = definition())
            text += d;
        return text;
    }

    // One definition this page still owes: a label, a constant or a function
    // (its parameters variables that are assigned already); "" when none.
    std::string definition()
    {
        if (chance(60))
            if (std::string label = labelDefinition(); !label.empty())
                return label;
        // The constants this page owes, one or all of them in one statement.
        std::string constants;
        // The first owed constant is always taken, and each further one with even odds, giving
        // text such as "const word C3 = 17,K_4=0x2a:".
        for (Constant &c : m_constants)
            if (c.page == m_page && !c.defined && (constants.empty() || chance(50))) {
                c.defined = true;
                constants += (constants.empty() ? "const word " : "," + spaces()) + c.name + spaces() + "=" +
                             spaces() + c.value;
            }
        if (!constants.empty())
            return constants + ":" + separator(':');
        for (Function &f : m_functions)
            if (f.page == m_page && !f.defined) {
                f.defined = true;
                std::string out;
                std::vector<std::string> parameters;
                // Repeats until f.parameters distinct assigned variables are gathered. When there
                // are too few variables, or three times in ten, it first writes "!v:n!" for a
                // fresh one so that each parameter has been assigned.
                while (int(parameters.size()) < f.parameters) {
                    if (m_variables.size() <= parameters.size() || chance(30)) {
                        const std::string v = freshVariable();
                        m_variables.push_back(v);
                        out += "!" + v + ":" + number() + "!" + separator('!');
                    }
                    const std::string &candidate = pick(m_variables);
                    if (std::find(parameters.begin(), parameters.end(), candidate) == parameters.end())
                        parameters.push_back(candidate);
                }
                // The result reads "**name p1, p2:", preceded by any assignments that made the
                // parameters.
                out += "**" + f.name;
                for (size_t i = 0; i < parameters.size(); ++i)
                    out += (i ? "," + spaces() : std::string(" ")) + parameters[i];
                return out + ":" + separator(':');
            }
        return labelDefinition();
    }

    // A label of this page not yet defined, defined here; "" when none is left.
    std::string labelDefinition()
    {
        for (Label &label : m_labels)
            if (!label.defined) {
                label.defined = true;
                return "*" + label.name + ":" + separator(':');
            }
        return {};
    }

    // Blanks, line ends or a comment between statements; nothing at times
    // after a statement's closing ':' or '!'.
    std::string separator(char after)
    {
        // Six draws in ten give CRLF. Draw 0 gives nothing after ':' or '!' and a blank after
        // anything else; draw 4 gives a bare '\n'.
        switch (between(0, 9)) {
        case 0: return (after == ':' || after == '!') ? "" : " ";
        case 1: return " ";
        case 2: return "\t";
        case 3: return "\x81\x40"; // a full-width blank
        case 4: return "\n";
        case 5: return " " + comment() + "\r\n";
        default: return "\r\n";
        }
    }

    // Empty seven times in ten; otherwise a blank, two blanks or a tab.
    std::string spaces() { return chance(70) ? "" : pick({" ", "  ", "\t"}); }

    std::string comment()
    {
        std::string text;
        for (int i = between(0, 6); i > 0; --i)
            text += chance(50) ? std::string(1, pick({'a', 'Z', '1', ' ', '\'', '"', '$', '{', '<'})) : pick(kWideCharacters);
        switch (between(0, 2)) {
        case 0: return ";" + text;
        case 1: return "//" + text;
        default: return "/*" + text + (chance(20) ? "\r\n/* " : "") + pick(kWideCharacters) + "*/";
        }
    }

    // --- statements ---------------------------------------------------------

    std::string statement(int depth)
    {
        int total = 0;
        for (const Weighted &w : kStatementWeights)
            total += w.weight;
        // Draws a number up to the total and subtracts weights in table order: roll 30 leaves 16
        // after Assignment and 6 after Message, then falls to 0 or below at Command.
        int roll = between(1, total);
        Kind kind = Kind::Assignment;
        for (const Weighted &w : kStatementWeights)
            if ((roll -= w.weight) <= 0) {
                kind = w.kind;
                break;
            }
        return statementOf(kind, depth);
    }

    std::string statementOf(Kind kind, int depth)
    {
        // Bodies at depth 3 or more replace conditions and loops with assignments, which bounds
        // the nesting.
        const bool nested = depth < 3;
        switch (kind) {
        case Kind::Assignment: return assignment();
        case Kind::Message: return message() + (chance(40) ? std::string(spaces()) + pick({"A", "R"}) : "");
        case Kind::Command: return command();
        // Jumps, calls and data name labels from m_labels, which holds one to four labels and
        // which page() defines in full by its end.
        case Kind::Jump: return "@" + pick(m_labels).name + ":";
        case Kind::LabelCall: return "\\" + pick(m_labels).name + ":";
        case Kind::LabelReturn: return "\\0:";
        case Kind::PageJump: return "&" + (chance(70) ? pageReference() : expression(2)) + ":";
        case Kind::PageCall: return "%" + (chance(80) ? pageReference() : expression(2)) + ":";
        case Kind::PageReturn: return "%0:";
        case Kind::FunctionCall: return functionCall();
        case Kind::FunctionReturn: return "~0," + spaces() + expression(3) + ":";
        case Kind::Menu: return menu();
        case Kind::Condition: return nested ? condition(depth) : assignment();
        case Kind::ForLoop: return nested ? forLoop(depth) : assignment();
        case Kind::WhileLoop: return nested ? "<@" + expression(3) + ":" + block(depth) + ">" : assignment();
        case Kind::StringData: return quoted();
        case Kind::Data: return data();
        case Kind::Wait: return pick({"A", "R"});
        }
        return {};
    }

    // Statements of a body, each followed by its separator.
    std::string block(int depth)
    {
        // A body starts with a separator, and one statement in ten is preceded by the definition
        // of a label still owed.
        std::string text = separator(':');
        for (int i = between(0, 4); i > 0; --i)
            text += (chance(10) ? labelDefinition() : std::string()) + statement(depth + 1) + separator(' ');
        return text;
    }

    std::string assignment()
    {
        // A fresh target is made when no variable exists, or one time in four. The value is drawn
        // before the target joins m_variables, so the value cannot refer to the variable being
        // assigned for the first time.
        const bool fresh = m_variables.empty() || chance(25);
        std::string target = fresh ? freshVariable() : pick(m_variables);
        const std::string value = expression(3);
        if (fresh)
            m_variables.push_back(target);
        if (chance(20))
            target += "[" + expression(1) + "]";
        return "!" + target + spaces() + pick(kAssignmentOperators) + spaces() + value + "!";
    }

    std::string condition(int depth)
    {
        // One condition in five is written with "if". Else branches appear only for 3.8: each
        // round continues with a 35% chance and then either ends with a plain else or, with even
        // odds, adds "else if".
        std::string text = (chance(20) ? "if" + spaces() : std::string()) + "{" + expression(3) + ":" + block(depth) + "}";
        while (from38() && chance(35)) {
            text += spaces() + pick({" ", "\r\n"}) + "else";
            if (chance(50))
                return text + pick({" ", "\r\n", ""}) + "{" + block(depth) + "}";
            text += std::string(pick({" ", "\r\n"})) + "if" + spaces() + "{" + expression(3) + ":" + block(depth) + "}";
        }
        return text;
    }

    std::string forLoop(int depth)
    {
        // As in assignment, the bounds are drawn before a new control variable joins m_variables.
        std::string control = m_variables.empty() || chance(30) ? freshVariable() : pick(m_variables);
        const std::string start = expression(2), end = expression(2);
        if (std::find(m_variables.begin(), m_variables.end(), control) == m_variables.end())
            m_variables.push_back(control);
        if (chance(20))
            control += "[" + expression(1) + "]";
        // Five comma-separated parts and ':' before the body, the fourth part usually a literal 0
        // or 1.
        return "<" + control + "," + spaces() + start + "," + spaces() + end + "," + spaces() +
               (chance(70) ? std::string(pick({"0", "1"})) : expression(1)) + "," + spaces() + expression(1) + ":" +
               block(depth) + ">";
    }

    std::string functionCall()
    {
        // With no planned functions, an assignment takes the call's place.
        if (m_functions.empty())
            return assignment();
        const Function &f = pick(m_functions);
        std::string text = "~" + f.name;
        for (int i = 0; i < f.parameters; ++i)
            text += (i ? "," + spaces() : std::string(" ")) + expression(2);
        text += ":";
        // "~~variable:" follows four times in ten, and only when some variable exists.
        if (!m_variables.empty() && chance(40))
            text += separator(':') + "~~" + variableReference() + ":";
        return text;
    }

    std::string menu()
    {
        std::string text;
        // One to three items of "$label$text$" with a separator after each, then a closing "]".
        for (int i = between(1, 3); i > 0; --i) {
            text += "$" + pick(m_labels).name + "$";
            if (chance(50))
                text += wideText(between(1, 5));
            else
                text += message() + (chance(50) ? std::string(spaces()) + "A" : "");
            text += "$" + separator('$');
        }
        return text + "]";
    }

    std::string data()
    {
        switch (between(0, 2)) {
        case 0: return "#" + pick(m_labels).name + "," + spaces() + expression(2) + ":";
        case 1: return "_" + pick(m_labels).name + ":";
        default: {
            std::string text = "[";
            for (int i = between(0, 4); i > 0; --i) {
                if (text.size() > 1)
                    text += "," + spaces();
                // A byte literal such as "200b" three times in ten, otherwise a number capped at
                // 0xFFFF.
                text += chance(30) ? std::to_string(between(0, 255)) + "b" : number(0xFFFF);
            }
            return text + "]";
        }
        }
    }

    // --- commands -----------------------------------------------------------

    std::string command()
    {
        if (chance(12))
            return subcommand();
        const CommandRow &row = pick(kCommands);
        const std::string signature = row.signature;
        const bool needsVariable = signature.find('v') != std::string::npos;
        const bool needsFunction = signature.find('F') != std::string::npos;
        // Rows not available for the version, or needing a variable or function that does not
        // exist yet, fall back to an assignment, which shifts weight from commands to assignments.
        if (!availableIn(row.versions, m_version) || (needsVariable && m_variables.empty()) ||
            (needsFunction && m_functions.empty()))
            return assignment();
        const std::string name = pick(words(row.names));
        if (signature.empty())
            return name + ":";
        std::string text = name + " ";
        for (size_t i = 0; i < signature.size(); ++i) {
            // A first number may go without its comma.
            if (i > 0)
                text += (i == 1 && signature[0] == 'n' && chance(30)) ? std::string(" ") : "," + spaces();
            // A comment where a string begins would be the string's text.
            if (i > 0 && std::string("evn").find(signature[i]) != std::string::npos && chance(5))
                text += comment() + "\r\n";
            text += argument(signature[i]);
        }
        return text + spaces() + ":";
    }

    std::string subcommand()
    {
        if (chance(15))
            return systemCommand();
        const SubcommandRow &row = pick(kSubcommands);
        const std::string signature = row.signature;
        if (signature.find('v') != std::string::npos && m_variables.empty())
            return assignment();
        const std::string numbers = row.numbers;
        const size_t dash = numbers.find('-');
        // "21-24" gives low 21 and high 24; for "0" the dash is npos, substr takes the whole text,
        // and low and high are both 0.
        const int low = std::stoi(numbers.substr(0, dash));
        const int high = dash == std::string::npos ? low : std::stoi(numbers.substr(dash + 1));
        // The number may follow the name directly, as in "ZT21", and the first argument may follow
        // a blank instead of a comma.
        std::string text = std::string(row.name) + (chance(50) ? "" : " ") + std::to_string(between(low, high));
        for (size_t i = 0; i < signature.size(); ++i)
            text += (i == 0 && chance(40) ? std::string(" ") : "," + spaces()) + argument(signature[i]);
        return text + ":";
    }

    // SX takes a device and a function number; function 3 takes nothing and
    // no colon.
    std::string systemCommand()
    {
        const int function = between(1, 4);
        std::string text = "SX " + std::to_string(between(0, 9)) + "," + std::to_string(function);
        // Function 3 returns before the variable check, so it needs no variables.
        if (function == 3)
            return text;
        if (m_variables.empty())
            return assignment();
        return text + (function == 1 ? "," + expression(1) + "," + expression(1) + "," + expression(1)
                                     : "," + variableReference()) + ":";
    }

    std::string argument(char kind)
    {
        switch (kind) {
        case 'e': return expression(2);
        case 'v': return variableReference();
        case 'n': return smallNumber();
        case 's':
        case 'z': return chance(70) ? quoted() : bareString();
        // 'o' holds ASCII letters and digits only, zero to six of them.
        case 'o': return "\"" + asciiText(between(0, 6), "ABCxyz019") + "\"";
        // command() has already checked that a function exists for an 'F' argument.
        case 'F': return pick(m_functions).name;
        }
        return {};
    }

    // --- expressions --------------------------------------------------------

    std::string expression(int depth)
    {
        // At depth 0, or 35% of the time, the result is an operand; otherwise it joins two
        // expressions of depth - 1, bracketed one time in four.
        if (depth <= 0 || chance(35))
            return operand(depth);
        std::string text = expression(depth - 1) + spaces() + pick(kExpressionOperators) + spaces() + expression(depth - 1);
        return chance(25) ? "(" + spaces() + text + spaces() + ")" : text;
    }

    std::string operand(int depth)
    {
        // Draws 1 to 35 give a number, 36 to 65 a variable and 66 to 75 a constant. With no
        // variables, 1 to 75 give numbers; with no constants, 66 to 75 give __LINE__. Draws 81 to
        // 88 give a page and 89 to 100 a bracketed expression.
        const int roll = between(1, 100);
        if (roll <= 35 || (roll <= 75 && m_variables.empty()))
            return number();
        if (roll <= 65)
            return variableReference();
        if (roll <= 75 && !m_constants.empty())
            return pick(m_constants).name;
        if (roll <= 80)
            return "__LINE__";
        if (roll <= 88)
            return pageReference();
        return "(" + expression(std::max(0, depth - 1)) + ")";
    }

    std::string variableReference()
    {
        // m_variables must not be empty; every caller checks this first.
        const std::string &name = pick(m_variables);
        return chance(15) ? name + "[" + expression(1) + "]" : name;
    }

    // A page named in any letter case, as the compiler finds it.
    std::string pageReference()
    {
        // One reference in four is uppercased, giving "#A.ADV " with a trailing blank.
        std::string name = pick(m_pageNames);
        if (chance(25))
            std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::toupper(c)); });
        return "#" + name + " ";
    }

    // Numbers of each encoded size, written in decimal, hexadecimal or binary.
    std::string number(int limit = 99999)
    {
        int value = 0;
        // Draws evenly among the ranges 0-51, 52-16383 and 16384-65535 and a fourth case that is
        // mostly 0-100 and sometimes 65536-99999. The limit caps the result, so with 0xFFFF a draw
        // of 70000 becomes 65535.
        switch (between(0, 3)) {
        case 0: value = between(0, 51); break;
        case 1: value = between(52, 16383); break;
        case 2: value = between(16384, 65535); break;
        default: value = chance(80) ? between(0, 100) : between(65536, 99999); break;
        }
        value = std::min(value, limit);
        return written(value);
    }

    // 0 to 255 nine times in ten, otherwise 256 to 300.
    std::string smallNumber() { return written(chance(90) ? between(0, 255) : between(256, 300)); }

    std::string written(int value)
    {
        // Binary one time in ten, hexadecimal two times (lower or upper case) and decimal seven
        // times: 5 may give "0b101", 0 gives "0b0", and 255 may give "0xff" or "0xFF".
        const int form = between(0, 9);
        if (form == 0) {
            std::string bits;
            for (int v = value; v > 0; v >>= 1)
                bits.insert(bits.begin(), char('0' + (v & 1)));
            return "0b" + (bits.empty() ? "0" : bits);
        }
        if (form <= 2) {
            std::ostringstream hex;
            hex << (form == 1 ? std::nouppercase : std::uppercase) << std::hex << value;
            return "0x" + hex.str();
        }
        return std::to_string(value);
    }

    // --- text ---------------------------------------------------------------

    std::string wideText(int characters)
    {
        std::string text;
        for (int i = 0; i < characters; ++i)
            text += pick(kWideCharacters);
        return text;
    }

    std::string asciiText(int characters, const std::string &from)
    {
        std::string text;
        for (int i = 0; i < characters; ++i)
            text += from[size_t(between(0, int(from.size()) - 1))];
        return text;
    }

    // A character by its code: "<0x82a0>".
    std::string characterCode()
    {
        const std::string bytes = pick(kWideCharacters);
        std::ostringstream code;
        code << "<0x" << (chance(50) ? std::uppercase : std::nouppercase) << std::hex << std::setfill('0');
        // Bytes are read as unsigned char so that 0x82 prints as "82" and not as a sign-extended
        // value: "\x82\xa0" gives "<0x82a0>" or "<0x82A0>".
        for (unsigned char b : bytes)
            code << std::setw(2) << int(b);
        return code.str() + ">";
    }

    // Double-byte only before 3.8; from 3.8 on ASCII and escapes too.
    std::string message() { return quotedText('\'', 1, from38()); }

    std::string quoted() { return quotedText('"', 0, true); }

    // Double-byte and half-width characters, characters by their code, and
    // where allowed ASCII and escapes, between quotes.
    std::string quotedText(char quote, int least, bool ascii)
    {
        std::string text;
        // Draws 0 to 4 give a double-byte character, 5 a half-width kana, 6 a character code, 7 an
        // escaped quote or backslash and 8 or 9 ASCII text; without ascii, 7 to 9 give double-byte
        // characters too. A message holds at least one character, while quoted() may be "".
        for (int i = between(least, 8); i > 0; --i) {
            const int roll = between(0, 9);
            if (roll <= 4 || (roll >= 7 && !ascii))
                text += pick(kWideCharacters);
            else if (roll == 5)
                text += pick(kHalfWidthKana);
            else if (roll == 6)
                text += characterCode();
            else if (roll == 7)
                text += chance(50) ? std::string{'\\', quote} : "\\\\";
            else
                text += asciiText(between(1, 4), kAsciiInText);
        }
        return quote + text + quote;
    }

    // A string without quotes: up to the next ',' or ':', blanks inside kept.
    std::string bareString()
    {
        // The first character is never a blank; up to six more follow, blanks among them, and
        // three times in ten a leading blank comes first.
        std::string text = chance(50) ? std::string(pick(kWideCharacters)) : asciiText(1, "abcXYZ");
        for (int i = between(0, 6); i > 0; --i)
            text += chance(40) ? std::string(pick(kWideCharacters)) : asciiText(1, "abcXYZ019._ ");
        return (chance(30) ? " " : "") + text;
    }

    std::mt19937 m_random;
    Version m_version;
    int m_names = 0;
    std::vector<std::string> m_pageNames;
    std::vector<Function> m_functions;
    std::vector<Constant> m_constants;
    std::vector<std::string> m_variables; // assigned so far, in the order the compiler numbers them
    size_t m_page = 0;
    std::vector<Label> m_labels;          // of the page being made
};

} // namespace

// The dotted names used by sampleVersion and the test names; an enum value outside the three gives
// "".
const char *versionName(Version version)
{
    switch (version) {
    case Version::System35: return "3.5";
    case Version::System36: return "3.6";
    case Version::System38: return "3.8";
    }
    return "";
}

Project generateProject(uint32_t seed, Version version)
{
    // A fresh Generator for each call, so no state is carried from one project to the next.
    return Generator(seed, version).project();
}

} // namespace compilerproof
