/*
 * Drives FadingTextView through Qt Test. Each case builds a fresh Fixture, whose view() makes a
 * view at the default character limit in a 300-pixel column. The cases then check the cut, the
 * fade, the banner and link that go with a cut, and how the text is shown and copied. The limit
 * counts user-perceived characters (Graphemes), while the expectations are in UTF-16 code units,
 * so a character made of several units must never be split. The hideLongTextPreview setting is
 * read when a view is built, not afterwards.
 */
#include "support/previewfixture.h"

#include "core/settings.h"
#include "core/systemappbridge.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"
#include "preview/fadingtextview.h"
#include "preview/linkbutton.h"
#include "preview/selectabletextview.h"
#include "vocabulary/graphemes.h"
#include "vocabulary/strings.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTextDocument>
#include <QtTest>

namespace {

constexpr int columnWidth = 300;

// Members are initialised in declaration order: bridge takes workspace, and settings takes backend
// and bridge. Moving a line above the members it uses would hand it an unconstructed object.
struct Fixture
{
    MemoryWorkspace workspace;
    MemorySettingsBackend backend;
    SystemAppBridge bridge{workspace};
    Settings settings{backend, bridge};
    PreviewFixture::WindowRoles roles;

    std::unique_ptr<FadingTextView> view(const QString &text)
    {
        return std::make_unique<FadingTextView>(FadingTextView::defaultCharacterLimit, text, columnWidth, settings,
                                                roles);
    }
};

// Builds a text of exactly the given number of UTF-16 units, each of them also one character, so
// unit and character counts agree. The unit that ends each group of 60 is a newline: lines(61)
// gives 59 'x', a newline and one more 'x'.
QString lines(qsizetype characters)
{
    // 60 characters a line, so the text fills its width and has many lines.
    QString text;
    text.reserve(characters);
    while (text.size() < characters)
        text += (text.size() % 60 == 59) ? QChar(u'\n') : QChar(u'x');
    return text;
}

} // namespace

class tst_FadingTextView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void cutsAtTheLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hideLongText");
        QTest::addColumn<qsizetype>("shownUnits"); // -1: the whole text

        // Each row cuts either nothing or exactly the limit in characters, and shownUnits gives
        // that cut in code units. An emoji is a surrogate pair, so limit + 1 emoji show limit * 2
        // units.
        const qsizetype limit = FadingTextView::defaultCharacterLimit;
        QTest::newRow("exactly the limit") << lines(limit) << true << qsizetype(-1);
        QTest::newRow("one more") << lines(limit + 1) << true << limit;
        const QString emoji = QStringLiteral("\U0001F600");
        QTest::newRow("emoji, one more") << emoji.repeated(limit + 1) << true << limit * 2;
        // Man, woman, girl joined by zero-width joiners: one character of 8 units.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("families, one more") << family.repeated(limit + 1) << true << limit * 8;
        QTest::newRow("families, exactly the limit") << family.repeated(limit) << true << qsizetype(-1);
        // A letter with a combining acute accent is one character of two units, as is the CR LF
        // pair below, hence limit * 2.
        QTest::newRow("accents, one more") << QStringLiteral("e\u0301").repeated(limit + 1) << true << limit * 2;
        QTest::newRow("CR LF, one more") << QStringLiteral("\r\n").repeated(limit + 1) << true << limit * 2;
        QTest::newRow("setting off") << lines(200'000) << false << qsizetype(-1);
        QTest::newRow("empty") << QString() << true << qsizetype(-1);
    }

    void cutsAtTheLimit()
    {
        QFETCH(QString, text);
        QFETCH(bool, hideLongText);
        QFETCH(qsizetype, shownUnits);
        Fixture fixture;
        fixture.settings.set(SettingsKeys::hideLongTextPreview, hideLongText);
        const auto view = fixture.view(text);

        const QString shown = shownUnits < 0 ? text : text.left(shownUnits);
        // The cut, the faded text view, the appearance link and the banner child come together,
        // and only when the text was cut.
        QCOMPARE(view->isCut(), shownUnits >= 0);
        QCOMPARE(view->textView()->isFaded(), shownUnits >= 0);
        QCOMPARE(view->appearanceLink() != nullptr, shownUnits >= 0);
        QCOMPARE(view->findChild<QWidget *>(QStringLiteral("FadingTextViewBanner")) != nullptr, shownUnits >= 0);
        // A cut between the two halves of a surrogate pair would leave invalid UTF-16.
        QVERIFY(QStringView(shown).isValidUtf16());
        if (shownUnits >= 0)
            QCOMPARE(Graphemes::count(shown), FadingTextView::defaultCharacterLimit);
        // The document folds CR LF into one break, as any text view does.
        QString expected = shown;
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(view->textView()->toPlainText(), expected);
        QVERIFY(view->textView()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        QVERIFY(view->textView()->isReadOnly());
        QCOMPARE(view->objectName(), QStringLiteral("FadingTextView"));
    }

    // cutIndex gives nullopt when the text has no more characters than the limit. Otherwise it
    // gives the code-unit index just past the limit-th character. With three accented letters, a
    // "d" and a limit of 2, that index falls after "a" plus accent and "b" plus accent, so it is
    // 4.
    void cutIndexCountsCharacters()
    {
        QCOMPARE(FadingTextView::cutIndex(u"abc", 3), std::nullopt);
        QCOMPARE(FadingTextView::cutIndex(u"abcd", 3), qsizetype(3));
        QCOMPARE(FadingTextView::cutIndex(u"a\u0301b\u0301c\u0301", 3), std::nullopt);
        QCOMPARE(FadingTextView::cutIndex(u"a\u0301b\u0301c\u0301d", 2), qsizetype(4));
    }

    void showsTheTextAsTyped()
    {
        Fixture fixture;
        // The text looks like HTML, an image reference and Markdown. It must come back unchanged,
        // so none of it is interpreted.
        const QString markup = QStringLiteral("<b>x</b><img src=\"/etc/x\"> **y** &amp;");
        const auto view = fixture.view(markup);
        QCOMPARE(view->textView()->toPlainText(), markup);
        QVERIFY(!view->textView()->acceptRichText());
        // No image or character format came from the text.
        for (const QTextFormat &format : view->textView()->document()->allFormats())
            QVERIFY(!format.isImageFormat());
    }

    void longTokenWrapsInsideTheWidth()
    {
        Fixture fixture;
        // One 30 000-unit run with no break opportunity, so the view has to break it mid-word to
        // stay within the column.
        const QString token(30'000, u'A');
        const auto view = fixture.view(token);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        SelectableTextView *text = view->textView();
        QCOMPARE(text->width(), columnWidth);
        QVERIFY(text->sizeHint().width() <= columnWidth);
        QVERIFY(view->sizeHint().width() <= columnWidth);
        QVERIFY(text->document()->idealWidth() <= columnWidth);
        // Many lines, all of it as tall as the text: nothing scrolls inside.
        QVERIFY(text->height() > 100 * QFontMetrics(text->font()).height());
        // The text view is as tall as its document, rounded up, so its vertical scroll bar has
        // nothing to scroll.
        QCOMPARE(text->height(), qCeil(text->document()->size().height()));
        QCOMPARE(text->verticalScrollBar()->maximum(), 0);
    }

    void linkOpensTheAppearanceSettings()
    {
        Fixture fixture;
        const auto view = fixture.view(lines(FadingTextView::defaultCharacterLimit + 10));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY(view->appearanceLink());
        QCOMPARE(view->appearanceLink()->text(), Strings::text("preview_appearance_settings_button"));
        QTest::mouseClick(view->appearanceLink(), Qt::LeftButton);
        QCOMPARE(fixture.roles.settingsRequests, QList<bool>{true});
    }

    void settingIsReadAtEachBuild()
    {
        Fixture fixture;
        const QString text = lines(FadingTextView::defaultCharacterLimit + 1);
        // Built with the setting at its default, which cuts the text.
        const auto before = fixture.view(text);
        fixture.settings.set(SettingsKeys::hideLongTextPreview, false);
        QVERIFY(before->isCut()); // not followed
        QVERIFY(!fixture.view(text)->isCut());
    }

    void bottomOfACutTextFadesOut()
    {
        Fixture fixture;
        const auto view = fixture.view(lines(FadingTextView::defaultCharacterLimit + 1));
        SelectableTextView *text = view->textView();
        // Black on white makes ink easy to read. inkOf(y) is the darkest pixel of row y, taken as
        // 255 minus its grey level, so 255 is full black text and 0 a blank row.
        view->setPalette(QPalette(Qt::black, Qt::white)); // black text on white
        const QImage image = text->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto inkOf = [&](int y) {
            int ink = 0;
            for (int x = 0; x < image.width(); ++x)
                ink = std::max(ink, 255 - qGray(image.pixel(x, y)));
            return ink;
        };
        // Takes the darkest row between two fractions of the image height. With a height of 1000,
        // 0.9955 to 1.0 covers rows 995 to 999.
        const auto inkBetween = [&](qreal from, qreal to) {
            int ink = 0;
            for (int y = int(image.height() * from); y < int(image.height() * to); ++y)
                ink = std::max(ink, inkOf(y));
            return ink;
        };
        QVERIFY(image.height() > 1000);
        QCOMPARE(inkBetween(0.40, 0.42), 255);                     // opaque text
        QCOMPARE(inkBetween(0.9955, 1.0), 0);                      // gone below 99.5 %
        const int fading = inkBetween(0.9925, 0.9945);             // in between
        // Ink that is present but below 200 shows the text blending toward the background rather
        // than stopping abruptly.
        QVERIFY2(fading > 0 && fading < 200, qPrintable(QString::number(fading)));
    }

    void copyingASelectionPublishesPlainTextOnly()
    {
        Fixture fixture;
        // A no-break space, a line separator, a tab and a second paragraph.
        const QString typed = QStringLiteral("a\u00A0b\u2028c\td\nsecond <b>line</b>");
        const auto view = fixture.view(typed);
        view->textView()->selectAll();
        view->textView()->copy();
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->formats(), QStringList{QStringLiteral("text/plain")});
        // The copy must equal the typed string unit for unit. The no-break space, the line
        // separator, the tab and the newline all survive, and the tags stay literal text.
        QCOMPARE(data->text(), typed);
    }
};

QTEST_MAIN(tst_FadingTextView)
#include "tst_fadingtextview.moc"
