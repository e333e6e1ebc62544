#pragma once

#include <QString>
#include <Qt>

class QLabel;
class QWidget;

// The texts of the Getting Started pages and the About window. A label's format
// is always set: QLabel would otherwise guess, and a verbatim text holding a tag
// would render as markup.
namespace PageLabels {

// The "title 3" style of the page titles and the larger "title" of the welcome page.
inline constexpr int title3PixelSize = 18;
inline constexpr int titlePixelSize = 26;
// The "subheadline" style, a step below the body text.
inline constexpr int subheadlinePixelSize = 11;

// Shown exactly as written; wraps.
QLabel *verbatim(const QString &text, Qt::Alignment alignment = Qt::AlignHCenter);
// Inline Markdown rendered (emphasis, code spans, links); wraps. Write inline
// markup only: a line that starts with "#", "- " or "1. " becomes a heading or a list.
QLabel *formatted(const QString &text, Qt::Alignment alignment = Qt::AlignHCenter);
// A page's title: verbatim and bold.
QLabel *title(const QString &text, int pixelSize = title3PixelSize);

// A text in a centred column of at most `width`: as wide as the column (a wrapping
// label left to its own size hint wraps early), centred in whatever width is given.
QWidget *column(QLabel *label, int width);

} // namespace PageLabels
