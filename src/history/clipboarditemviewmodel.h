#pragma once

#include "history/searchable.h"
#include "preview/snipwise/snipwisedetectable.h"
#include "vocabulary/clipboarditem.h"

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class ClipboardManaging;
class ModelContext;
class Settings;
class SnipwiseManager;
class Workspace;

// The view model of one history entry: what its row, the search and the preview
// show, and the paste that writes it back. Main thread only; the search works on
// copies of text() and sourceAppName(), which are read once, at construction.
class ClipboardItemViewModel : public Searchable
{
public:
    // What every entry's view model works with; the list model holds one and hands it on.
    struct Services
    {
        ClipboardManaging &clipboard;
        const SnipwiseManager &snipwiseManager;
        const Settings &settings;
        ModelContext &context;
        Workspace &workspace;
    };

    // The preview image: `pixels` drawn into a rectangle of `size` (the entry's image
    // fitted into the preview box). Pixels are kept at no more than twice that size,
    // enough for a high-density screen, and never above the source's own.
    struct Image
    {
        QImage pixels;
        QSizeF size;
    };

    static constexpr qreal previewWidth = 332;
    static constexpr qreal previewHeight = 445;

    ClipboardItemViewModel(ClipboardItemPtr item, const Services &services);
    ~ClipboardItemViewModel() override;
    ClipboardItemViewModel(const ClipboardItemViewModel &) = delete;
    ClipboardItemViewModel &operator=(const ClipboardItemViewModel &) = delete;

    // A new identifier for every view model, not the entry's own.
    QUuid id() const { return m_id; }
    const ClipboardItemPtr &item() const { return m_item; }

    // The file URL with its escapes decoded, else the plain string trimmed, else "".
    QString text() const override { return m_text; }
    // Size, " • ", then the image's dimensions or the number of lines.
    QString subtitle() const;
    std::optional<QString> sourceAppName() const override { return m_sourceAppName; }
    QDateTime creationDate() const override { return m_item->creationDate(); }

    bool isImage() const;
    // The entry's image fitted into the preview box, decoded anew at each call: only
    // the preview holds pixels, and only for the entry it shows.
    std::optional<Image> image() const;
    // The average colour of the image, kept once known (the colour only, no pixels).
    // Decodes on the calling thread when not known yet: rows read knownImageColor()
    // and have the colour made off the main thread (ImageColorLoader).
    std::optional<QColor> imageColor() const;
    // Unset while the colour has not been made; then the colour, or none.
    std::optional<std::optional<QColor>> knownImageColor() const { return m_imageColor; }
    void setImageColor(const std::optional<QColor> &color) { m_imageColor = color; }
    bool isFileURL() const;
    // What the recognisers find in the text, on first use: a start loads every
    // entry, but only the rows shown and the preview ask.
    const std::vector<SnipwiseDetectionResult> &snipwiseResults() const;

    // Writes the entry back (plain text alone or every representation), pastes it
    // into the application the user works in, and counts the paste.
    void paste(bool optionPressed);

    bool operator==(const ClipboardItemViewModel &other) const { return m_id == other.m_id; }

    // The image among an entry's representations (PNG, then JPEG, then TIFF, by
    // content, falling through what does not decode) fitted into the preview box,
    // its pixels at most twice the box (a JPEG is scaled while it is decoded).
    // From bytes alone, so any thread may call it.
    static std::optional<Image> previewImageOf(const ItemData &data);
    // The mean of the preview image squeezed into 20 x 20, premultiplied (transparent
    // parts count as black), opaque. Any thread.
    static std::optional<QColor> averageColorOf(const QImage &image);

    // The fitting rule of the preview box; none for an empty size.
    static std::optional<QSizeF> resizedToFit(const QSizeF &size, const QSizeF &box);
    // Line count as text views count lines: "" has none, "\r\n" ends one line.
    static qint64 lineCount(const QString &text);
    // The byte-count format of the subtitle, in decimal units.
    static QString formatByteCount(qint64 bytes);
    static QString formatImageSize(const QSize &size);

private:
    std::optional<QSize> imageHeaderSize() const;

    ClipboardManaging &m_clipboard;
    const Settings &m_settings;
    ModelContext &m_context;
    const SnipwiseManager &m_snipwiseManager;
    const QUuid m_id;
    const ClipboardItemPtr m_item;
    QString m_text;
    std::optional<QString> m_sourceAppName;
    std::optional<QUrl> m_fileURL;

    // Computed on first use and kept: unset, or the value (which may be "none").
    mutable std::optional<std::vector<SnipwiseDetectionResult>> m_snipwiseResults;
    mutable std::optional<bool> m_isImage;
    mutable std::optional<std::optional<QColor>> m_imageColor;
    mutable std::optional<QString> m_subtitle;
};

using ClipboardItemViewModelPtr = std::shared_ptr<ClipboardItemViewModel>;

// Identity and then text, as equality compares identity only.
size_t qHash(const ClipboardItemViewModel &viewModel, size_t seed = 0);
