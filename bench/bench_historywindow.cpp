// The history window on the main thread, offscreen with real fonts, 600 x 445 (nine
// rows show): from a search delivery to the end of the list's first paint after it,
// one page of scrolling, the stalls while nine 4K screenshots get their colours, and
// the memory left after scrolling past a thousand image entries. Medians of several
// runs; the goals are printed beside the figures.

#include "support/benchtexts.h"
#include "support/historywindowrig.h"

#include "history/clipboardlistmodel.h"
#include "history/clipboardview.h"
#include "ui/palettes.h"
#include "vocabulary/diagnostics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using HistoryFixture::WindowRig;

namespace {

constexpr int runs = 15;

using BenchTexts::prose;

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

qint64 mallocInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Times the end of every paint of a widget: the paint runs inside the filter, so
// the clock is read once it has returned.
class PaintClock : public QObject
{
public:
    explicit PaintClock(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }

    QElapsedTimer clock;
    qint64 lastPaintStart = -1; // ns on `clock`
    qint64 lastPaintEnd = -1;
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget || event->type() != QEvent::Paint)
            return false;
        lastPaintStart = clock.isValid() ? clock.nsecsElapsed() : -1;
        m_widget->removeEventFilter(this);
        QCoreApplication::sendEvent(m_widget, event);
        m_widget->installEventFilter(this);
        lastPaintEnd = clock.isValid() ? clock.nsecsElapsed() : -1;
        ++paints;
        return true;
    }

private:
    QWidget *m_widget;
};

struct Window
{
    WindowRig rig{false};
    QListView *list = nullptr;
    std::unique_ptr<PaintClock> paints;
    qint64 deliveryStart = -1;

    // Builds the window; the delivery clock starts in the first slot of every delivery.
    void build()
    {
        // Every stored entry stays: no trimming to the default ten.
        rig.settings.set(SettingsKeys::historySize, 1 << 30);
        rig.buildModel();
        QObject::connect(rig.model.get(), &ClipboardViewModel::filteredItemsChanged, rig.model.get(),
                         [this] { deliveryStart = paints->clock.nsecsElapsed(); });
        rig.buildView();
        list = rig.view->findChild<QListView *>(QStringLiteral("ClipboardList"));
        paints = std::make_unique<PaintClock>(list->viewport());
        paints->clock.start();
        if (!rig.show())
            diagnostics::fatalError(QStringLiteral("bench_historywindow: the window did not show"));
        QCoreApplication::processEvents();
    }

    // Milliseconds from the delivery of `term`'s results to the end of the paint after
    // it, and how long that paint took.
    std::pair<double, double> deliveryToPaint(const QString &term)
    {
        const int paintsBefore = paints->paints;
        deliveryStart = -1;
        if (!rig.search(term, 120000))
            diagnostics::fatalError(QStringLiteral("bench_historywindow: no results"));
        (void)QTest::qWaitFor([&] { return paints->paints > paintsBefore && paints->lastPaintEnd > deliveryStart; });
        return {(paints->lastPaintEnd - deliveryStart) / 1e6,
                (paints->lastPaintEnd - paints->lastPaintStart) / 1e6};
    }

    // One page down the scroll bar, painted at once.
    double scrollPage(int direction)
    {
        QScrollBar *bar = list->verticalScrollBar();
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() + direction * bar->pageStep());
        list->viewport()->repaint();
        return timer.nsecsElapsed() / 1e6;
    }
};

void deliveries(int rows, bool hugeEntry, double goal)
{
    Window window;
    QRandomGenerator random(7);
    // Every row ends in a word that only the middle of the huge entry has: each term
    // below matches all rows, and the huge entry far from its start.
    for (int i = 0; i < rows; ++i)
        window.rig.storeText(prose(random, 94) + QStringLiteral(" zebra"));
    if (hugeEntry) {
        // The newest entry, one line of a megabyte.
        QString huge = prose(random, 1 << 20);
        huge.replace(1 << 19, 6, QStringLiteral(" zebra"));
        window.rig.storeText(huge);
    }
    window.build();
    const QStringList terms{QStringLiteral("zebra"), QStringLiteral("zebr")};
    std::vector<double> times, paintTimes;
    for (int run = 0; run < runs; ++run) {
        const auto [total, paint] = window.deliveryToPaint(terms.at(run % 2));
        times.push_back(total);
        paintTimes.push_back(paint);
    }
    // Most of the time until the paint is the window system's frame pacing (an update
    // is asked for, then served a few milliseconds later); the paint itself is timed too.
    std::printf("delivery to end of first paint, %d rows%s: median %.2f ms, worst %.2f ms (goal <= %.0f ms); "
                "the paint itself median %.2f ms\n",
                window.list->model()->rowCount(), hugeEntry ? " with a 1 MB one-line entry visible" : "",
                median(times), *std::max_element(times.begin(), times.end()), goal, median(paintTimes));
}

void scrolling()
{
    Window window;
    QRandomGenerator random(11);
    for (int i = 0; i < 100000; ++i)
        window.rig.storeText(prose(random, 100));
    window.build();
    std::vector<double> cold, cached;
    // Down into rows never drawn, then back up over rows just drawn.
    for (int i = 0; i < 40; ++i)
        cold.push_back(window.scrollPage(+1));
    for (int i = 0; i < 39; ++i)
        cached.push_back(window.scrollPage(-1));
    std::printf("scroll one page at %d rows: cold median %.2f ms worst %.2f ms, cached median %.2f ms worst %.2f ms "
                "(goal <= 16 ms)\n",
                window.list->model()->rowCount(), median(cold), *std::max_element(cold.begin(), cold.end()),
                median(cached), *std::max_element(cached.begin(), cached.end()));
}

QByteArray screenshot(int width, int height, int seed)
{
    // A drawn screen: panels, text lines and a photo-like gradient, as screenshots compress.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0xF2, 0xF2));
    QPainter painter(&image);
    QRandomGenerator random(seed);
    QLinearGradient photo(0, 0, width / 2, height / 2);
    photo.setColorAt(0, QColor::fromHsv(random.bounded(360), 160, 220));
    photo.setColorAt(1, QColor::fromHsv(random.bounded(360), 200, 120));
    painter.fillRect(width / 2, height / 8, width / 3, height / 2, photo);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    QFont font = painter.font();
    font.setPixelSize(height / 60);
    painter.setFont(font);
    for (int y = height / 8; y < height - 40; y += height / 40)
        painter.drawText(width / 16, y, prose(random, 60 + random.bounded(60)));
    painter.end();
    return WindowRig::png(image);
}

void screenshots()
{
    Window window;
    QRandomGenerator random(5);
    for (int i = 0; i < 20; ++i)
        window.rig.storeText(prose(random, 100));
    for (int i = 0; i < 9; ++i)
        window.rig.storeImage(screenshot(3840, 2160, i));
    // A 1 ms timer notes each turn of the event loop. The stall is the most processor
    // time the main thread spent between two turns; the longest wall-clock gap is
    // printed too, but on a busy machine it is mostly the scheduler's.
    QElapsedTimer clock;
    qint64 last = 0, longest = 0, lastCpu = threadCpuNs(), longestCpu = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        longest = std::max(longest, now - last);
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    });
    window.build();
    ClipboardListModel *model = window.rig.view->clipboardView()->model();
    clock.start();
    lastCpu = threadCpuNs();
    ticker.start();
    // Until every swatch has been painted with its colour.
    const bool done = QTest::qWaitFor([&] {
        for (int row = 0; row < 9; ++row) {
            if (!model->resultAt(row).item->knownImageColor())
                return false;
        }
        return true;
    }, 60000);
    const int paintsAfter = window.paints->paints;
    (void)QTest::qWaitFor([&] { return window.paints->paints > paintsAfter; }, 200);
    ticker.stop();
    std::printf("nine 3840x2160 screenshots visible: every colour after %.0f ms, longest main-thread stall "
                "%.1f ms of processor time (goal <= 16 ms), longest wall-clock gap %.1f ms%s\n",
                clock.nsecsElapsed() / 1e6, longestCpu / 1e6, longest / 1e6, done ? "" : " [colours missing]");
}

void imageMemory()
{
    Window window;
    // Ten different 1920x1080 screenshots, each stored a hundred times (their bytes shared).
    QList<QByteArray> shots;
    for (int i = 0; i < 10; ++i)
        shots << screenshot(1920, 1080, 100 + i);
    for (int i = 0; i < 1000; ++i)
        window.rig.storeImage(shots.at(i % 10));
    window.build();
    ClipboardListModel *model = window.rig.view->clipboardView()->model();
    malloc_trim(0);
    const qint64 rssBefore = residentBytes();
    const qint64 heapBefore = mallocInUse();
    QScrollBar *bar = window.list->verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        window.scrollPage(+1);
        QCoreApplication::processEvents();
    }
    (void)model->imageColors().waitForIdle(600000);
    window.list->viewport()->repaint();
    int known = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        known += model->resultAt(row).item->knownImageColor() ? 1 : 0;
    malloc_trim(0);
    const qint64 rssAfter = residentBytes();
    const qint64 heapAfter = mallocInUse();
    std::printf("scrolling 1000 image entries end to end (%d colours made): resident %+.1f MiB, heap in use "
                "%+.1f MiB (goal <= 50 MiB)\n",
                known, (rssAfter - rssBefore) / 1048576.0, (heapAfter - heapBefore) / 1048576.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    diagnostics::setSink([](const QString &) {});
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(Palettes::light());
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        std::printf("load average: %s", loadavg.readAll().constData());
    // All parts, or those named: rows, huge, scroll, screenshots, memory.
    const QStringList parts = app.arguments().mid(1);
    const auto wanted = [&parts](const char *name) { return parts.isEmpty() || parts.contains(QLatin1String(name)); };
    if (wanted("rows"))
        deliveries(1000, false, 16);
    if (wanted("huge"))
        deliveries(100000, true, 50);
    if (wanted("scroll"))
        scrolling();
    if (wanted("screenshots"))
        screenshots();
    if (wanted("memory"))
        imageMemory();
    return 0;
}
