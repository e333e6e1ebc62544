#include "framing.h"

#include <algorithm>
#include <cmath>

namespace {

int even(double value) { return int(std::ceil(value / 2)) * 2; }

// Keeps a region of at most the screen's size inside the screen.
QRect clamp(QRect region, const QSize &screen)
{
    region.moveLeft(std::clamp(region.left(), 0, screen.width() - region.width()));
    region.moveTop(std::clamp(region.top(), 0, screen.height() - region.height()));
    return region;
}

QRect centred(const QPoint &centre, const QSize &size)
{
    return QRect(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

} // namespace

namespace Framing {

QRect fit(const QRect &subject, const QSize &screen, const QSize &output, int margin)
{
    const QRect padded = subject.adjusted(-margin, -margin, margin, margin);
    const double aspect = double(output.width()) / output.height();
    double width = std::max(padded.width(), output.width());
    double height = std::max(padded.height(), output.height());
    if (width / height < aspect)
        width = height * aspect;
    else
        height = width / aspect;
    // A subject larger than the screen: the largest region the screen holds.
    if (width > screen.width()) {
        width = screen.width();
        height = width / aspect;
    }
    if (height > screen.height()) {
        height = screen.height();
        width = height * aspect;
    }
    const QSize size(std::min(even(width), screen.width() / 2 * 2), std::min(even(height), screen.height() / 2 * 2));
    return clamp(centred(padded.center(), size), screen);
}

QList<QRect> sameSize(const QList<QRect> &regions, const QSize &screen)
{
    QSize size;
    for (const QRect &region : regions)
        size = size.expandedTo(region.size());
    QList<QRect> result;
    for (const QRect &region : regions)
        result.append(clamp(centred(region.center(), size), screen));
    return result;
}

} // namespace Framing
