#include "settings/tintedsymbol.h"

#include "vocabulary/resourcenames.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace TintedSymbol {

QIcon icon(QLatin1StringView name, const QPalette &palette, int size)
{
    const QString path = ResourceNames::symbolPath(name);
    if (!QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QIcon icon;
    const auto draw = [&](QIcon::Mode mode, QPalette::ColorGroup group) {
        for (const int scale : {1, 2}) {
            QPixmap pixmap(size * scale, size * scale);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(pixmap.rect(), palette.color(group, QPalette::ButtonText));
            painter.end();
            pixmap.setDevicePixelRatio(scale);
            icon.addPixmap(pixmap, mode);
        }
    };
    draw(QIcon::Normal, QPalette::Active);
    draw(QIcon::Disabled, QPalette::Disabled);
    return icon;
}

} // namespace TintedSymbol
