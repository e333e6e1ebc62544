/*
 * Checks the About window built over an in-memory settings store and workspace. It covers the
 * version line, label names and formats, button order and fit, which web addresses the buttons and
 * the support link open, the acknowledgements file, the colour scheme and a missing icon. Each
 * test builds a fresh AboutFixture and drives the view through clicks, emitted signals or settings
 * changes. It then reads the result back from the view's widgets or from the workspace's record of
 * opened URLs, so nothing leaves the process.
 */
#include "app/buildsettings.h"
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "onboarding/aboutview.h"
#include "onboarding/bundleresources.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"
#include "ui/palettes.h"
#include "ui/symbols.h"
#include "ui/symbolview.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Valid addresses for the configuration; both use https, the only scheme the webAddresses rows
// below accept.
const QString site = QStringLiteral("https://quobble.example.org");
const QString privacy = QStringLiteral("https://quobble.example.org/privacy");

// An About window as the window manager makes it, over the in-memory layer.
struct AboutFixture
{
    // Members are built in declaration order, so workspace, backend, bridge and settings exist
    // before the view takes them by reference; the default empty folder list means the resources
    // find no file.
    explicit AboutFixture(AboutView::Configuration configuration, const QStringList &folders = {})
        : resources(folders)
        , view(settings, workspace, resources, configuration)
    {
        // This width is the one the button-fit and minimum-size checks in namesAndButtonOrder
        // measure against.
        view.resize(540, 280);
    }

    // Finds the button by object name, the same names namesAndButtonOrder checks as accessible
    // names.
    void click(const char *button) { view.findChild<QPushButton *>(QLatin1String(button))->click(); }

    MemoryWorkspace workspace;
    MemorySettingsBackend backend;
    SystemAppBridge bridge{workspace};
    Settings settings{backend, bridge};
    BundleResources resources;
    AboutView view;
};

// The defaults give a valid configuration, so a test overrides only the version, the website or
// the privacy page to vary one input at a time.
AboutView::Configuration configuration(const QString &version = QStringLiteral("0.1.0"),
                                       const QString &website = site, const QString &privacyPage = privacy)
{
    // The icon is the app icon resource; missingIconStillOpens swaps it for an unknown name.
    return {version, website, privacyPage, QString(ResourceNames::AppIcon)};
}

} // namespace

class TestAboutView : public QObject
{
    Q_OBJECT

private slots:
    // A fixed style keeps size hints and grabbed pixels the same across platforms.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void theBuildFixesTheVersionAndTheAddresses()
    {
        QCOMPARE(BuildSettings::version(), QStringLiteral("0.1.0"));
        // webAddress yields nothing for an address it would not open, so both optionals being set
        // shows the built-in addresses pass the same rule the buttons apply.
        const std::optional<QUrl> website = AboutView::webAddress(BuildSettings::websiteAddress());
        const std::optional<QUrl> privacyPage = AboutView::webAddress(BuildSettings::privacyAddress());
        QVERIFY(website && privacyPage);
        QCOMPARE(privacyPage->host(), website->host());
        QCOMPARE(privacyPage->path(), QStringLiteral("/privacy"));
    }

    void versionLine_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the build's") << "0.1.0" << "0.1.0";
        QTest::newRow("another") << "1.2" << "1.2";
        // An empty version shows the localized unknown text; the last check in versionLine makes
        // sure that lookup found a translation rather than echoing the key.
        QTest::newRow("none") << "" << Strings::text("unknown_string");
    }
    void versionLine()
    {
        QFETCH(QString, version);
        QFETCH(QString, shown);
        AboutFixture about(configuration(version));
        // The label joins the localized version word, one space and the shown value, so an empty
        // version gives the version word, a space and the unknown text.
        QCOMPARE(about.view.versionLabel()->text(), Strings::text("version_string") + u' ' + shown);
        QCOMPARE(AboutView::appVersion(version), shown);
        QVERIFY(Strings::text("unknown_string") != QLatin1String("unknown_string"));
    }

    void namesAndButtonOrder()
    {
        AboutFixture about(configuration());
        about.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about.view));
        // Each of these labels must be found by name, carry that same name for accessibility and
        // show plain text, so no markup in the strings is interpreted.
        for (const char *name : {"AppNameText", "CopyrightStringText", "AllRightsReservedText"}) {
            auto *label = about.view.findChild<QLabel *>(QLatin1String(name));
            QVERIFY2(label, name);
            QCOMPARE(label->accessibleName(), QLatin1String(name));
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QCOMPARE(about.view.findChild<QLabel *>(QStringLiteral("AppNameText"))->text(), Strings::text("app_name"));
        QCOMPARE(about.view.findChild<QLabel *>(QStringLiteral("support_message_1"))->textFormat(), Qt::PlainText);
        // Only the support text is Markdown, because it holds the site link.
        QCOMPARE(about.view.supportLabel()->textFormat(), Qt::MarkdownText);

        const QStringList order{QStringLiteral("PrivacyButton"), QStringLiteral("AcknowledgementsButton"),
                                QStringLiteral("WebsiteButton")};
        // Each button's x must exceed the previous one, so the order runs left to right: privacy,
        // acknowledgements, website; starting at -1 lets a button at x 0 pass.
        int left = -1;
        for (const QString &name : order) {
            auto *button = about.view.findChild<QPushButton *>(name);
            QVERIFY2(button, qPrintable(name));
            QCOMPARE(button->accessibleName(), name);
            QVERIFY(button->x() > left);
            left = button->x();
            // Fits: no label cut off at this window size.
            QVERIFY(button->width() >= button->sizeHint().width());
        }
        // The window's minimum width fits within the 540 pixels the fixture gives it.
        QVERIFY(about.view.minimumSizeHint().width() <= 540);
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("site") << site << true;
        QTest::newRow("privacy page") << privacy << true;
        // Only well-formed https addresses with a host open; other schemes, plain http, no scheme,
        // a bare scheme, a host with a space or empty text all open nothing.
        QTest::newRow("not a url") << "not a url" << false;
        QTest::newRow("scheme only") << "https://" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no scheme") << "quobble.example.org" << false;
        QTest::newRow("plain http") << "http://quobble.example.org" << false;
        QTest::newRow("space in host") << "https://quob ble.example.org" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
    }
    void webAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        // The workspace records opened URLs, so a rejected address shows up as an empty list.
        const QList<QUrl> expected = opens ? QList<QUrl>{QUrl(address)} : QList<QUrl>{};

        // The address under test fills one slot while the other stays valid, so each button is
        // tested on its own.
        AboutFixture website(configuration(QStringLiteral("0.1.0"), address, privacy));
        website.click("WebsiteButton");
        QCOMPARE(website.workspace.openedUrls(), expected);

        AboutFixture privacyPage(configuration(QStringLiteral("0.1.0"), site, address));
        privacyPage.click("PrivacyButton");
        QCOMPARE(privacyPage.workspace.openedUrls(), expected);

        // The support text's link follows the same rule (the label opens nothing itself).
        AboutFixture support(configuration(QStringLiteral("0.1.0"), address, privacy));
        // Emitting linkActivated directly is how a click on the link reaches the view, so the
        // view's own check decides what opens.
        QVERIFY(!support.view.supportLabel()->openExternalLinks());
        emit support.view.supportLabel()->linkActivated(address);
        QCOMPARE(support.workspace.openedUrls(), expected);
    }

    void supportTextLinksTheSite()
    {
        AboutFixture about(configuration());
        // A Markdown link ends in "](" followed by the target and ")", so this shows the
        // configured site is the link target.
        QVERIFY(about.view.supportLabel()->text().contains(QStringLiteral("](") + site + u')'));
    }

    void acknowledgements_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("present") << true;
        QTest::newRow("absent") << false;
    }
    void acknowledgements()
    {
        QFETCH(bool, present);
        QTemporaryDir folder;
        // The file name comes from ResourceNames, the same name the view asks BundleResources for.
        const QString pdf = QDir(folder.path()).filePath(ResourceNames::acknowledgementsFileName());
        // The real PDF from the source tree is copied in only for the present row; otherwise the
        // folder stays empty and the click must open nothing.
        if (present)
            QVERIFY(QFile::copy(QStringLiteral(QUOBBLE_SOURCE_DIR "/resources/acknowledgements/acknowledgements.pdf"),
                                pdf));
        // The temporary folder is the only resource folder, so no installed copy can be found in
        // its place.
        AboutFixture about(configuration(), {folder.path()});
        about.click("AcknowledgementsButton");
        QCOMPARE(about.workspace.openedUrls(), present ? QList<QUrl>{QUrl::fromLocalFile(pdf)} : QList<QUrl>{});
    }

    void followsTheChosenColourScheme()
    {
        AboutFixture about(configuration());
        // With no scheme chosen the view starts light; setting dark and then clearing the choice
        // must take effect at once, without reopening the window.
        QVERIFY(!Palettes::isDark(about.view.palette()));
        about.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>(ColorScheme::dark));
        QVERIFY(Palettes::isDark(about.view.palette()));
        // Child widgets take the dark palette too, not just the window.
        QVERIFY(Palettes::isDark(about.view.versionLabel()->palette()));
        about.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>());
        QVERIFY(!Palettes::isDark(about.view.palette()));
    }

    // The support text's link is read in the light application palette; a dark window shows it in its own.
    void linkReadsInTheDarkScheme()
    {
        AboutFixture about(configuration());
        about.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>(ColorScheme::dark));
        about.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about.view));
        // The support label's own link colour must be the dark palette's.
        const QColor expected = about.view.supportLabel()->palette().color(QPalette::Link);
        QCOMPARE(expected, Palettes::dark().color(QPalette::Link));
        // Anchor fragments in the label's text document carry their own foreground colour, so the
        // palette alone does not change them; each must equal the dark link colour.
        const auto *document = about.view.supportLabel()->findChild<QTextDocument *>();
        QVERIFY(document);
        QStringList links;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().isAnchor())
                    continue;
                links << it.fragment().text();
                QCOMPARE(it.fragment().charFormat().foreground().color(), expected);
            }
        }
        // Exactly one link is expected, which also proves the loop checked something.
        QCOMPARE(links.size(), 1);
    }

    void missingIconStillOpens()
    {
        AboutView::Configuration missing = configuration();
        // An unknown image name must not stop the window from opening, and the icon widget keeps
        // its fixed width.
        missing.iconName = QStringLiteral("NoSuchImage");
        AboutFixture about(missing);
        about.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about.view));
        QCOMPARE(about.view.icon()->width(), AboutView::iconWidth);
        // The column stays, empty: every pixel of it is the window's background.
        const QImage column = about.view.grab(about.view.icon()->geometry()).toImage();
        // Sampling every seventh pixel against the top-left one checks that the column is uniform
        // without reading every pixel.
        const QRgb background = column.pixel(0, 0);
        for (int y = 0; y < column.height(); y += 7) {
            for (int x = 0; x < column.width(); x += 7)
                QCOMPARE(column.pixel(x, y), background);
        }
        // With the icon, the same column draws it.
        AboutFixture withIcon(configuration());
        withIcon.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&withIcon.view));
        const QImage drawn = withIcon.view.grab(withIcon.view.icon()->geometry()).toImage();
        // The centre differs from the corner only if something was drawn, which shows the grab can
        // see an icon in that column.
        QVERIFY(drawn.pixel(drawn.width() / 2, drawn.height() / 2) != drawn.pixel(0, 0));
    }
};

QTEST_MAIN(TestAboutView)
#include "tst_aboutview.moc"
