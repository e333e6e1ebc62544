#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

class BundleResources;
class QLabel;
class QPushButton;
class Settings;
class SymbolView;
class Workspace;

// The About window's content: the application's icon, name and version, the
// copyright lines, three link buttons (privacy, acknowledgements, web site) and
// how to get support. It has no state; the window manager hosts it in a titled,
// closable window of 540 by 280.
class AboutView : public QWidget
{
    Q_OBJECT
public:
    // What the build fixes.
    struct Configuration
    {
        // The program's version; empty when the build names none.
        QString version;
        // The product's web site and its privacy page (https, "/privacy" on the site's domain).
        QString websiteAddress;
        QString privacyAddress;
        // The image asset in the icon column; a missing one leaves the column empty.
        QString iconName;
    };

    static constexpr int iconWidth = 150;
    static constexpr int iconPadding = 12;
    static constexpr int namePixelSize = 40;
    static constexpr int columnSpacing = 16;
    static constexpr int buttonSpacing = 4;
    static constexpr int outerPadding = 24;

    AboutView(Settings &settings, Workspace &workspace, const BundleResources &resources,
              const Configuration &configuration, QWidget *parent = nullptr);

    // The version shown: the build's, or the unknown text when there is none.
    static QString appVersion(const QString &version);
    // An address worth opening: a valid https URL with a host; none otherwise.
    static std::optional<QUrl> webAddress(const QString &address);

    // Opens a web address with the user's browser; a malformed one opens nothing.
    void openURL(const QString &address);
    void openPrivacyPage();
    void openAcknowledgements();
    void openWebsite();

    QLabel *versionLabel() const { return m_version; }
    QLabel *supportLabel() const { return m_support; }
    SymbolView *icon() const { return m_icon; }

private:
    Workspace &m_workspace;
    const BundleResources &m_resources;
    Configuration m_configuration;
    SymbolView *m_icon;
    QLabel *m_version;
    QLabel *m_support;
};
