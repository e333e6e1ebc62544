#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where a clip looks: regions of the screen with the clip's aspect ratio, as
// tight as the subject allows (text is hard to read once scaled down).
namespace Framing {

// The smallest region around `subject` (plus `margin`) with the aspect of
// `output`, inside the screen, and at least `output` / `zoom` large (zoom 1:
// never enlarged; 2: small things shown at up to twice their size).
QRect fit(const QRect &subject, const QSize &screen, const QSize &output, int margin, double zoom = 1);

} // namespace Framing
