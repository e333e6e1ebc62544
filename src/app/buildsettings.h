#pragma once

#include <QString>
#include <QUrl>

// What the build fixed: the program's version, its update feed and its web addresses.
namespace BuildSettings {
// The project's version; main gives it to QCoreApplication::applicationVersion().
QString version();
// Empty when the build names no feed.
QUrl updateFeedUrl();
// The product's web site and its privacy page, as the About window opens them.
QString websiteAddress();
QString privacyAddress();
} // namespace BuildSettings
