#pragma once

#include "preview/snipwise/datedetector.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <memory>

class AgeFormatter;
class AlertPresenter;
class ClipboardManaging;
class ClipboardViewModel;
class ImageCache;
class Notifications;
class PreviewContentView;
class PreviewEmptyStateView;
class PreviewHeaderView;
class PreviewOpening;
class QScrollArea;
class QStackedLayout;
class Settings;
class SettingsWindowOpening;
class WindowVisibility;

// The preview window's root: the selected entry's header and content in a
// scroll area, over the rounded backdrop, in the user's colour scheme. Content
// exists only while the window is on screen and an entry is selected; the empty
// state stands in otherwise, and an entry's content (a large image, a long text)
// is dropped as soon as the window goes away.
//
// Rebuilds for a new selection are gathered into one on the next turn of the
// event loop (a held arrow key selects many entries in a row).
//
// When the history window opens (clipboardActivated) or another entry is
// selected, the preview opens itself beside the history window for an image
// ("autoOpenImagePreview") or for recognised content ("autoOpenSnipwise"). It
// never closes itself.
class PreviewView : public QWidget
{
    Q_OBJECT
public:
    struct Collaborators
    {
        ClipboardViewModel &viewModel;
        WindowVisibility &windowVisibility;
        Notifications &notifications;
        Settings &settings;
        ImageCache &imageCache;
        ClipboardManaging &clipboard;
        AlertPresenter &alerts;
        PreviewOpening &previewOpening;
        SettingsWindowOpening &settingsWindow;
        // The user's locale and time zone: the age and the date panel's RFC 2822 row.
        DateDetector::LocaleSource localeSource = DateDetector::systemLocaleSource();
        // The moment the age is counted to, taken at each build.
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    static constexpr int fixedWidth = 332;
    static constexpr int padding = 16;
    static constexpr int columnWidth = fixedWidth - 2 * padding;

    explicit PreviewView(Collaborators collaborators, QWidget *parent = nullptr);
    ~PreviewView() override;

    void autoOpenPreviewIfNeeded();

    // Copies the text selected in the preview, as plain text; false when none is.
    // The preview window takes no keyboard input, so its Ctrl+C reaches the history
    // window: that one hands it on while its own field has nothing selected.
    bool copySelectedText();

    // What is shown now; null when not shown.
    PreviewEmptyStateView *emptyState() const;
    PreviewHeaderView *header() const { return m_header; }
    PreviewContentView *content() const { return m_content; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

private:
    void scheduleRebuild();
    void rebuild();
    void applyScrollbarSetting();
    QString ageOf(const QDateTime &date);

    Collaborators m_services;
    QStackedLayout *m_stack;
    PreviewEmptyStateView *m_emptyState;
    QScrollArea *m_scrollArea;
    PreviewHeaderView *m_header = nullptr;
    PreviewContentView *m_content = nullptr;
    std::unique_ptr<AgeFormatter> m_ageFormatter;
    bool m_rebuildPending = false;
};
