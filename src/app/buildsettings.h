#pragma once

#include <QString>
#include <QUrl>

// What the build fixed: the program's version and its update feed.
namespace BuildSettings {
QString version();
// Empty when the build names no feed.
QUrl updateFeedUrl();
} // namespace BuildSettings
