/*
 * Tests the shared UI pieces against in-memory fakes: app icons and their image cache, the
 * backdrop view with and without a compositor, the icon button, symbol rendering, and the palettes
 * chosen by settings or by the desktop. Each test builds its own fakes. The application palette is
 * the one state passed between tests: colorSchemeRecoloursItsWindowOnly leaves it light, and the
 * first check in applicationPaletteFollowsTheDesktop depends on that.
 */
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "platform/memory/memorycompositorprobe.h"
#include "platform/memory/memorydesktopappearance.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"
#include "platform/xdg/fileicons.h"
#include "ui/appicon.h"
#include "ui/applicationpalette.h"
#include "ui/colorschememodifier.h"
#include "ui/iconbutton.h"
#include "ui/imagecache.h"
#include "ui/palettes.h"
#include "ui/symbols.h"
#include "ui/visualeffectview.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Members are built in declaration order, and bridge and settings are built from the members above
// them, so those must stay declared first.
struct SettingsFixture
{
    MemoryWorkspace workspace;
    MemorySettingsBackend backend;
    SystemAppBridge bridge{workspace};
    Settings settings{backend, bridge};
};

// A top-level window whose whole area is one backdrop, as the floating windows have it.
struct BackdropWindow
{
    explicit BackdropWindow(bool compositing)
    {
        // The probe decides whether the window is prepared for a compositor, and prepareWindow
        // runs on the bare window before any layout or show.
        MemoryCompositorProbe probe(compositing);
        VisualEffectView::prepareWindow(&window, probe);
        auto *layout = new QVBoxLayout(&window);
        // With zero margins the view covers the whole window, so the pixel and mask checks at the
        // corner and at (100, 60) test the backdrop itself.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view = new VisualEffectView);
        // 200x120 puts (100, 60) at the centre.
        window.resize(200, 120);
        window.show();
    }
    QWidget window;
    // Owned by the window through the layout.
    VisualEffectView *view = nullptr;
};

} // namespace

class tst_SharedPieces : public QObject
{
    Q_OBJECT

private slots:
    // A fixed style keeps the sizes and pixels checked below the same on every desktop.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void twoAppIconsAskTheWorkspaceOnce()
    {
        MemoryWorkspace workspace;
        ImageCache cache(workspace);
        // This file does not exist, so the icon has to fall back to the generic one.
        const QString path = QStringLiteral("/nowhere/org.example.Editor.desktop");
        AppIcon first(path, QStringLiteral("Editor"), cache);
        AppIcon second(path, std::nullopt, cache);
        AppIcon other(QStringLiteral("/nowhere/else.desktop"), std::nullopt, cache);
        // The two icons on one path cause one request, whatever name each is given. The cache then
        // holds one entry per distinct path: 2.
        QCOMPARE(workspace.iconRequests(), (QStringList{path, QStringLiteral("/nowhere/else.desktop")}));
        QCOMPARE(cache.size(), 2);
        // A missing file still has an icon: the generic one.
        QCOMPARE(cache.icon(path).cacheKey(), FileIcons::genericIcon().cacheKey());
        QCOMPARE(first.height(), AppIcon::frameHeight);
    }

    void appIconToolTipIsPlainText_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("shown");

        // No name and an empty name both give a tooltip with no text.
        QTest::newRow("none") << std::optional<QString>() << QString();
        QTest::newRow("empty") << std::optional<QString>(QString()) << QString();
        QTest::newRow("a name") << std::optional<QString>(QStringLiteral("Text Editor")) << QStringLiteral("Text Editor");
        QTest::newRow("markup in a name shows as written")
            << std::optional<QString>(QStringLiteral("<img src=x> & <b>Bold</b>"))
            << QStringLiteral("<img src=x> & <b>Bold</b>");
    }
    void appIconToolTipIsPlainText()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, shown);
        MemoryWorkspace workspace;
        ImageCache cache(workspace);
        AppIcon icon(QStringLiteral("/nowhere/app.desktop"), name, cache);
        // What a tooltip renders is the text of the rich text it is given.
        QTextDocument document;
        // If the tooltip put the name in as markup, the last row would render as "& Bold" with an
        // image, and the plain text would not match the name.
        document.setHtml(icon.toolTip());
        QCOMPARE(document.toPlainText(), shown);
        // The name's markup must reach the tooltip escaped, not as a literal tag.
        QVERIFY(!icon.toolTip().contains(QStringLiteral("<img")));
    }

    void backdropTranslucentUnderACompositorMaskedWithout_data()
    {
        QTest::addColumn<bool>("compositing");
        QTest::newRow("compositor") << true;
        QTest::newRow("no compositor") << false;
    }
    void backdropTranslucentUnderACompositorMaskedWithout()
    {
        QFETCH(bool, compositing);
        BackdropWindow w(compositing);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // With no arguments the view holds material 21 and blending 0, the same values
        // backdropCarriesItsMaterial gets from updateEffect(underWindowBackground, behindWindow).
        QCOMPARE(w.view->material(), 21);
        QCOMPARE(w.view->blendingMode(), 0);
        QCOMPARE(w.view->isTranslucent(), compositing);
        QCOMPARE(w.window.testAttribute(Qt::WA_TranslucentBackground), compositing);

        // Under a compositor the window is translucent and has no mask. Without one, the rounded
        // shape comes from the mask.
        const QRegion mask = w.window.mask();
        if (compositing) {
            QVERIFY(mask.isEmpty());
            // The corner is see-through; the middle is the window colour, nearly opaque.
            const QImage image = w.view->grab().toImage();
            // Alpha 0 at the corner, and above 200 but below 255 at the centre: nearly opaque but
            // not fully.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QVERIFY(qAlpha(image.pixel(100, 60)) > 200);
            QVERIFY(qAlpha(image.pixel(100, 60)) < 255);
        } else {
            // The window is cut to the rounded outline: the corner is outside it.
            QVERIFY(!mask.isEmpty());
            // (1, 1) falls outside the mask while (100, 1) on the same top edge falls inside, so
            // only the corners are cut.
            QVERIFY(!mask.contains(QPoint(1, 1)));
            QVERIFY(mask.contains(QPoint(100, 60)));
            QVERIFY(mask.contains(QPoint(100, 1)));
            w.window.resize(300, 150);
            // (250, 75) lies outside the old 200x120 area, so this passes only once the mask is
            // rebuilt for the new size. That happens after the resize is handled, hence the retry.
            QTRY_VERIFY(w.window.mask().contains(QPoint(250, 75)));
        }
    }

    void backdropCarriesItsMaterial()
    {
        VisualEffectView view(7, 1);
        QCOMPARE(view.material(), 7);
        QCOMPARE(view.blendingMode(), 1);
        // updateEffect replaces both values given to the constructor.
        view.updateEffect(VisualEffectView::underWindowBackground, VisualEffectView::behindWindow);
        QCOMPARE(view.material(), 21);
        QCOMPARE(view.blendingMode(), 0);
    }

    void iconButtonWithoutTextShowsOnlyTheSymbol()
    {
        IconButton plain(QStringLiteral("arrow.right.circle"), std::nullopt);
        IconButton captioned(QStringLiteral("arrow.right.circle"), QStringLiteral("Continue"));
        QVERIFY(!plain.hasCaption());
        QVERIFY(plain.text().isEmpty());
        QVERIFY(plain.captionRect().isEmpty());
        // Without a caption the height is the symbol plus 8 pixels.
        QCOMPARE(plain.sizeHint().height(), IconButton::symbolSize + 8);
        QVERIFY(captioned.hasCaption());
        QVERIFY(captioned.sizeHint().height() > plain.sizeHint().height());

        captioned.resize(captioned.sizeHint());
        // The caption sits below the symbol.
        QVERIFY(captioned.captionRect().top() > captioned.symbolRect().bottom());
        QSignalSpy clicked(&plain, &QAbstractButton::clicked);
        plain.resize(plain.sizeHint());
        plain.show();
        // A button with no caption still emits clicked.
        QTest::mouseClick(&plain, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
    }

    void symbolsAreTintedOrEmpty()
    {
        const QColor tint(10, 200, 30);
        const QPixmap drawn = Symbols::render(FileIcons::genericIconPath, QSize(24, 24), 2.0, tint);
        // A logical size of 24x24 at ratio 2.0 gives 48x48 device pixels.
        QCOMPARE(drawn.size(), QSize(48, 48));
        QCOMPARE(drawn.devicePixelRatio(), 2.0);
        const QImage image = drawn.toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Edge pixels with partial alpha are skipped. Every fully opaque pixel must be
                // exactly the tint.
                if (qAlpha(pixel) == 255) {
                    ++opaque;
                    QCOMPARE(QColor(pixel).rgb(), tint.rgb());
                }
            }
        }
        // Out of 2304 pixels, more than 100 must be opaque, so the symbol was really drawn.
        QVERIFY(opaque > 100);
        // A missing symbol draws nothing rather than failing.
        QVERIFY(Symbols::tinted(QStringLiteral("no.such.symbol"), QSize(20, 20), 1.0, tint).isNull());
        QVERIFY(Symbols::image(QStringLiteral("NoSuchImage"), QSize(20, 20), 1.0).isNull());
    }

    // A window with the modifier takes the chosen scheme; a plain window beside it
    // keeps the application's palette.
    void colorSchemeRecoloursItsWindowOnly()
    {
        QApplication::setPalette(Palettes::light());
        SettingsFixture f;
        QWidget root;
        auto *child = new QLabel(QStringLiteral("x"), &root);
        // Parented to root and owned by it, so no pointer is kept.
        new ColorSchemeModifier(f.settings, &root);
        QWidget plain;
        root.show();
        plain.show();

        const auto windowOf = [](const QWidget &w) { return w.palette().color(QPalette::Window); };
        QCOMPARE(windowOf(root), Palettes::light().color(QPalette::Window));

        // The chosen scheme applies at once to the window, its child and the disabled group. A
        // separate window is left alone.
        f.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>(ColorScheme::dark));
        QCOMPARE(windowOf(root), Palettes::dark().color(QPalette::Window));
        QCOMPARE(windowOf(*child), Palettes::dark().color(QPalette::Window));
        QCOMPARE(child->palette().color(QPalette::Disabled, QPalette::Text),
                 Palettes::dark().color(QPalette::Disabled, QPalette::Text));
        QCOMPARE(windowOf(plain), Palettes::light().color(QPalette::Window));

        f.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>(ColorScheme::light));
        QCOMPARE(windowOf(root), Palettes::light().color(QPalette::Window));

        // None follows the application palette, which follows the desktop.
        f.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>(ColorScheme::dark));
        // Going from dark to none must fall back to the application palette, not keep the last
        // scheme.
        f.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>());
        QCOMPARE(windowOf(root), Palettes::light().color(QPalette::Window));
        // The application's palette reaches windows through their native windows' events.
        QApplication::setPalette(Palettes::dark());
        // Retried because the new palette arrives through events.
        QTRY_COMPARE(windowOf(root), Palettes::dark().color(QPalette::Window));
        QTRY_COMPARE(windowOf(*child), Palettes::dark().color(QPalette::Window));
        // Leaves the palette light for the tests after this one.
        QApplication::setPalette(Palettes::light());
        QTRY_COMPARE(windowOf(root), Palettes::light().color(QPalette::Window));
    }

    void applicationPaletteFollowsTheDesktop()
    {
        using Preference = DesktopAppearance::ColorSchemePreference;
        MemoryDesktopAppearance desktop;
        // The palette lives for the whole test. Each preference change updates the application
        // palette before the next check.
        ApplicationPalette palette(desktop);
        QVERIFY(!Palettes::isDark(QApplication::palette()));
        desktop.setColorSchemePreference(Preference::dark);
        QVERIFY(Palettes::isDark(QApplication::palette()));
        desktop.setColorSchemePreference(Preference::light);
        QVERIFY(!Palettes::isDark(QApplication::palette()));
        desktop.setColorSchemePreference(Preference::dark);
        // As in colorSchemeRecoloursItsWindowOnly, dark followed by none must go back to light.
        desktop.setColorSchemePreference(Preference::none);
        QVERIFY(!Palettes::isDark(QApplication::palette()));
    }

    void darkPaletteSetsEveryRole()
    {
        // A role the dark palette left out would show its light value.
        const QPalette dark = Palettes::dark();
        const QPalette light = Palettes::light();
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                // NoRole is not a real role, so it is skipped.
                if (role == QPalette::NoRole)
                    continue;
                const auto g = QPalette::ColorGroup(group);
                const auto r = QPalette::ColorRole(role);
                // The brush must be set in the dark palette itself, not inherited.
                QVERIFY2(dark.isBrushSet(g, r), qPrintable(QStringLiteral("group %1 role %2").arg(group).arg(role)));
                // HighlightedText is exempt only from having to differ from the light palette; it
                // must still be set.
                if (r == QPalette::HighlightedText)
                    continue;
                QVERIFY2(dark.color(g, r) != light.color(g, r),
                         qPrintable(QStringLiteral("group %1 role %2 as light").arg(group).arg(role)));
            }
        }
        QVERIFY(Palettes::isDark(dark));
        QVERIFY(!Palettes::isDark(light));
        QVERIFY(Palettes::accentColor(dark) != Palettes::accentColor(light));
        QVERIFY(Palettes::highlightColor(dark) != Palettes::highlightColor(light));
    }
};

// QtTest runs the slots in declaration order, which the palette state passed between tests depends
// on.
QTEST_MAIN(tst_SharedPieces)
#include "tst_sharedpieces.moc"
