#pragma once

#include <array>
#include <cstdint>

// The program's key vocabulary. Key codes are positions on the ANSI keyboard
// (not characters), so a key means the same place whatever the layout; the
// modifier masks are device-independent flags. Platform code translates at its
// edge; the logic speaks only these values.
namespace KeyCodes {

inline constexpr uint16_t v = 9;
inline constexpr uint16_t returnKey = 36;
inline constexpr uint16_t comma = 43;
inline constexpr uint16_t deleteKey = 51; // the backspace key
inline constexpr uint16_t escape = 53;
inline constexpr uint16_t rightCommand = 54;
inline constexpr uint16_t leftCommand = 55;
inline constexpr uint16_t leftShift = 56;
inline constexpr uint16_t capsLock = 57;
inline constexpr uint16_t leftOption = 58;
inline constexpr uint16_t leftControl = 59;
inline constexpr uint16_t rightShift = 60;
inline constexpr uint16_t rightOption = 61;
inline constexpr uint16_t rightControl = 62;
inline constexpr uint16_t downArrow = 125;
inline constexpr uint16_t upArrow = 126;

// The digit keys 1 to 9, in digit order (ANSI positions, so not ascending).
inline constexpr std::array<uint16_t, 9> digits{18, 19, 20, 21, 23, 22, 26, 28, 25};

// A key without a place in the table.
inline constexpr uint16_t unmapped = 0xFFFF;

} // namespace KeyCodes

namespace ModifierMasks {

inline constexpr uint32_t shift = 0x20000;
inline constexpr uint32_t control = 0x40000;
inline constexpr uint32_t option = 0x80000;
inline constexpr uint32_t command = 0x100000;

// Device bit of the left Command key, carried by a posted keystroke.
inline constexpr uint32_t leftCommandDevice = 0x8;

} // namespace ModifierMasks
