#include "platform/xdg/fileicons.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeImage(const QString &path, const QColor &color)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(color);
    QVERIFY(image.save(path));
}

void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray entry(const QByteArray &iconLine)
{
    return "[Desktop Entry]\nType=Application\nName=Test\nExec=test\n" + iconLine + "\n";
}

} // namespace

class tst_FileIcons : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

private slots:
    // A theme of three icons, a pixmaps folder and entries of every kind, all in a temporary folder.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        writeText(path("icons/testtheme/index.theme"),
                  "[Icon Theme]\nName=Test\nDirectories=48x48/apps,48x48/places,48x48/mimetypes\n"
                  "[48x48/apps]\nSize=48\nType=Fixed\n[48x48/places]\nSize=48\nType=Fixed\n"
                  "[48x48/mimetypes]\nSize=48\nType=Fixed\n");
        writeImage(path("icons/testtheme/48x48/apps/testapp.png"), Qt::red);
        writeImage(path("icons/testtheme/48x48/places/folder.png"), Qt::green);
        writeImage(path("icons/testtheme/48x48/mimetypes/text-plain.png"), Qt::blue);
        writeImage(path("data/pixmaps/oldapp.png"), Qt::yellow);
        writeImage(path("absolute.png"), Qt::magenta);
        QIcon::setThemeSearchPaths({path("icons")});
        QIcon::setThemeName(QStringLiteral("testtheme"));
        // The system's folders stay listed after ours: the MIME database lives there.
        const QByteArray system = qEnvironmentVariableIsEmpty("XDG_DATA_DIRS") ? QByteArray("/usr/local/share:/usr/share")
                                                                                : qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", path("data").toUtf8() + ':' + system);
        qputenv("XDG_DATA_HOME", path("nohome").toUtf8());

        writeText(path("apps/byname.desktop"), entry("Icon=testapp"));
        writeText(path("apps/withextension.desktop"), entry("Icon=testapp.png"));
        writeText(path("apps/absolute.desktop"), entry("Icon=" + path("absolute.png").toUtf8()));
        writeText(path("apps/absolutemissing.desktop"), entry("Icon=" + path("nothere.png").toUtf8()));
        writeText(path("apps/pixmap.desktop"), entry("Icon=oldapp"));
        writeText(path("apps/missingname.desktop"), entry("Icon=no-such-icon"));
        writeText(path("apps/noicon.desktop"), entry(""));
        writeText(path("apps/broken.desktop"), "not a desktop entry\n");
        writeText(path("notes.txt"), "plain words\n");
        QDir().mkpath(path("a folder"));
    }

    void resolution_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QColor>("color"); // invalid: the bundled generic icon

        const QColor generic;
        QTest::newRow("entry with a theme name") << "apps/byname.desktop" << QColor(Qt::red);
        QTest::newRow("entry with a name and an extension") << "apps/withextension.desktop" << QColor(Qt::red);
        QTest::newRow("entry with an absolute path") << "apps/absolute.desktop" << QColor(Qt::magenta);
        QTest::newRow("entry with a missing absolute path") << "apps/absolutemissing.desktop" << generic;
        QTest::newRow("entry with a name from the pixmaps folder") << "apps/pixmap.desktop" << QColor(Qt::yellow);
        QTest::newRow("entry with an unknown name") << "apps/missingname.desktop" << generic;
        QTest::newRow("entry without Icon") << "apps/noicon.desktop" << generic;
        QTest::newRow("unreadable entry") << "apps/broken.desktop" << generic;
        QTest::newRow("another file: its type's icon") << "notes.txt" << QColor(Qt::blue);
        QTest::newRow("a folder") << "a folder" << QColor(Qt::green);
        QTest::newRow("a missing path") << "nothing/here.desktop" << generic;
        QTest::newRow("no path") << "" << generic;
    }
    void resolution()
    {
        QFETCH(QString, file);
        QFETCH(QColor, color);
        const QIcon icon = FileIcons::iconForFile(file.isEmpty() ? QString() : path(file));
        QVERIFY(!icon.isNull());
        if (!color.isValid()) {
            QCOMPARE(icon.cacheKey(), FileIcons::genericIcon().cacheKey());
            return;
        }
        QVERIFY(icon.cacheKey() != FileIcons::genericIcon().cacheKey());
        const QImage image = icon.pixmap(QSize(16, 16)).toImage();
        QCOMPARE(QColor(image.pixel(8, 8)), color);
    }

    void genericIconIsBundled()
    {
        const QIcon generic = FileIcons::genericIcon();
        QVERIFY(!generic.isNull());
        QVERIFY(!generic.pixmap(QSize(32, 32)).isNull());
    }
};

QTEST_MAIN(tst_FileIcons)
#include "tst_fileicons.moc"
