/*
 * Looks up how the compiler writes each engine command, from three constant tables. The tables are
 * upper-case letter names grouped by shared argument kinds, commands written as 0x2F plus a code
 * byte, and commands whose leading number selects the rest. findCommand searches the coded table
 * before the letter groups, so from System 3.8 a name found in both (LC, LE, LXG, MI, MS, MT, NT,
 * QE, F) takes its coded form. Before 3.8 those coded entries are skipped and the letter form is
 * used. commandNames gathers the names for one version, and hasSubCommands and subCommandKinds
 * serve the leading-number commands.
 */
#include "Commands.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace scompiler {

namespace {

// Upper-case commands written as their letters: names sharing argument kinds.
struct Group
{
    // Names separated by single blanks, each read by inGroup and commandNames as one command.
    const char *names;
    // One kind letter per argument, shared by every name of the group; an empty string (VF) means
    // no arguments.
    const char *kinds;
};

// Where a name also has a from38 coded entry, its kinds here use 's' (text ended by ':') where the
// coded entry uses 'z'; for example LC is "ees" here and "eez" there.
constexpr Group kLetterCommands[] = {
    {"CB CF CL CY", "eeeee"}, {"CC CU CV", "eeeeee"}, {"CD", "eeeeeeeeee"}, {"CE CM", "eeeeeeeee"},
    {"CK", "neeeeeeee"}, {"CP", "eee"}, {"CS CZ", "eeeeeee"}, {"CT", "vee"}, {"CX", "eeeeeeee"},
    {"DC", "eee"}, {"DF", "vee"}, {"DI", "evv"}, {"DR", "v"}, {"DS", "vvee"},
    {"EC", "e"}, {"EG", "evvvv"}, {"EM", "evee"}, {"EN", "veeee"}, {"ES", "eeeeee"},
    {"F", "nee"}, {"GS", "ev"}, {"GX", "ee"}, {"H", "ne"},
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
    {"PC PD PN", "e"}, {"PG PP", "vee"}, {"PS", "eeee"},
    {"QC", "ee"}, {"QD", "e"}, {"QE", "nsee"}, {"QP", "eve"},
    {"SC SO", "v"}, {"SI", "nv"}, {"SL SM SS ST", "e"}, {"SP SV", "ee"}, {"SQ", "eee"}, {"SU", "vv"}, {"SW", "veee"},
    {"T", "ee"}, {"UC", "ne"}, {"UD", "e"}, {"UG US", "ee"}, {"UR", "v"},
    {"VA", "neee"}, {"VB VC", "eeeeeee"}, {"VE VH VP", "eeeeee"}, {"VF", ""}, {"VG VIC VIP VJ VX", "eeee"},
    {"VR VW", "eev"}, {"VS", "eeeee"}, {"VT", "eeeeeeeeee"}, {"VV", "ee"}, {"VZ", "nee"},
    {"WV WX", "eeee"}, {"WW", "eee"}, {"WZ", "ne"}, {"X", "e"}, {"Y", "ee"},
    {"ZA ZD ZZ", "ne"}, {"ZB ZE ZF ZH ZL ZM ZS ZW", "e"}, {"ZC ZI", "ee"}, {"ZG", "v"}, {"ZK", "ees"}, {"ZR", "ev"},
};

// Commands written as 0x2F and a code byte: in every version, or (the
// upper-case ones marked) from System 3.8 on, where they replace the letter
// form or are new.
struct Coded
{
    // Compared whole against the looked-up name; the first entry that matches and suits the
    // version wins.
    const char *name;
    // The byte written after 0x2F.
    unsigned char code;
    const char *kinds;
    // Set on entries that findCommand and commandNames take only for Version::System38.
    bool from38;
};

constexpr Coded kCodedCommands[] = {
    {"TOC", 0x00, "", true}, {"TOS", 0x01, "", true}, {"TPC", 0x02, "e", true}, {"TPS", 0x03, "e", true},
    {"TOP", 0x04, "", true}, {"TPP", 0x05, "", true}, {"inc", 0x06, "v", false}, {"dec", 0x07, "v", false},
    {"TAA", 0x08, "e", false}, {"TAB", 0x09, "v", false}, {"wavLoad", 0x0A, "ee", false},
    {"wavPlay", 0x0B, "ee", false}, {"wavStop", 0x0C, "e", false}, {"wavUnload", 0x0D, "e", false},
    {"wavIsPlay", 0x0E, "ev", false}, {"wavFade", 0x0F, "eeee", false}, {"wavIsFade", 0x10, "ev", false},
    {"wavStopFade", 0x11, "e", false}, {"trace", 0x12, "z", false}, {"wav3DSetPos", 0x13, "eeee", false},
    {"wav3DCommit", 0x14, "", false}, {"wav3DGetPos", 0x15, "evvv", false}, {"wav3DSetPosL", 0x16, "eee", false},
    {"wav3DGetPosL", 0x17, "vvv", false}, {"wav3DFadePos", 0x18, "eeeee", false},
    {"wav3DIsFadePos", 0x19, "ev", false}, {"wav3DStopFadePos", 0x1A, "e", false},
    {"wav3DFadePosL", 0x1B, "eeee", false}, {"wav3DIsFadePosL", 0x1C, "v", false},
    {"wav3DStopFadePosL", 0x1D, "", false}, {"sndPlay", 0x1E, "ee", false}, {"sndStop", 0x1F, "", false},
    {"sndIsPlay", 0x20, "v", false}, {"msg", 0x21, "z", false}, {"HH", 0x22, "ne", true},
    {"LC", 0x23, "eez", true}, {"LE", 0x24, "nzee", true}, {"LXG", 0x25, "ezz", true}, {"MI", 0x26, "eez", true},
    {"MS", 0x27, "ez", true}, {"MT", 0x28, "z", true}, {"NT", 0x29, "z", true}, {"QE", 0x2A, "nzee", true},
    {"UP", 0x2B, "", true}, {"F", 0x2C, "nee", true}, {"wavWaitTime", 0x2D, "ee", false},
    {"wavGetPlayPos", 0x2E, "ev", false}, {"wavWaitEnd", 0x2F, "e", false}, {"wavGetWaveTime", 0x30, "ev", false},
    {"menuSetCbkSelect", 0x31, "F", false}, {"menuSetCbkCancel", 0x32, "F", false},
    {"menuClearCbkSelect", 0x33, "", false}, {"menuClearCbkCancel", 0x34, "", false},
    {"wav3DSetMode", 0x35, "ee", false}, {"grCopyStretch", 0x36, "eeeeeeeee", false},
    {"grFilterRect", 0x37, "eeeee", false}, {"iptClearWheelCount", 0x38, "", false},
    {"iptGetWheelCount", 0x39, "vv", false}, {"menuGetFontSize", 0x3A, "v", false},
    {"msgGetFontSize", 0x3B, "v", false}, {"strGetCharType", 0x3C, "eev", false},
    {"strGetLengthASCII", 0x3D, "ev", false}, {"sysWinMsgLock", 0x3E, "", false},
    {"sysWinMsgUnlock", 0x3F, "", false}, {"aryCmpCount", 0x40, "veev", false},
    {"aryCmpTrans", 0x41, "veeeev", false}, {"grBlendColorRect", 0x42, "eeeeeeeee", false},
    {"grDrawFillCircle", 0x43, "eeee", false}, {"MHH", 0x44, "eee", true}, {"menuSetCbkInit", 0x45, "F", false},
    {"menuClearCbkInit", 0x46, "", false}, {"sysOpenShell", 0x48, "z", false}, {"sysAddWebMenu", 0x49, "zz", false},
    {"iptSetMoveCursorTime", 0x4A, "e", false}, {"iptGetMoveCursorTime", 0x4B, "v", false},
    {"grBlt", 0x4C, "eeeeee", false}, {"LXWT", 0x4D, "ez", true}, {"LXWS", 0x4E, "ee", true},
    {"LXWE", 0x4F, "ee", true}, {"LXWH", 0x50, "ene", true}, {"LXWHH", 0x51, "ene", true},
    {"sysGetOSName", 0x52, "e", false}, {"patchEC", 0x53, "e", false}, {"mathSetClipWindow", 0x54, "eeee", false},
    {"mathClip", 0x55, "vvvvvv", false}, {"LXF", 0x56, "ezz", true}, {"strInputDlg", 0x57, "zeev", false},
    {"strCheckASCII", 0x58, "ev", false}, {"strCheckSJIS", 0x59, "ev", false}, {"strMessageBox", 0x5A, "z", false},
    {"strMessageBoxStr", 0x5B, "e", false}, {"grCopyUseAMapUseA", 0x5C, "eeeeeee", false},
    {"grSetCEParam", 0x5D, "ee", false}, {"grEffectMoveView", 0x5E, "eeee", false},
    {"cgSetCacheSize", 0x5F, "e", false}, {"gaijiSet", 0x61, "ee", false}, {"gaijiClearAll", 0x62, "", false},
    {"menuGetLatestSelect", 0x63, "v", false}, {"lnkIsLink", 0x64, "eev", false}, {"lnkIsData", 0x65, "eev", false},
    {"fncSetTable", 0x66, "eF", false}, {"fncSetTableFromStr", 0x67, "eev", false},
    {"fncClearTable", 0x68, "e", false}, {"fncCall", 0x69, "e", false}, {"fncSetReturnCode", 0x6A, "e", false},
    {"fncGetReturnCode", 0x6B, "v", false}, {"msgSetOutputFlag", 0x6C, "e", false},
    {"saveDeleteFile", 0x6D, "ev", false}, {"wav3DSetUseFlag", 0x6E, "e", false},
    {"wavFadeVolume", 0x6F, "eeee", false}, {"patchEMEN", 0x70, "e", false}, {"wmenuEnableMsgSkip", 0x71, "e", false},
    {"winGetFlipFlag", 0x72, "v", false}, {"cdGetMaxTrack", 0x73, "v", false}, {"dlgErrorOkCancel", 0x74, "zv", false},
    {"menuReduce", 0x75, "e", false}, {"menuGetNumof", 0x76, "v", false}, {"menuGetText", 0x77, "ee", false},
    {"menuGoto", 0x78, "ee", false}, {"menuReturnGoto", 0x79, "ee", false}, {"menuFreeShelterDIB", 0x7A, "", false},
    {"msgFreeShelterDIB", 0x7B, "", false}, {"dataSetPointer", 0x80, "F", false}, {"dataGetWORD", 0x81, "ve", false},
    {"dataGetString", 0x82, "ee", false}, {"dataSkipWORD", 0x83, "e", false}, {"dataSkipString", 0x84, "e", false},
    {"varGetNumof", 0x85, "v", false}, {"patchG0", 0x86, "e", false}, {"regReadString", 0x87, "eeev", false},
    {"fileCheckExist", 0x88, "ev", false}, {"timeCheckCurDate", 0x89, "eeev", false},
    {"dlgManualProtect", 0x8A, "oo", false}, {"fileCheckDVD", 0x8B, "oeeov", false}, {"sysReset", 0x8C, "", false},
};

// Walks the blank-separated list one name at a time. For names "KN KP KR" and name "KP", the first
// piece "KN" fails, p moves past the blank, and "KP" matches; after the last piece, whose end is
// null, it gives false.
bool inGroup(const char *names, std::string_view name)
{
    for (const char *p = names;;) {
        const char *end = std::strchr(p, ' ');
        // The last name has no blank after it, so its length runs to the terminator.
        const std::size_t length = end ? std::size_t(end - p) : std::strlen(p);
        if (std::string_view(p, length) == name)
            return true;
        if (!end)
            return false;
        p = end + 1;
    }
}

// The commands with a leading number that selects the rest.
struct SubForm
{
    const char *name;
    // Inclusive bounds on the leading number; one name may have several entries whose ranges are
    // checked in table order.
    int from, to;
    const char *kinds;
};

// A leading number outside every range of its name, such as B 5 or J 7, matches no entry, so
// subCommandKinds gives nullptr.
constexpr SubForm kSubForms[] = {
    {"B", 0, 0, "e"}, {"B", 1, 4, "eeeeee"}, {"B", 10, 11, "vv"}, {"B", 12, 14, "v"}, {"B", 21, 24, "evv"},
    {"B", 31, 34, "evv"}, {"J", 0, 3, "ee"}, {"J", 4, 4, ""}, {"PF", 0, 1, "e"}, {"PF", 2, 3, "ee"},
    {"PW", 0, 1, "e"}, {"PW", 2, 3, "ee"}, {"PT", 0, 0, "vee"}, {"PT", 1, 1, "vvvee"}, {"PT", 2, 2, "vvee"},
    {"SG", 0, 4, "e"}, {"SG", 5, 8, "ee"}, {"SX", 1, 1, "eee"}, {"SX", 2, 2, "v"}, {"SX", 4, 4, "v"},
    {"SX", 3, 3, "-"}, {"UP", 0, 0, "ee"}, {"UP", 1, 1, "se"}, {"UP", 2, 3, "ss"}, {"ZT", 0, 1, "e"},
    {"ZT", 20, 21, "e"}, {"ZT", 2, 5, "v"}, {"ZT", 10, 10, "eee"}, {"ZT", 11, 11, "ev"},
};

} // namespace

// The order is SR and G, then the coded names the version allows, then each letter group's names,
// then the sub-command names.
std::vector<std::string> commandNames(Version version)
{
    // SR and G are in neither table, so they are added by hand.
    std::vector<std::string> names{"SR", "G"};
    for (const Coded &c : kCodedCommands)
        if (!c.from38 || version == Version::System38)
            names.push_back(c.name);
    for (const Group &g : kLetterCommands)
        for (const char *p = g.names; *p;) {
            const char *end = std::strchr(p, ' ');
            const std::size_t length = end ? std::size_t(end - p) : std::strlen(p);
            names.emplace_back(p, length);
            // Past a blank the pointer skips it; on the last name it lands on the terminator,
            // which ends the loop.
            p += end ? length + 1 : length;
        }
    // B, SG, ZT and others appear in several entries; the find check adds each such name once, and
    // UP is skipped in 3.8, where the coded table already gave it.
    for (const SubForm &f : kSubForms)
        if (std::find(names.begin(), names.end(), f.name) == names.end())
            names.push_back(f.name);
    return names;
}

// Writes form only on success; on false it is left as the caller passed it.
bool findCommand(std::string_view name, Version version, CommandForm &form)
{
    const bool is38 = version == Version::System38;
    for (const Coded &c : kCodedCommands) {
        // A from38 entry is passed over before 3.8, so the search can go on to SR or a letter
        // group of the same name.
        if (c.name != name || (c.from38 && !is38))
            continue;
        // For example, MI in 3.8 gives the two bytes 0x2F 0x26.
        form.bytes = std::string{'\x2F', char(c.code)};
        form.kinds = c.kinds;
        return true;
    }
    if (name == "SR") {
        form.bytes = "SR";
        // SR's first argument is any expression in 3.5 but a one-byte number literal in the later
        // versions.
        form.kinds = version == Version::System35 ? "ev" : "nv";
        return true;
    }
    for (const Group &g : kLetterCommands) {
        if (inGroup(g.names, name)) {
            // A letter command is named by its own letters; the view is copied into the string
            // here.
            form.bytes = std::string(name);
            // The view refers to a string literal in the table, which lasts the whole run.
            form.kinds = g.kinds;
            return true;
        }
    }
    return false;
}

// Depends only on the name, not on the version.
bool hasSubCommands(std::string_view name)
{
    return std::any_of(std::begin(kSubForms), std::end(kSubForms),
                       [name](const SubForm &f) { return f.name == name; });
}

// Returns the first entry of the name whose range holds the number.
const char *subCommandKinds(std::string_view name, int number, Version version)
{
    for (const SubForm &f : kSubForms) {
        if (f.name != name || number < f.from || number > f.to)
            continue;
        if (name == "UP" && version == Version::System38)
            return number == 1 ? "ze" : number >= 2 ? "zz" : f.kinds;
        return f.kinds;
    }
    return nullptr;
}

} // namespace scompiler
