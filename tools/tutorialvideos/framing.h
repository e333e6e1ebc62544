#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where a clip looks: regions of the screen with the clip's aspect ratio, as
// tight as the subject allows (text is hard to read once scaled down) and never
// smaller than the clip itself (no upscaling).
namespace Framing {

// The smallest region around `subject` (plus `margin`) with the aspect of
// `output`, at least `output` large, inside the screen.
QRect fit(const QRect &subject, const QSize &screen, const QSize &output, int margin);

// One size for every region of a clip (the largest of them), each region
// re-centred on its own subject and kept inside the screen.
QList<QRect> sameSize(const QList<QRect> &regions, const QSize &screen);

} // namespace Framing
