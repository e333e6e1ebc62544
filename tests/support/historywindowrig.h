#pragma once

// The history window on the memory layer: the list and search view models with
// the real recognisers, the shared pieces and AppView, keys through the real Qt
// key monitor. Entries are stored before build(); tests, the screenshots and the
// window benchmark all start from here.

#include "support/historyfixture.h"

#include "history/appview.h"
#include "history/previewtoggling.h"
#include "platform/qt/qtlocalkeymonitor.h"
#include "ui/imagecache.h"

#include <QImage>
#include <QUrl>

#include <functional>
#include <memory>

namespace HistoryFixture {

// The window manager's toggle, counted.
class CountingPreviewToggle : public PreviewToggling
{
public:
    void togglePreviewWindow() override { ++toggles; }
    int toggles = 0;
};

class WindowRig
{
public:
    // `detectors`: the date, colour and JSON recognisers run over every entry.
    explicit WindowRig(bool detectors = true);
    ~WindowRig();

    // Entries stored before build(), each newer than the one before.
    ClipboardItemPtr storeText(const QString &text, const std::optional<QUrl> &sourceApp = std::nullopt);
    ClipboardItemPtr storeImage(const QByteArray &encoded, const std::optional<QUrl> &sourceApp = std::nullopt);
    ClipboardItemPtr storeFile(const QString &path, const std::optional<QUrl> &sourceApp = std::nullopt);
    ClipboardItemPtr store(const ItemData &data, const std::optional<QUrl> &sourceApp);

    // Builds the list view model and the view (not shown); waits for the first results.
    void build();
    // The two halves of build(): the model (waiting for its first results), then the view.
    void buildModel();
    void buildView();
    // Shows the view as a window of the history's scope and waits until it is active.
    bool show(const QSize &size = QSize(AppView::defaultWidth, AppView::defaultHeight));

    // Types a term into the search model and waits until its results are the list's.
    bool search(const QString &term, int timeoutMs = 5000);
    // Waits until the list view model has taken the results of its latest search.
    bool waitForResults(int timeoutMs = 5000);
    // Runs `change` (which makes the list view model search again) and waits for that delivery.
    bool deliveryAfter(const std::function<void()> &change);

    static QByteArray png(const QImage &image);

    MemoryWorkspace workspace;
    MemorySettingsBackend backend;
    SystemAppBridge bridge;
    Settings settings;
    SearchViewModel search_;
    SearchManager searchManager;
    SnipwiseManager snipwise;
    Notifications notifications;
    MemorySettingsBackend hotKeyStore;
    MemoryHotKeyRegistrar hotKeys;
    MemoryModelContext *store_ = nullptr;
    ContextProvider provider;
    FakeClipboard clipboard;
    QtLocalKeyMonitor keys;
    WindowScope scope;
    CountingPreviewToggle previewToggle;
    ImageCache imageCache;
    std::unique_ptr<ClipboardViewModel> model;
    std::unique_ptr<AppView> view;
    int searchDeliveries = 0;
    int resultDeliveries = 0;  // filteredItemsChanged of the model
    int deliveriesAtTerm = 0;  // resultDeliveries when the model last received a term

private:
    std::unique_ptr<ModelContext> makeStore();
    int m_stored = 0;
};

} // namespace HistoryFixture
