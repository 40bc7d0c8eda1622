#include "KeyCodeMap.h"

namespace {
struct KeyPair {
    int keyCode;
    quint32 xKeycode;
};

// clang-format off
constexpr KeyPair kKeys[] = {
    // Letters, digits and punctuation of the main block.
    {0, 38}, {1, 39}, {2, 40}, {3, 41}, {4, 43}, {5, 42}, {6, 52}, {7, 53}, {8, 54}, {9, 55}, {10, 94},
    {11, 56}, {12, 24}, {13, 25}, {14, 26}, {15, 27}, {16, 29}, {17, 28}, {18, 10}, {19, 11}, {20, 12},
    {21, 13}, {22, 15}, {23, 14}, {24, 21}, {25, 18}, {26, 16}, {27, 20}, {28, 17}, {29, 19}, {30, 35},
    {31, 32}, {32, 30}, {33, 34}, {34, 31}, {35, 33}, {36, 36}, {37, 46}, {38, 44}, {39, 48}, {40, 45},
    {41, 47}, {42, 51}, {43, 59}, {44, 61}, {45, 57}, {46, 58}, {47, 60}, {48, 23}, {49, 65}, {50, 49},
    {51, 22}, {53, 9},
    // Modifiers: Ctrl stands for Command, Super for Control, Alt for Option.
    {54, 105}, {55, 37}, {56, 50}, {57, 66}, {58, 64}, {59, 133}, {60, 62}, {61, 108}, {62, 134},
    // Keypad.
    {65, 91}, {67, 63}, {69, 86}, {75, 106}, {76, 104}, {78, 82}, {81, 125}, {82, 90}, {83, 87}, {84, 88},
    {85, 89}, {86, 83}, {87, 84}, {88, 85}, {89, 79}, {91, 80}, {92, 81},
    // Sound keys.
    {72, 123}, {73, 122}, {74, 121},
    // Function keys.
    {122, 67}, {120, 68}, {99, 69}, {118, 70}, {96, 71}, {97, 72}, {98, 73}, {100, 74}, {101, 75},
    {109, 76}, {103, 95}, {111, 96}, {105, 191}, {107, 192}, {113, 193}, {106, 194}, {64, 195}, {79, 196},
    {80, 197}, {90, 198},
    // Navigation; Help sits where a PC keyboard has Insert.
    {114, 118}, {115, 110}, {116, 112}, {117, 119}, {119, 115}, {121, 117}, {123, 113}, {124, 114},
    {125, 116}, {126, 111},
};
// clang-format on
} // namespace

int KeyCodeMap::keyCodeForXKeycode(quint32 xKeycode)
{
    for (const KeyPair& pair : kKeys) {
        if (pair.xKeycode == xKeycode)
            return pair.keyCode;
    }
    return -1;
}

quint32 KeyCodeMap::xKeycodeForKeyCode(int keyCode)
{
    for (const KeyPair& pair : kKeys) {
        if (pair.keyCode == keyCode)
            return pair.xKeycode;
    }
    return 0;
}
