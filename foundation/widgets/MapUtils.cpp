/*
 * Fills a name-to-code map once, in the constructor, and keyMap() then hands it out by const
 * reference. Special keys come from a constant table whose codes are worked out at compile time by
 * the two helpers. Digits and capital letters are added by loops, since their codes are their own
 * character values.
 */
#include "MapUtils.h"

namespace {
// A four-character code as one big-endian 32-bit number ("Kcmd" is 0x4B636D64).
constexpr int fourCharCode(const char (&code)[5])
{
    // Each byte passes through quint8 so that a negative char is not sign-extended over the
    // others, and through quint32 so that the shift by 24 stays unsigned.
    return int(quint32(quint8(code[0])) << 24 | quint32(quint8(code[1])) << 16 | quint32(quint8(code[2])) << 8
        | quint32(quint8(code[3])));
}

// A special key's keystroke code: "ks", the key's virtual key code, then zero.
constexpr int keystrokeCode(quint8 virtualKey)
{
    // For F1 the letters give 0x6B730000 and the key 0x7A becomes 0x7A00, so the code is
    // 0x6B737A00.
    return fourCharCode("ks\0\0") | int(virtualKey) << 8;
}

struct NamedCode {
    const char* name;
    int code;
};

// clang-format off
constexpr NamedCode kSpecialKeys[] = {
    {"F1", keystrokeCode(0x7A)}, {"F2", keystrokeCode(0x78)}, {"F3", keystrokeCode(0x63)},
    {"F4", keystrokeCode(0x76)}, {"F5", keystrokeCode(0x60)}, {"F6", keystrokeCode(0x61)},
    {"F7", keystrokeCode(0x62)}, {"F8", keystrokeCode(0x64)}, {"F9", keystrokeCode(0x65)},
    {"F10", keystrokeCode(0x6D)}, {"F11", keystrokeCode(0x67)}, {"F12", keystrokeCode(0x6F)},
    {"F13", keystrokeCode(0x69)}, {"F14", keystrokeCode(0x6B)}, {"F15", keystrokeCode(0x71)},
    {"cKeystroke", fourCharCode("kprs")}, {"pKeystroke", fourCharCode("kMsg")},
    {"Esc", keystrokeCode(0x35)}, {"Clear", keystrokeCode(0x47)}, {"Kclk", fourCharCode("Kclk")},
    {"Ctrl", fourCharCode("Kctl")}, {"Command", fourCharCode("Kcmd")},
    {"Del", keystrokeCode(0x33)}, {"ForwardDel", keystrokeCode(0x75)},
    {"DownArrow", keystrokeCode(0x7D)}, {"UpArrow", keystrokeCode(0x7E)},
    {"LeftArrow", keystrokeCode(0x7B)}, {"RightArrow", keystrokeCode(0x7C)},
    {"End", keystrokeCode(0x77)}, {"Shift", fourCharCode("Ksft")}, {"Enter", keystrokeCode(0x4C)},
    {"Tab", keystrokeCode(0x30)}, {"Help", keystrokeCode(0x72)}, {"Home", keystrokeCode(0x73)},
    {"eKeyKind", fourCharCode("ekst")}, {"pKeyKind", fourCharCode("kknd")},
    {"eModifiers", fourCharCode("eMds")}, {"pModifiers", fourCharCode("kMod")},
    {"Option", fourCharCode("Kopt")}, {"PageDown", keystrokeCode(0x79)}, {"PageUp", keystrokeCode(0x74)},
    {"Return", keystrokeCode(0x24)},
};
// clang-format on
} // namespace

MapUtils::MapUtils()
{
    setKeyMap();
}

void MapUtils::setKeyMap()
{
    for (const NamedCode& key : kSpecialKeys)
        m_keyMap.insert(QString::fromLatin1(key.name), key.code);
    // The char converts to int: "0" maps to 48 and, in the next loop, "A" to 65. Lookups are
    // case-sensitive, so "a" is not found.
    for (char digit = '0'; digit <= '9'; ++digit)
        m_keyMap.insert(QString(QLatin1Char(digit)), digit);
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        m_keyMap.insert(QString(QLatin1Char(letter)), letter);
}
