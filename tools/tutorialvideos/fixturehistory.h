#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The entries the videos show, oldest first (the history lists them newest
// first): plain texts, a rich text, a colour, JSON, a link and an image.
namespace FixtureHistory {

using Targets = QList<std::pair<QString, QByteArray>>;

QList<Targets> entries();

// Places of entries in the history window, counted from the top (0).
inline constexpr int thanksRow = 1;
inline constexpr int reportRow = 2;
inline constexpr int colourRow = 3;

} // namespace FixtureHistory
