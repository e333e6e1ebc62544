// The design's arrows, checked on the sources: app → logic → platform interfaces →
// vocabulary, implementations chosen only by the application, no folder cycles, and
// no desktop, SQL or settings-file header in the logic.

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Declared from lowest to highest; layerOf maps folders to these values and mayInclude defines
// which arrows are allowed.
enum class Layer { vocabulary, interfaces, implementation, logic, app };

struct Include
{
    QString file;  // relative to src/
    // Counted from 1 by scanIncludes.
    int line;
    QString target; // as written between the quotes or angle brackets
    // True for "..." includes; only these are checked by arrowsRunOneWay and noFolderCycles, while
    // logicNamesNoDesktopHeader checks both kinds.
    bool quoted;
};

QString folderOf(const QString &path)
{
    // "platform/memory/x.h" gives "platform/memory"; a path with no slash gives an empty folder.
    const int slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

Layer layerOf(const QString &folder)
{
    // Only the exact folder "platform" holds interfaces; every folder below it is implementation,
    // and anything unmatched, including the empty folder, counts as logic.
    if (folder == u"vocabulary")
        return Layer::vocabulary;
    if (folder == u"platform")
        return Layer::interfaces;
    if (folder.startsWith(u"platform/"))
        return Layer::implementation;
    if (folder == u"app" || folder.startsWith(u"app/"))
        return Layer::app;
    return Layer::logic;
}

QString layerName(Layer layer)
{
    switch (layer) {
    case Layer::vocabulary: return QStringLiteral("vocabulary");
    case Layer::interfaces: return QStringLiteral("platform interfaces");
    case Layer::implementation: return QStringLiteral("platform implementation");
    case Layer::logic: return QStringLiteral("logic");
    case Layer::app: return QStringLiteral("application");
    }
    return {};
}

// What a folder of each layer may include, besides itself.
bool mayInclude(Layer from, Layer to)
{
    // Includes inside one folder are skipped by the caller, so vocabulary may include nothing
    // outside itself; logic may not reach implementations, and only app may choose them.
    switch (from) {
    case Layer::vocabulary: return false;
    case Layer::interfaces: return to == Layer::vocabulary;
    case Layer::implementation:
        return to == Layer::vocabulary || to == Layer::interfaces || to == Layer::implementation;
    case Layer::logic: return to == Layer::vocabulary || to == Layer::interfaces || to == Layer::logic;
    case Layer::app: return true;
    }
    return false;
}

QList<Include> scanIncludes(const QString &srcDir)
{
    // Group 1 captures the opening delimiter and group 2 the target; spaces around # and include
    // are allowed.
    static const QRegularExpression includeLine(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QList<Include> result;
    QDirIterator it(srcDir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // An unreadable file aborts the whole run, so it cannot be skipped without notice.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s", qPrintable(path));
        // Drops the source directory and its trailing slash, giving paths such as "core/x.cpp".
        const QString relative = path.mid(srcDir.size() + 1);
        int number = 0;
        while (!file.atEnd()) {
            ++number;
            const QString text = QString::fromUtf8(file.readLine());
            const auto match = includeLine.match(text);
            if (match.hasMatch())
                result.append({relative, number, match.captured(2), match.captured(1) == u"\""});
        }
    }
    return result;
}

QString where(const Include &include)
{
    return include.file + u':' + QString::number(include.line) + QStringLiteral(": ") + include.target;
}

} // namespace

class tst_Layering : public QObject
{
    Q_OBJECT

private:
    // The macro is a string literal, so it joins "/src" at compile time.
    const QString m_src = QStringLiteral(QUOBBLE_SOURCE_DIR "/src");
    QList<Include> m_includes;

private slots:
    void initTestCase()
    {
        m_includes = scanIncludes(m_src);
        // A wrong source path yields no includes at all, so a low count points to that and not to
        // clean layering.
        QVERIFY2(m_includes.size() > 100, "the source tree was not found");
    }

    void arrowsRunOneWay()
    {
        QStringList wrong;
        for (const Include &include : std::as_const(m_includes)) {
            if (!include.quoted)
                continue;
            const QString from = folderOf(include.file);
            // Targets are taken as paths under src/, so a quoted include written without its
            // folder ("x.h" from core/) is flagged by the existence check below unless src/x.h
            // exists.
            const QString to = folderOf(include.target);
            if (from == to)
                continue;
            if (!QFile::exists(m_src + u'/' + include.target)) {
                wrong << where(include) + QStringLiteral(" (no such file under src/)");
                continue;
            }
            if (!mayInclude(layerOf(from), layerOf(to)))
                wrong << where(include) + QStringLiteral(" (%1 includes %2)").arg(layerName(layerOf(from)),
                                                                                  layerName(layerOf(to)));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    void noFolderCycles()
    {
        // Each folder keeps a set of the folders it includes, so repeated includes add one edge.
        QHash<QString, QSet<QString>> edges;
        for (const Include &include : std::as_const(m_includes)) {
            const QString from = folderOf(include.file);
            const QString to = folderOf(include.target);
            if (include.quoted && from != to)
                edges[from].insert(to);
        }
        // Depth-first search; a grey node met again closes a cycle.
        QHash<QString, int> colour; // 0 white, 1 grey, 2 black
        QStringList path;
        QString cycle;
        std::function<void(const QString &)> visit = [&](const QString &node) {
            colour[node] = 1;
            path.append(node);
            for (const QString &next : edges.value(node)) {
                // Stops at the first cycle found; only that one is reported.
                if (!cycle.isEmpty())
                    return;
                if (colour.value(next) == 1)
                    cycle = path.mid(path.indexOf(next)).join(QStringLiteral(" → ")) + QStringLiteral(" → ") + next;
                else if (colour.value(next) == 0)
                    visit(next);
            }
            path.removeLast();
            colour[node] = 2;
        };
        // Starts a search from each folder not yet visited, so parts of the graph that are not
        // connected are covered too.
        for (auto it = edges.cbegin(); it != edges.cend() && cycle.isEmpty(); ++it) {
            if (colour.value(it.key()) == 0)
                visit(it.key());
        }
        QVERIFY2(cycle.isEmpty(), qPrintable(QStringLiteral("folders include each other: ") + cycle));
    }

    // The logic runs against the in-memory layer in tests, so it must not reach the desktop itself.
    void logicNamesNoDesktopHeader()
    {
        // Anchored at the start of the target; QSettings and QClipboard must match whole names,
        // while X11/, xcb/, QtSql and QSql also match any longer name that begins with them, such
        // as QSqlDatabase.
        static const QRegularExpression forbidden(QStringLiteral(
            R"(^(X11/|xcb/|QtSql|QSql|QtX11|QSettings$|QClipboard$|QtGui/QClipboard|QtCore/QSettings))"));
        QStringList wrong;
        for (const Include &include : std::as_const(m_includes)) {
            const Layer layer = layerOf(folderOf(include.file));
            // Only vocabulary, interfaces and logic are checked; implementations and the
            // application may name these headers.
            if (layer == Layer::implementation || layer == Layer::app)
                continue;
            if (forbidden.match(include.target).hasMatch())
                wrong << where(include);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(tst_Layering)
#include "tst_layering.moc"
