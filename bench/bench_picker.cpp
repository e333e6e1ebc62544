// The application picker over 500 installed applications shaped like real ones
// (6.7 KB each: 64 translations of Name and Comment; 50 in XDG_DATA_HOME, 450 in
// one data folder): from pick() to the list filled and drawn, and from one
// keystroke in the filter to the list drawn again. Medians of 10. A pick reads the
// entries from the index: the first pick after a change of the folders reads
// them from disk (measured with a fresh index each time), later ones from memory.

#include "platform/xdg/apppickerdialog.h"
#include "platform/xdg/desktopentries.h"
#include "platform/xdg/desktopentryindex.h"
#include "support/temporaryxdgdata.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int entries = 500;
constexpr int inHome = 50;
constexpr int runs = 10;

const char *const locales[] = {"af", "ar", "as", "ast", "be", "bg", "bn", "bs", "ca", "cs", "cy", "da", "de",
                               "el", "en_GB", "eo", "es", "et", "eu", "fa", "fi", "fr", "ga", "gl", "gu", "he",
                               "hi", "hr", "hu", "id", "is", "it", "ja", "ka", "kk", "km", "kn", "ko", "lt", "lv",
                               "mk", "ml", "mr", "ms", "nb", "ne", "nl", "nn", "oc", "pa", "pl", "pt", "pt_BR",
                               "ro", "ru", "sk", "sl", "sr", "sv", "ta", "te", "th", "tr", "uk"};
const char *const words[] = {"Text", "Image", "Sound", "Mail", "Chess", "Notes", "Terminal", "Files", "Photo",
                             "Music", "Video", "Paint", "Calendar", "Maps", "Weather", "Clock"};

QByteArray entryText(int i)
{
    const QByteArray name = QByteArray(words[i % 16]) + ' ' + QByteArray(words[(i / 16) % 16]) + ' ' + QByteArray::number(i);
    QByteArray text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + name + "\n";
    for (const char *locale : locales)
        text += "Name[" + QByteArray(locale) + "]=" + name + " (" + locale + ")\n";
    const QByteArray comment = "Does the things an application called " + name + " is known to do, and does them well";
    text += "Comment=" + comment + "\n";
    for (const char *locale : locales)
        text += "Comment[" + QByteArray(locale) + "]=" + comment + " [" + locale + "]\n";
    text += "Exec=app" + QByteArray::number(i) + " %U\nIcon=org.example.App" + QByteArray::number(i)
            + "\nTerminal=false\nCategories=Utility;\nStartupNotify=true\n";
    return text;
}

// Counts the paints of a widget, so a measurement ends when the change is on screen.
class PaintWatch : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

void waitForPaint(const PaintWatch &watch, int before)
{
    while (watch.paints == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return (values[values.size() / 2] + values[(values.size() - 1) / 2]) / 2;
}

// goal 0: a figure for scale, with no goal of its own.
void report(const char *what, const std::vector<double> &ms, double goal)
{
    const double m = median(ms);
    std::printf("%-45s median %7.2f ms  max %7.2f ms", what, m, *std::max_element(ms.begin(), ms.end()));
    if (goal > 0)
        std::printf("  (goal <= %g ms: %s)", goal, m <= goal ? "met" : "NOT MET");
    std::printf("\n");
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QStringLiteral("?");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TemporaryXdgData xdg;
    for (int i = 0; i < entries; ++i) {
        const QString folder = i < inHome ? xdg.homeApplications() : xdg.systemApplications();
        TemporaryXdgData::writeFile(folder + QStringLiteral("/org.example.App%1.desktop").arg(i), entryText(i));
    }
    std::printf("load average: %s\n", qPrintable(loadAverage()));

    std::vector<double> scans;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype found = DesktopEntries::all().size();
        scans.push_back(timer.nsecsElapsed() / 1e6);
        if (found != entries)
            qFatal("found %lld entries, wrote %d", qlonglong(found), entries);
    }

    // What pick() does before it runs the dialog, until the list is drawn.
    const auto timePick = [](AppPickerDialog &dialog, PaintWatch &listPaints) {
        const int before = listPaints.paints;
        QElapsedTimer timer;
        timer.start();
        dialog.refresh();
        dialog.open();
        waitForPaint(listPaints, before);
        const double ms = timer.nsecsElapsed() / 1e6;
        dialog.reject();
        QCoreApplication::processEvents();
        return ms;
    };

    std::vector<double> coldPicks;
    for (int run = 0; run < runs; ++run) {
        DesktopEntryIndex fresh;
        AppPickerDialog dialog(fresh);
        PaintWatch listPaints;
        dialog.list()->viewport()->installEventFilter(&listPaints);
        coldPicks.push_back(timePick(dialog, listPaints));
    }

    DesktopEntryIndex index;
    AppPickerDialog dialog(index);
    PaintWatch listPaints;
    dialog.list()->viewport()->installEventFilter(&listPaints);
    std::vector<double> picks;
    for (int run = 0; run < runs; ++run)
        picks.push_back(timePick(dialog, listPaints));

    dialog.refresh();
    dialog.open();
    if (!QTest::qWaitForWindowExposed(&dialog))
        qFatal("the picker was never shown");
    std::vector<double> keystrokes;
    for (int run = 0; run < runs; ++run) {
        // Narrow, then widen again: both are keystrokes a user types.
        const int before = listPaints.paints;
        QElapsedTimer timer;
        timer.start();
        if (run % 2 == 0)
            QTest::keyClick(dialog.filterField(), Qt::Key_1, Qt::NoModifier);
        else
            QTest::keyClick(dialog.filterField(), Qt::Key_Backspace, Qt::NoModifier);
        waitForPaint(listPaints, before);
        keystrokes.push_back(timer.nsecsElapsed() / 1e6);
    }
    dialog.reject();

    report("scan of the desktop entries alone", scans, 0);
    report("pick() with the folders read afresh", coldPicks, 200);
    report("pick() served from the index", picks, 200);
    report("one filter keystroke until the list is drawn", keystrokes, 16);
    std::printf("load average: %s\n", qPrintable(loadAverage()));
    return 0;
}
