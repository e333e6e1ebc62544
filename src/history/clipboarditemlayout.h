#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

// Where each part of a history row goes, worked out from what the row shows
// and nothing else, so it can be checked without painting. A row is 42 pixels:
// a 34-pixel frame with 4 above and below, 2 at each side; its parts follow one
// another 6 pixels apart: the source icon, the text (or the image's colour
// swatch), then at the right the content badges and the key hint.
class ClipboardItemLayout
{
public:
    static constexpr int rowHeight = 42;
    static constexpr int frameHeight = 34;
    static constexpr int verticalPadding = 4;
    static constexpr int horizontalPadding = 2;
    static constexpr int spacing = 6;
    static constexpr int iconSize = 32;
    static constexpr int badgeSize = 14;
    static constexpr int badgeSpacing = 4;
    static constexpr int hintMinimumWidth = 22;
    static constexpr int hintLeadingPadding = 3;
    static constexpr int swatchPadding = 2;
    static constexpr int indicatorSize = 24;
    static constexpr int captionGap = 1;

    // The settings a row reads.
    struct Settings
    {
        bool showSourceAppIcon = true;
        bool showKeyboardShortcuts = true;
        bool showContentTypeIndicators = true;
        bool showColorIndicator = true;
        bool alwaysPasteWithoutFormatting = false;
    };

    // What a row shows.
    struct Input
    {
        int index = 0;
        bool selected = false;
        bool optionPressed = false;
        bool hasSourceApp = false; // the entry has a source bundle URL
        bool isImage = false;
        std::optional<QColor> imageColor; // once known
        bool isFileURL = false;
        bool hasSnipwiseResults = false;
        std::optional<QColor> colorIndicator; // the first colour recognised in the text
        Settings settings;
    };

    // Sizes that come from the fonts.
    struct Metrics
    {
        int hintWidth = hintMinimumWidth; // the widest hint text, at least the minimum
        int textHeight = 19;              // one line of the entry's text
        int captionHeight = 13;           // one line of the Option caption

        static Metrics forFonts(const QFont &text, const QFont &caption, const QFont &hint);
    };

    enum class Hint { none, digit, returnKey };
    enum class Caption { none, pasteWithFormatting, pasteWithoutFormatting };

    struct Badge
    {
        QRect rect;
        QString symbol;
        const char *helpKey;
    };

    QRect icon;           // empty: no icon
    QRect text;           // the line of text; empty when the image swatch stands for it
    QRect caption;        // the Option caption, under the text
    Caption captionKind = Caption::none;
    QRect swatch;         // the image's colour (gradient) or the recognised colour (flat)
    bool swatchGradient = false;
    QColor swatchColor;
    QList<Badge> badges;
    QRect hint;           // the key hint's content, right-aligned in it
    Hint hintKind = Hint::none;
    QString hintText;     // "Ctrl+1" to "Ctrl+9"
    // The identifiers of the parts shown: "ClipboardItemText", "ReturnKey",
    // "PasteWithFormattingText", "PasteWithoutFormattingText".
    QStringList identifiers;

    static ClipboardItemLayout compute(const Input &input, const QRect &rect, const Metrics &metrics);
    // Only the identifiers, for a row not being painted.
    static QStringList identifiersOf(const Input &input);

    // The hint text of a row index (0 to 8): "Ctrl+1" to "Ctrl+9".
    static QString digitHint(int index);
};
