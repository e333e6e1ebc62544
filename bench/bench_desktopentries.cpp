// The desktop-entry index with 1,000 installed applications of about 6.7 KB each
// (names, comments and keywords in some 60 languages, as desktop entries ship them):
// how long reading them takes, and one lookup once they are read (the capture asks
// for every copy's application; the ignored-applications check reads bundles).

#include "benchreport.h"
#include "platform/xdg/desktopentryindex.h"
#include "support/temporaryxdgdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <vector>

namespace {

// Every loop below writes, and every lookup below asks for, one of these application numbers, so a
// target such as 997 or 999 must stay below this count.
constexpr int entryCount = 1000;
const char *const languages[] = {"af", "ar", "ast", "be", "bg", "bn", "bs", "ca", "cs", "cy", "da", "de", "el",
                                 "en_GB", "eo", "es", "et", "eu", "fa", "fi", "fr", "ga", "gl", "gu", "he", "hi",
                                 "hr", "hu", "id", "is", "it", "ja", "ka", "kk", "km", "kn", "ko", "lt", "lv", "mk",
                                 "ml", "mr", "ms", "nb", "nl", "nn", "pa", "pl", "pt", "pt_BR", "ro", "ru", "sk",
                                 "sl", "sr", "sv", "ta", "te", "th", "tr", "uk", "vi", "zh_CN", "zh_TW"};

// Builds the text of entry i; the values the lookups match come from i, so i = 997 gives
// StartupWMClass AppClass997 and Exec /usr/bin/app-997.
QByteArray entryText(int i)
{
    QByteArray text = "[Desktop Entry]\nType=Application\nName=Application " + QByteArray::number(i)
        + "\nGenericName=Tool\nComment=Does the work of application " + QByteArray::number(i)
        + "\nExec=/usr/bin/app-" + QByteArray::number(i) + " %U\nIcon=app-" + QByteArray::number(i)
        + "\nStartupWMClass=AppClass" + QByteArray::number(i) + "\nCategories=Utility;Office;\nTerminal=false\n";
    // Three localized keys per language, so the 64 languages add 192 lines to each entry.
    for (const char *language : languages) {
        const QByteArray tag = QByteArray("[") + language + "]";
        text += "Name" + tag + "=Anwendung " + QByteArray::number(i) + " " + language + "\n";
        text += "Comment" + tag + "=Erledigt die Arbeit der Anwendung " + QByteArray::number(i) + "\n";
        text += "Keywords" + tag + "=werkzeug;arbeit;buero;\n";
    }
    return text;
}

// Fractional milliseconds from the nanosecond count, so lookups far under a millisecond still
// register.
double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchReport::loadAverage("start");
    TemporaryXdgData xdg;
    qint64 bytes = 0;
    for (int i = 0; i < entryCount; ++i) {
        const QByteArray text = entryText(i);
        bytes += text.size();
        // Spread over the user's folder and two system folders, as installed.
        const QString folder = i % 10 == 0 ? xdg.homeApplications()
                                           : (i % 2 ? xdg.systemApplications() : xdg.secondSystemApplications());
        // The file name gives the id that byId and bundleForUrl use; entries 0, 10, 20 go to the
        // home folder, odd ones to the first system folder and the remaining even ones to the
        // second.
        TemporaryXdgData::writeFile(folder + QStringLiteral("/org.example.App%1.desktop").arg(i), text);
    }
    // Average size in KB of the generated text over all entries.
    std::printf("%d entries, %.1f KB each on average\n", entryCount, double(bytes) / entryCount / 1024.0);

    // Reading them (from the file cache), a fresh index each time.
    std::vector<double> builds;
    // Eleven runs make the median the sixth value; each run builds a new index, and the clock
    // starts after construction, so it times what the first byId call does.
    for (int run = 0; run < 11; ++run) {
        DesktopEntryIndex index;
        QElapsedTimer clock;
        clock.start();
        // Entry 1 sits in the first system folder; a missing entry aborts the whole benchmark.
        if (!index.byId(QStringLiteral("org.example.App1")))
            qFatal("bench_desktopentries: the index lacks an entry");
        builds.push_back(msSince(clock));
    }
    BenchReport::figure(QStringLiteral("index build, 1000 entries, median of 11"), BenchReport::percentile(builds, 0.5),
                        "ms", QStringLiteral("<= 100 ms"));
    BenchReport::figure(QStringLiteral("index build, 1000 entries, slowest of 11"), BenchReport::percentile(builds, 1.0),
                        "ms");

    DesktopEntryIndex index;
    // Reads the index once here so that none of the timed lookups below pays for reading the
    // files.
    index.all();
    // The capture's lookups: by StartupWMClass, by the executable, and a window no entry names.
    struct Case
    {
        const char *name;
        QString gtk, instance, wmClass, executable;
    };
    // The executable case gives a class, Other, that no entry names, so only app-999 can match;
    // the GTK case names App998, which lives in the second system folder.
    const std::vector<Case> cases{
        {"by StartupWMClass", {}, QStringLiteral("app"), QStringLiteral("AppClass997"), QStringLiteral("app-997")},
        {"by GTK application id", QStringLiteral("org.example.App998"), {}, {}, {}},
        {"by executable", {}, QStringLiteral("other"), QStringLiteral("Other"), QStringLiteral("app-999")},
        {"no entry", {}, QStringLiteral("nothing"), QStringLiteral("Nothing"), QStringLiteral("nothing")}};
    for (const Case &c : cases) {
        std::vector<double> times;
        for (int i = 0; i < 2000; ++i) {
            QElapsedTimer clock;
            clock.start();
            const auto found = index.forWindow(c.gtk, c.instance, c.wmClass, c.executable);
            times.push_back(msSince(clock));
            // A result must exist for every case but "no entry" and be absent for that one; either
            // mismatch aborts.
            if (found.has_value() == (QByteArray(c.name) == "no entry"))
                qFatal("bench_desktopentries: wrong answer %s", c.name);
        }
        BenchReport::figure(QStringLiteral("lookup of a window's entry, %1, p95 of 2000").arg(QLatin1String(c.name)),
                            BenchReport::percentile(times, 0.95), "ms", QStringLiteral("<= 0.1 ms"));
    }
    {
        // Entry 501 is odd, so its file was written to the first system folder, and its URL points
        // at a real file.
        const QUrl url = QUrl::fromLocalFile(xdg.systemApplications() + QStringLiteral("/org.example.App501.desktop"));
        std::vector<double> times;
        for (int i = 0; i < 2000; ++i) {
            QElapsedTimer clock;
            clock.start();
            if (!index.bundleForUrl(url))
                qFatal("bench_desktopentries: no bundle");
            times.push_back(msSince(clock));
        }
        BenchReport::figure(QStringLiteral("bundle of an ignored application's URL, p95 of 2000"),
                            BenchReport::percentile(times, 0.95), "ms", QStringLiteral("<= 0.1 ms"));
    }
    {
        QElapsedTimer clock;
        clock.start();
        // Timed on the index that is already read, so this measures listing alone.
        const qsizetype listed = index.all().size();
        BenchReport::figure(QStringLiteral("every application for the picker (%1 entries)").arg(listed), msSince(clock),
                            "ms");
    }
    BenchReport::loadAverage("end");
    return 0;
}
