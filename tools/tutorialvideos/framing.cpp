/*
 * Computes the crop region of a clip: fit pads the subject, enlarges it to the output's aspect and
 * to a minimum size set by zoom, shrinks it back to what the screen holds, rounds it to even
 * sizes, centres it on the subject, and clamp keeps it on the screen.
 */
#include "framing.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds up to an even integer: 301.2 becomes ceil(150.6) * 2 = 302.
int even(double value) { return int(std::ceil(value / 2)) * 2; }

// Keeps a region of at most the screen's size inside the screen.
QRect clamp(QRect region, const QSize &screen)
{
    // std::clamp needs its lower bound at most its upper one, so the region must not be larger
    // than the screen.
    region.moveLeft(std::clamp(region.left(), 0, screen.width() - region.width()));
    region.moveTop(std::clamp(region.top(), 0, screen.height() - region.height()));
    return region;
}


} // namespace

namespace Framing {

QRect fit(const QRect &subject, const QSize &screen, const QSize &output, int margin, double zoom)
{
    const QRect padded = subject.adjusted(-margin, -margin, margin, margin);
    const double aspect = double(output.width()) / output.height();
    // For a 200x100 subject with margin 10 (220x120), a 1280x720 output and zoom 2, the minimum is
    // 640x360, which already has the aspect, so the region is 640x360 centred on the subject.
    double width = std::max<double>(padded.width(), output.width() / zoom);
    double height = std::max<double>(padded.height(), output.height() / zoom);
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
    // Halving and doubling round an odd screen size down to even, so rounding up can never exceed
    // the screen.
    const QSize size(std::min(even(width), screen.width() / 2 * 2), std::min(even(height), screen.height() / 2 * 2));
    const QPoint centre = padded.center();
    return clamp(QRect(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()),
                 screen);
}

} // namespace Framing
