/*
 * Builds an icon from Symbols::tinted pixmaps at scales 1 and 2, in the palette's active button
 * text colour for the Normal mode and its disabled one for the Disabled mode.
 */
#include "settings/tintedsymbol.h"

#include "ui/symbols.h"

namespace TintedSymbol {

QIcon icon(QLatin1StringView name, const QPalette &palette, int size)
{
    QIcon icon;
    for (const qreal scale : {1.0, 2.0}) {
        const QPixmap normal = Symbols::tinted(QString(name), QSize(size, size), scale,
                                               palette.color(QPalette::Active, QPalette::ButtonText));
        // A symbol that cannot be drawn at any scale gives a null icon, even after the first scale
        // succeeded.
        if (normal.isNull())
            return {};
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(Symbols::tinted(QString(name), QSize(size, size), scale,
                                       palette.color(QPalette::Disabled, QPalette::ButtonText)),
                       QIcon::Disabled);
    }
    return icon;
}

} // namespace TintedSymbol
