#pragma once

#include <QIcon>
#include <QLatin1StringView>
#include <QPalette>

// A bundled symbol (ResourceNames::Symbol) as a button's icon: in the palette's
// button text colour, sharp at one and two device pixels per pixel, greyed when
// disabled; a null icon when the symbol is missing.
namespace TintedSymbol {

QIcon icon(QLatin1StringView name, const QPalette &palette, int size = 16);

} // namespace TintedSymbol
