#pragma once

#include "preview/snipwise/datedetector.h"

#include <QWidget>

class AlertPresenter;
class ClipboardItemViewModel;
class ClipboardManaging;
class FadingTextView;
class PreviewImageView;
class Settings;
class SettingsWindowOpening;

// What the preview shows of the selected entry below its header: its image,
// if it has one, then a panel for each kind of recognised content (date,
// colour, JSON, in that order), then its text.
class PreviewContentView : public QWidget
{
    Q_OBJECT
public:
    struct Services
    {
        ClipboardManaging &clipboard;
        AlertPresenter &alerts;
        const Settings &settings;
        SettingsWindowOpening &settingsWindow;
        // The user's time zone for the date panel, asked at each build.
        DateDetector::LocaleSource localeSource;
    };

    static constexpr int sectionSpacing = 16;
    // Extra room above each panel; its symbol takes part of it.
    static constexpr int panelTopPadding = 6;
    static constexpr int imagePadding = 16;
    // Between the image and the sections.
    static constexpr int stackSpacing = 8;

    // Laid out in a column of the given width.
    PreviewContentView(const ClipboardItemViewModel &viewModel, int width, const Services &services,
                       QWidget *parent = nullptr);

    // Null when the entry is no image; hidden while its image is decoded, or when none can be.
    PreviewImageView *imageView() const { return m_image; }
    FadingTextView *textView() const { return m_text; }

private:
    PreviewImageView *m_image = nullptr;
    FadingTextView *m_text = nullptr;
};
