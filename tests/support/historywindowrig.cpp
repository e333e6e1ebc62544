/*
 * Builds the history window on the memory layer and waits on its searches: entries go into the
 * in-memory store first, buildModel waits for the search field model's first delivery, builds the
 * list view model and waits for its first results, and buildView puts AppView over it. Three
 * counters tie the two models together: searchDeliveries counts terms the search model sends,
 * resultDeliveries counts the list model's result signals, and deliveriesAtTerm marks the count
 * when the latest term arrived, so results for the current term can be told from earlier ones.
 */
#include "support/historywindowrig.h"


#include <QBuffer>

namespace HistoryFixture {
namespace {

std::vector<std::unique_ptr<SnipwiseDetectable>> detectorsIf(bool wanted)
{
    // Without detectors the entries' view models run no recognisers.
    if (wanted)
        return SnipwiseManager::standardDetectors();
    return {};
}

} // namespace

WindowRig::WindowRig(bool detectors)
    : bridge(workspace)
    , settings(backend, bridge)
    , search_((backend.setValue(QStringLiteral("searchDebounceInterval"), 0.01), settings))
    , searchManager(settings)
    , snipwise(detectorsIf(detectors))
    , hotKeys(hotKeyStore)
    , provider(makeStore())
    , imageCache(workspace)
{
    // Connected before the model's own connection: this runs first, as the model starts its search.
    QObject::connect(&search_, &SearchViewModel::debouncedSearchTermChanged, &search_, [this] {
        ++searchDeliveries;
        // Deliveries counted up to here belong to earlier terms; waitForResults needs one beyond
        // this mark.
        deliveriesAtTerm = resultDeliveries;
    });
}

WindowRig::~WindowRig()
{
    // The view reads the model: it goes first.
    view.reset();
    model.reset();
}

std::unique_ptr<ModelContext> WindowRig::makeStore()
{
    // The returned pointer goes to provider; store_ only points at the context, so it is valid
    // while provider lives.
    auto context = std::make_unique<MemoryModelContext>();
    store_ = context.get();
    return context;
}

ClipboardItemPtr WindowRig::store(const ItemData &data, const std::optional<QUrl> &sourceApp)
{
    static const QDateTime base(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc());
    std::optional<QString> identifier;
    // The identifier is the file name without its last suffix: a source of /apps/editor.desktop
    // gives "editor".
    if (sourceApp)
        identifier = QFileInfo(sourceApp->toLocalFile()).completeBaseName();
    // Each stored item is one second newer than the one before: the base time plus 0, then 1, then
    // 2 seconds.
    auto item = std::make_shared<ClipboardItem>(data, identifier, sourceApp, base.addSecs(m_stored++));
    store_->insert(item);
    return item;
}

ClipboardItemPtr WindowRig::storeText(const QString &text, const std::optional<QUrl> &sourceApp)
{
    return store({{PasteboardType::string, text.toUtf8()}}, sourceApp);
}

ClipboardItemPtr WindowRig::storeImage(const QByteArray &encoded, const std::optional<QUrl> &sourceApp)
{
    return store({{PasteboardType::png, encoded}}, sourceApp);
}

ClipboardItemPtr WindowRig::storeFile(const QString &path, const std::optional<QUrl> &sourceApp)
{
    // A file entry carries both its encoded file URL and its path as plain text.
    return store({{PasteboardType::fileURL, QUrl::fromLocalFile(path).toEncoded()},
                  {PasteboardType::string, path.toUtf8()}},
                 sourceApp);
}

QByteArray WindowRig::png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void WindowRig::build()
{
    buildModel();
    buildView();
}

void WindowRig::buildModel()
{
    // The search field model's first delivery comes a moment after it is built.
    (void)QTest::qWaitFor([this] { return searchDeliveries > 0; });
    model = std::make_unique<ClipboardViewModel>(ClipboardViewModel::Collaborators{
        keys, clipboard, ClipboardItemPublisher::of(clipboard), provider, search_, searchManager, snipwise,
        settings, notifications, hotKeys, workspace, scope});
    // The model searched while it was built; that delivery is still to come.
    deliveriesAtTerm = 0;
    // Counting starts after construction, so the model's own first delivery is the first counted:
    // resultDeliveries becomes 1, past the mark of 0.
    QObject::connect(model.get(), &ClipboardViewModel::filteredItemsChanged, model.get(),
                     [this] { ++resultDeliveries; });
    (void)waitForResults(120000);
}

void WindowRig::buildView()
{
    view = std::make_unique<AppView>(
        AppView::Collaborators{*model, search_, settings, imageCache, previewToggle});
}

bool WindowRig::show(const QSize &size)
{
    view->resize(size);
    view->winId(); // the native window exists: the scope can name it
    scope.windows = {view->windowHandle()};
    view->show();
    return QTest::qWaitForWindowActive(view.get());
}

bool WindowRig::waitForResults(int timeoutMs)
{
    return QTest::qWaitFor([this] {
        // A model exists, it holds the search field's current term, and a result has come since
        // that term arrived.
        return model && model->searchTerm() == search_.searchTerm() && resultDeliveries > deliveriesAtTerm;
    }, timeoutMs);
}

bool WindowRig::deliveryAfter(const std::function<void()> &change)
{
    const int before = resultDeliveries;
    change();
    // Only a delivery after `change` ran counts; the wait uses qWaitFor's default timeout of five
    // seconds.
    return QTest::qWaitFor([&] { return resultDeliveries > before; });
}

bool WindowRig::search(const QString &term, int timeoutMs)
{
    // The term reaches the list model through the debounced signal, which also moves
    // deliveriesAtTerm, so the wait is for this term's results.
    search_.setSearchTerm(term);
    return waitForResults(timeoutMs);
}

} // namespace HistoryFixture
