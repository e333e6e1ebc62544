// The startup page's switch and the General pane's act on one autostart entry and
// show each other's changes: the settings window exists from the start, beside the tour.

#include "onboarding/tutorialpage.h"
#include "platform/xdg/autostartloginitem.h"
#include "support/onboardingfixture.h"
#include "support/settingswindowfixture.h"
#include "support/temporaryxdgconfig.h"
#include "ui/iconbutton.h"
#include "ui/launchatlogintoggle.h"

#include <QCheckBox>
#include <QFile>
#include <QtTest>

class TestStartupToggle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    // The temporary XDG config keeps the autostart entry out of the real user folder, so the entry
    // is absent at the start.
    void startupPageGeneralPaneAndAutostartEntryInStep()
    {
        TemporaryXdgConfig config;
        QVERIFY(config.isValid());
        // The name and command are only the entry's identity here. A second item built with the
        // same pair later acts on the same file.
        AutostartLoginItem autostart(QStringLiteral("com.morvane.Quobble"), QStringLiteral("/usr/bin/quobble"));
        const QString entry = autostart.userEntryPath();
        QVERIFY(!QFile::exists(entry));

        SettingsWindowFixture::Fixture settings;
        // The settings window gets only this autostart item, with nullptr for the other two
        // arguments, and opens on its general pane.
        settings.build(nullptr, nullptr, &autostart);
        settings.show(QStringLiteral("general"));
        auto *generalPane = settings.find<QCheckBox>(QStringLiteral("LaunchAtLoginToggle"));
        QVERIFY(generalPane && !generalPane->isChecked());

        // The tour gets the same AutostartLoginItem object, so both switches act on one entry.
        GettingStartedFixture flow({.resourceFolders = {}, .appIconName = QString(ResourceNames::AppIcon),
                                    .messageBoxes = false, .eventPostingAccess = nullptr, .loginItem = &autostart});
        flow.window.show();
        flow.view->setCurrentScreen(LaunchScreen::startup);
        auto *startupPage = flow.view->currentPage()->findChild<LaunchAtLoginToggle *>();
        QVERIFY(startupPage && !startupPage->isChecked());

        startupPage->click();
        // Enabling writes the entry file at userEntryPath, and the General pane follows without
        // being shown again.
        QVERIFY(QFile::exists(entry));
        QVERIFY(autostart.isEnabled());
        QVERIFY(generalPane->isChecked());

        generalPane->click();
        QVERIFY(!autostart.isEnabled());
        QVERIFY(!startupPage->isChecked());

        // Changed behind both (another program, or the user in a file manager): a page shown again reads it.
        QVERIFY(AutostartLoginItem(QStringLiteral("com.morvane.Quobble"), QStringLiteral("/usr/bin/quobble"))
                    .setEnabled(true));
        qobject_cast<TutorialPage *>(flow.view->currentPage())->continueButton()->click();
        qobject_cast<TutorialPage *>(flow.view->currentPage())->previousButton()->click();
        QVERIFY(flow.view->currentPage()->findChild<LaunchAtLoginToggle *>()->isChecked());
    }
};

QTEST_MAIN(TestStartupToggle)
#include "tst_startuptoggle.moc"
