#pragma once

#include <cstdint>

// A colour asset: one opaque value (0xAARRGGBB, a valid QRgb) per colour scheme.
struct ColorAsset
{
    std::uint32_t light;
    std::uint32_t dark;

    constexpr std::uint32_t value(bool darkScheme) const { return darkScheme ? dark : light; }
};

namespace ColorAssets {

// Badges of history rows and frames of the recognised-content panels. At least
// 3:1 against the window colour of its scheme, so a badge reads on its own.
inline constexpr ColorAsset AccentColor{0xFF1C71D8, 0xFF62A0EA};

// The selected history row, whose text is white: at least 4.5:1 against white.
inline constexpr ColorAsset HighlightColor{0xFF2563EB, 0xFF1F56B8};

} // namespace ColorAssets
