#pragma once

#include <QIcon>
#include <QString>
#include <QUrl>
#include <optional>

// The frontmost application: its identifier (a desktop-entry id on Linux)
// and the file URL of its bundle (its .desktop file).
struct FrontmostApplication
{
    std::optional<QString> bundleIdentifier;
    std::optional<QUrl> bundleURL;
};

// What can be read from an application bundle (a desktop entry on Linux).
struct ApplicationBundle
{
    QString bundleIdentifier;            // empty when the bundle has none
    std::optional<QString> displayName;  // localised name
    QString iconName;
};

class Workspace
{
public:
    virtual ~Workspace() = default;

    virtual FrontmostApplication frontmostApplication() = 0;

    // Opens the bundle at a file URL; none when there is no application bundle there.
    virtual std::optional<ApplicationBundle> bundleAt(const QUrl &url) = 0;

    // The bundle URL of an application known by identifier; none when not installed.
    virtual std::optional<QUrl> urlForApplication(const QString &bundleIdentifier) = 0;

    // Opens a URL (a web page, a mail link, a settings page) with the user's handler.
    virtual bool openUrl(const QUrl &url) = 0;

    // The icon of the file at a path: for an application's bundle its own icon; a
    // generic one for a missing file. Never null.
    virtual QIcon iconForFile(const QString &path) = 0;
};
