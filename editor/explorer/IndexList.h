/*
 * Holds, for the explorer's index list, each row's text and the catalogue entry it stands for, in
 * the order the rows are shown. fillIndexList turns each text into a row and then adds one empty
 * row after them. That is why IndexListRowCount is one more than the table's size, and why
 * indexRowCommand maps that last row to 0. Rows are numbered from 0, as list rows are. The table
 * and indexRowCommand are constexpr, so a row's entry can be looked up at compile time as well as
 * when a row is picked.
 */
#pragma once

#include <array>

// The explorer's index list: one row per command by mnemonic, in the list's
// order, each with the catalogue entry it stands for. The text is the
// mnemonic less a final "," or ":", except where the fixed operand is dropped
// too ("LL", "MZ", "UP", "WZ") and "SX" (the first of the four "SX" forms).
// The list shows one empty row after these.
struct IndexRow
{
    // Read as UTF-8 when the row is made; in operator texts such as "N\\" the doubled backslash is
    // only C++ escaping, and the row shows a single backslash.
    const char *text;
    // The catalogue entry this row stands for. No entry in the table is 0, so a 0 from
    // indexRowCommand can only mean the empty row or a row outside the list.
    int command;
};

// Row order is not entry order. Row 19 ("CB") stands for 31 because entries 20 to 30 come further
// down, under "ZF", "ZM", "ZS", the "menu" texts and "msgGetFontSize". Likewise "X" stands for 143
// and "ZD" for 314.
inline constexpr std::array<IndexRow, 312> IndexCommandTable{{
    {"A", 1}, {"B0", 2}, {"B1", 3}, {"B2", 4}, {"B3", 5}, {"B4", 6}, {"B10", 7}, {"B11", 8},
    {"B12", 9}, {"B13", 10}, {"B14", 11}, {"B21", 12}, {"B22", 13}, {"B23", 14}, {"B24", 15},
    {"B31", 16}, {"B32", 17}, {"B33", 18}, {"B34", 19}, {"CB", 31}, {"CC", 32}, {"CD", 33},
    {"CE", 34}, {"CF", 35}, {"CK", 36}, {"CL", 37}, {"CM", 38}, {"CP", 39}, {"CS", 40}, {"CT", 41},
    {"CU", 42}, {"CV", 43}, {"CX", 44}, {"CY", 45}, {"CZ", 46}, {"DC", 52}, {"DF", 53}, {"DI", 54},
    {"DR", 55}, {"DS", 56}, {"EC", 59}, {"ES", 60}, {"EG", 61}, {"EM", 62}, {"EN", 63}, {"F1", 64},
    {"F2", 65}, {"F3", 66}, {"F4", 67}, {"F5", 68}, {"F6", 69}, {"F7", 70}, {"F8", 71}, {"F9", 72},
    {"F10", 73}, {"F11", 74}, {"G", 75}, {"GS", 76}, {"GX", 77}, {"H", 78}, {"HH", 79}, {"IC", 84},
    {"IE", 85}, {"IG", 86}, {"IK", 87}, {"IM", 88}, {"IX", 89}, {"IY", 90}, {"IZ", 91}, {"J0", 92},
    {"J1", 93}, {"J2", 94}, {"J3", 95}, {"J4", 96}, {"KI", 97}, {"KK", 98}, {"KN", 99},
    {"KP", 100}, {"KQ", 101}, {"KR", 102}, {"KW", 103}, {"LC", 104}, {"LD", 105}, {"LE", 106},
    {"LH?", 107}, {"LL", 108}, {"LP", 109}, {"LT", 110}, {"LXC", 111}, {"LXG", 112}, {"LXL", 113},
    {"LXO", 114}, {"LXP", 115}, {"LXR", 116}, {"LXS", 117}, {"LXW", 118}, {"LXWE", 119},
    {"LXWH", 120}, {"LXWHH", 121}, {"LXWS", 122}, {"LXWT", 123}, {"LXX", 124}, {"MA", 125},
    {"MC", 126}, {"MD", 127}, {"ME", 128}, {"MF", 129}, {"MG", 130}, {"MH", 131}, {"MHH", 132},
    {"MI", 133}, {"MJ", 134}, {"ML", 135}, {"MM", 136}, {"MN", 137}, {"MP", 138}, {"MS", 139},
    {"MT", 140}, {"MV", 141}, {"MZ", 142}, {"N+", 148}, {"N-", 149}, {"N*", 150}, {"N/", 151},
    {"N>", 152}, {"N<", 153}, {"N=", 154}, {"N\\", 155}, {"N&", 156}, {"N|", 157}, {"N^", 158},
    {"N~", 159}, {"NB", 160}, {"NC", 161}, {"NI", 162}, {"NP", 163}, {"NR", 164}, {"NO", 165},
    {"NT", 166}, {"ND+", 167}, {"ND-", 168}, {"ND*", 169}, {"ND/", 170}, {"NDA", 171},
    {"NDC", 172}, {"NDD", 173}, {"NDH", 174}, {"NDM", 175}, {"PC", 176}, {"PD", 177}, {"PF0", 178},
    {"PF1", 179}, {"PF2", 180}, {"PF3", 181}, {"PG", 182}, {"PN", 183}, {"PP", 184}, {"PS", 185},
    {"PT", 186}, {"PW0", 187}, {"PW1", 188}, {"PW2", 189}, {"PW3", 190}, {"QC", 191}, {"QD", 192},
    {"QE", 193}, {"QP", 194}, {"R", 195}, {"SC", 196}, {"SG", 197}, {"SL", 198}, {"SM", 199},
    {"SO", 200}, {"SP", 201}, {"SQ", 202}, {"SI", 203}, {"SR0", 204}, {"SR1", 205}, {"SS", 206},
    {"ST", 207}, {"SU", 208}, {"SW", 209}, {"SX", 210}, {"T", 214}, {"TAA", 215}, {"TAB", 216},
    {"TOC", 217}, {"TOP", 218}, {"TOS", 219}, {"TPC", 220}, {"TPP", 221}, {"TPS", 222},
    {"UC", 223}, {"UD", 224}, {"UG", 225}, {"UP", 226}, {"UR", 227}, {"US", 228}, {"VB", 229},
    {"VC", 230}, {"VE", 231}, {"VF", 232}, {"VG", 233}, {"VH", 234}, {"VIC", 235}, {"VIP", 236},
    {"VJ", 237}, {"VP", 238}, {"VR", 239}, {"VS", 240}, {"VT", 241}, {"VV", 242}, {"VW", 243},
    {"VX", 244}, {"VZ", 245}, {"WV", 246}, {"WW", 247}, {"WX", 248}, {"WZ", 249}, {"X", 143},
    {"Y", 250}, {"ZA", 251}, {"ZB", 252}, {"ZC", 253}, {"ZD", 314}, {"ZE", 254}, {"ZF", 20},
    {"ZG", 255}, {"ZH", 256}, {"ZI", 257}, {"ZM", 21}, {"ZR", 258}, {"ZS", 22}, {"ZT0", 277},
    {"ZT1", 278}, {"ZT2", 279}, {"ZT3", 280}, {"ZT4", 281}, {"ZT5", 282}, {"ZT10", 283},
    {"ZT11", 284}, {"ZT20", 285}, {"ZT21", 286}, {"ZW", 259}, {"ZZ0", 260}, {"ZZ1", 261},
    {"ZZ2", 262}, {"ZZ3", 263}, {"ZZ4", 264}, {"ZZ5", 265}, {"ZZ7", 266}, {"ZZ8", 267},
    {"ZZ9", 268}, {"ZZ10", 269}, {"ZZ13", 270}, {"ZZ14", 271}, {"aryCmpCount", 57},
    {"aryCmpTrans", 58}, {"dec", 146}, {"grBlendColorRect", 49}, {"grBlt", 51},
    {"grCopyStretch", 47}, {"grDrawFillCircle", 50}, {"grFilterRect", 48}, {"inc", 147},
    {"iptClearWheelCount", 80}, {"iptGetMoveCursorTime", 83}, {"iptGetWheelCount", 81},
    {"iptSetMoveCursorTime", 82}, {"menuClearCbkCancel", 23}, {"menuClearCbkInit", 24},
    {"menuClearCbkSelect", 25}, {"menuGetFontSize", 29}, {"menuSetCbkCancel", 26},
    {"menuSetCbkInit", 27}, {"menuSetCbkSelect", 28}, {"msgGetFontSize", 30}, {"sndIsPlay", 313},
    {"sndPlay", 311}, {"sndStop", 312}, {"strGetCharType", 144}, {"strGetLengthASCII", 145},
    {"sysAddWebMenu", 272}, {"sysGetOSName", 276}, {"sysOpenShell", 273}, {"sysWinMsgLock", 274},
    {"sysWinMsgUnlock", 275}, {"trace", 315}, {"wav3DSetPos", 299}, {"wav3DGetPos", 300},
    {"wav3DCommit", 301}, {"wav3DSetPosL", 302}, {"wav3DGetPosL", 303}, {"wav3DFadePos", 304},
    {"wav3DIsFadePos", 305}, {"wav3DStopFadePos", 306}, {"wav3DFadePosL", 307},
    {"wav3DIsFadePosL", 308}, {"wav3DStopFadePosL", 309}, {"wav3DSetMode", 310}, {"wavLoad", 287},
    {"wavPlay", 288}, {"wavStop", 289}, {"wavUnload", 290}, {"wavIsPlay", 291},
    {"wavWaitTime", 292}, {"wavGetPlayPos", 293}, {"wavWaitEnd", 294}, {"wavGetWaveTime", 295},
    {"wavFade", 296}, {"wavIsFade", 297}, {"wavStopFade", 298},
}};

// Rows in the list, the empty last row included.
inline constexpr int IndexListRowCount = static_cast<int>(IndexCommandTable.size()) + 1;

// The command of an index row (numbered from 0), or 0 for the empty row and
// for no row at all.
inline constexpr int indexRowCommand(int row)
{
    // Any negative row, and row 312 or later, gives 0. The table fills indexes 0 to 311, so row
    // 312 is the empty row that fillIndexList appends.
    if (row < 0 || row >= static_cast<int>(IndexCommandTable.size()))
        return 0;
    // For example, row 0 gives 1 ("A"), row 19 gives 31 ("CB"), and the last table row, 311
    // ("wavStopFade"), gives 298.
    return IndexCommandTable[static_cast<std::size_t>(row)].command;
}
