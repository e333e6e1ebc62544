/*
 * Keeps one preview page in step with the selected entry and the window's visibility. A new
 * selection or the window appearing goes through scheduleRebuild, which queues at most one rebuild
 * per turn of the event loop. The window going away calls rebuild at once. rebuild either drops
 * the page and shows the empty state, or builds a new header and content page and hands it to the
 * scroll area. A settings change updates only the scrollbar policy. The age formatter is kept
 * between builds until the locale or time zone changes.
 */
#include "preview/previewview.h"

#include "core/notifications.h"
#include "core/settings.h"
#include "history/clipboardviewmodel.h"
#include "preview/ageformatter.h"
#include "preview/fadingtextview.h"
#include "preview/previewcontentview.h"
#include "preview/previewemptystateview.h"
#include "preview/previewheaderview.h"
#include "preview/previewopening.h"
#include "preview/selectabletextview.h"
#include "preview/windowvisibility.h"
#include "ui/colorschememodifier.h"
#include "ui/slimscrollbarstyle.h"
#include "ui/visualeffectview.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Below the header's divider, so that the content starts where the header's own
// spacing and padding end.
constexpr int contentTopPadding = 2 + PreviewView::padding - (PreviewHeaderView::dividerOffset + 1);

} // namespace

PreviewView::PreviewView(Collaborators collaborators, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(collaborators))
    , m_stack(new QStackedLayout)
    , m_emptyState(new PreviewEmptyStateView)
    , m_scrollArea(new QScrollArea)
{
    setObjectName(QStringLiteral("PreviewView"));
    setFixedWidth(fixedWidth);
    new ColorSchemeModifier(m_services.settings, this);

    auto *backdrop = new VisualEffectView(VisualEffectView::underWindowBackground, VisualEffectView::behindWindow);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(backdrop);
    backdrop->setLayout(m_stack);

    m_scrollArea->setObjectName(QStringLiteral("PreviewScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    SlimScrollBarStyle::apply(m_scrollArea->verticalScrollBar());
    m_stack->addWidget(m_emptyState);
    m_stack->addWidget(m_scrollArea);
    // Applied once here, then again only when that one setting key changes.
    applyScrollbarSetting();

    connect(&m_services.settings, &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKeys::showPreviewPaneScrollbar.key())
            applyScrollbarSetting();
    });
    connect(&m_services.notifications, &Notifications::clipboardActivated, this,
            &PreviewView::autoOpenPreviewIfNeeded);
    // Auto-open is checked at once; only the rebuild is deferred.
    connect(&m_services.viewModel, &ClipboardViewModel::selectedItemChanged, this, [this] {
        autoOpenPreviewIfNeeded();
        scheduleRebuild();
    });
    connect(&m_services.windowVisibility, &WindowVisibility::isVisibleChanged, this, [this](bool visible) {
        if (visible)
            scheduleRebuild();
        else
            rebuild(); // drops the content at once
    });
    // Sets the first state without waiting for a signal, from the selection and visibility as they
    // are now.
    rebuild();
}

PreviewView::~PreviewView() = default;

PreviewEmptyStateView *PreviewView::emptyState() const
{
    return m_stack->currentWidget() == m_emptyState ? m_emptyState : nullptr;
}

void PreviewView::autoOpenPreviewIfNeeded()
{
    const ClipboardItemViewModelPtr item = m_services.viewModel.selectedItem();
    if (!item)
        return;
    const auto openIfHistoryShows = [this] {
        if (m_services.previewOpening.isAppWindowVisible())
            m_services.previewOpening.showPreviewWindow();
    };
    // Both settings can match the same entry, so the open is asked for twice; the second call
    // finds the window already visible or sliding.
    if (m_services.settings.get(SettingsKeys::autoOpenImagePreview) && item->isImage())
        openIfHistoryShows();
    if (m_services.settings.get(SettingsKeys::autoOpenSnipwise) && !item->snipwiseResults().empty())
        openIfHistoryShows();
}

bool PreviewView::copySelectedText()
{
    // Null while no page exists, that is, while the window is hidden or nothing is selected.
    SelectableTextView *text = m_content ? m_content->textView()->textView() : nullptr;
    if (!text || !text->textCursor().hasSelection())
        return false;
    text->copy();
    return true;
}

void PreviewView::scheduleRebuild()
{
    // Several triggers in one turn of the event loop cost one rebuild. A trigger that comes after
    // rebuild has begun queues another.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, &PreviewView::rebuild, Qt::QueuedConnection);
}

void PreviewView::rebuild()
{
    // Cleared first, also when rebuild is called directly on hide. A queued call still pending
    // then runs anyway and builds from the state at that moment.
    m_rebuildPending = false;
    const ClipboardItemViewModelPtr item = m_services.viewModel.selectedItem();
    if (!m_services.windowVisibility.isVisible() || !item) {
        // Drops the shown entry's widgets, with their pixels and text.
        delete m_scrollArea->takeWidget();
        // Cleared because the widgets they pointed to were deleted with the page.
        m_header = nullptr;
        m_content = nullptr;
        m_stack->setCurrentWidget(m_emptyState);
        return;
    }

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("PreviewPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The age text is fixed when the page is built; nothing here updates it while the page is
    // shown.
    m_header = new PreviewHeaderView(*item, ageOf(item->creationDate()), m_services.imageCache);
    column->addWidget(m_header);

    m_content = new PreviewContentView(*item, columnWidth,
                                       {m_services.clipboard, m_services.alerts, m_services.settings,
                                        m_services.settingsWindow, m_services.localeSource});
    auto *row = new QHBoxLayout;
    // Left and bottom padding are 16, top is 7 (2 + 16 − 11), right is 0. The content is 300 wide,
    // and the stretch keeps it at the left.
    row->setContentsMargins(padding, contentTopPadding, 0, padding);
    row->setSpacing(0);
    row->addWidget(m_content, 0, Qt::AlignTop);
    row->addStretch(1);
    column->addLayout(row, 1);

    m_scrollArea->setWidget(page); // deletes the previous page
    page->setAutoFillBackground(false); // the backdrop shows through
    m_stack->setCurrentWidget(m_scrollArea);
}

void PreviewView::applyScrollbarSetting()
{
    m_scrollArea->setVerticalScrollBarPolicy(m_services.settings.get(SettingsKeys::showPreviewPaneScrollbar)
                                                 ? Qt::ScrollBarAsNeeded
                                                 : Qt::ScrollBarAlwaysOff);
}

QString PreviewView::ageOf(const QDateTime &date)
{
    const DateDetector::LocaleSettings locale = m_services.localeSource();
    // The formatter is reused while its locale name and time zone match the source's current ones.
    // A first call or any difference makes a new one.
    if (!m_ageFormatter || m_ageFormatter->settings().localeName != locale.localeName
        || m_ageFormatter->settings().timeZoneId != locale.timeZoneId)
        m_ageFormatter = std::make_unique<AgeFormatter>(locale);
    return m_ageFormatter->string(date, m_services.now());
}
