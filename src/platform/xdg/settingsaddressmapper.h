#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

// The program opens a few addresses of system settings pages that Linux does
// not have. In their place the workspace opens a help page shipped in the
// resources; the browser cannot read the resources, so the page is copied to a
// file first and its file URL is opened.
class SettingsAddressMapper
{
public:
    // Pages are copied into pageDirectory (made when missing).
    explicit SettingsAddressMapper(QString pageDirectory = defaultPageDirectory());

    // The URL to open in place of url: the file URL of the help page for a
    // settings address, url itself for any other address, and an empty URL
    // when the help page cannot be written.
    QUrl map(const QUrl &url) const;

    // The help page (a resource path) shown for each settings address.
    static const QHash<QString, QString> &helpPages();
    static QString defaultPageDirectory();

private:
    QString m_pageDirectory;
};
