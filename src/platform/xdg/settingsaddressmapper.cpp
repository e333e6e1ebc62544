/*
 * Replaces a few settings addresses with local copies of bundled help pages. map looks the address
 * up in helpPages, copies that resource page into the page directory and returns its file URL;
 * every other address passes through unchanged.
 */
#include "platform/xdg/settingsaddressmapper.h"

#include "vocabulary/diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

SettingsAddressMapper::SettingsAddressMapper(QString pageDirectory)
    : m_pageDirectory(std::move(pageDirectory))
{
}

const QHash<QString, QString> &SettingsAddressMapper::helpPages()
{
    static const QHash<QString, QString> pages{
        {QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"),
         QStringLiteral(":/help/paste-permission.html")},
    };
    return pages;
}

QString SettingsAddressMapper::defaultPageDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/help");
}

QUrl SettingsAddressMapper::map(const QUrl &url) const
{
    // The whole address string is compared, so one with a different query gets no match.
    const auto page = helpPages().constFind(url.toString());
    if (page == helpPages().constEnd())
        return url;

    QFile source(*page);
    const QString target = QDir(m_pageDirectory).filePath(QFileInfo(*page).fileName());
    QSaveFile copy(target);
    // Written anew each time, so an updated program never shows an old page.
    const bool written = source.open(QIODevice::ReadOnly) && QDir().mkpath(m_pageDirectory)
        && copy.open(QIODevice::WriteOnly) && copy.write(source.readAll()) >= 0 && copy.commit();
    if (!written) {
        diagnostics::line(QStringLiteral("help page could not be written to ") + target);
        // An empty URL tells the caller there is nothing to open.
        return {};
    }
    return QUrl::fromLocalFile(target);
}
