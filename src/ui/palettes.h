#pragma once

#include "core/settings.h"

#include <QColor>
#include <QPalette>

// The two colour schemes of the program's windows, as palettes for the Fusion
// style, and the colours that follow a window's scheme.
namespace Palettes {

// Fusion's own palette.
QPalette light();
// Every role set in all three colour groups: a role left out would keep its light value.
QPalette dark();
QPalette forScheme(ColorScheme scheme);

// Whether a palette is a dark one, told by its window colour.
bool isDark(const QPalette &palette);

// The colour assets for the scheme of a palette: the badges of history rows and
// the frames of the recognised-content panels; the selected history row.
QColor accentColor(const QPalette &palette);
QColor highlightColor(const QPalette &palette);

// Text of lesser weight: captions and unmatched parts (secondary), key hints (tertiary).
QColor secondaryText(const QPalette &palette);
QColor tertiaryText(const QPalette &palette);

} // namespace Palettes
