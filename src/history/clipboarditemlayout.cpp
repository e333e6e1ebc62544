/*
 * Places a row's parts inside a padded frame. The icon takes room from the left, then the key hint
 * and the content badges take room from the right. What remains goes either to the image swatch or
 * to the text with its colour indicator and Option caption. The same rules decide which part
 * identifiers are reported.
 */
#include "history/clipboarditemlayout.h"

#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

bool showsHint(const ClipboardItemLayout::Input &input)
{
    // Rows 0 to 8 get a digit hint, matching Ctrl+1 to Ctrl+9; the selected row always gets one,
    // as long as shortcuts are shown.
    return input.settings.showKeyboardShortcuts && (input.selected || input.index <= 8);
}

bool showsImageSwatch(const ClipboardItemLayout::Input &input)
{
    return input.isImage && input.imageColor.has_value();
}

ClipboardItemLayout::Caption captionOf(const ClipboardItemLayout::Input &input)
{
    // The caption names the opposite of the default: with alwaysPasteWithoutFormatting set, Option
    // offers pasting with formatting. File URLs never get a caption.
    if (!input.optionPressed || input.isFileURL)
        return ClipboardItemLayout::Caption::none;
    return input.settings.alwaysPasteWithoutFormatting ? ClipboardItemLayout::Caption::pasteWithFormatting
                                                       : ClipboardItemLayout::Caption::pasteWithoutFormatting;
}

} // namespace

ClipboardItemLayout::Metrics ClipboardItemLayout::Metrics::forFonts(const QFont &text, const QFont &caption,
                                                                    const QFont &hint)
{
    Metrics metrics;
    // Room for the widest hint on every row, so the text does not move when a row is selected.
    const QFontMetrics hintMetrics(hint);
    // The hint width is the widest of the nine digit hints, and never less than hintMinimumWidth.
    int widest = hintMinimumWidth;
    for (int index = 0; index <= 8; ++index)
        widest = std::max(widest, hintMetrics.horizontalAdvance(digitHint(index)));
    metrics.hintWidth = widest;
    metrics.textHeight = QFontMetrics(text).height();
    metrics.captionHeight = QFontMetrics(caption).height();
    return metrics;
}

QString ClipboardItemLayout::digitHint(int index)
{
    // The shown number is one more than the index, so index 0 gives 1.
    return Strings::count("⌘%lld", index + 1);
}

QStringList ClipboardItemLayout::identifiersOf(const Input &input)
{
    QStringList identifiers;
    if (!showsImageSwatch(input)) {
        identifiers << QStringLiteral("ClipboardItemText");
        switch (captionOf(input)) {
        case Caption::pasteWithFormatting: identifiers << QStringLiteral("PasteWithFormattingText"); break;
        case Caption::pasteWithoutFormatting: identifiers << QStringLiteral("PasteWithoutFormattingText"); break;
        case Caption::none: break;
        }
    }
    // The return-key identifier appears only on a selected row, and only when hints are shown.
    if (showsHint(input) && input.selected)
        identifiers << QStringLiteral("ReturnKey");
    return identifiers;
}

ClipboardItemLayout ClipboardItemLayout::compute(const Input &input, const QRect &rect, const Metrics &metrics)
{
    ClipboardItemLayout layout;
    // Example: a rect at left 6, top 0 and 588 wide gives a frame at 8, 4 that is 584 wide, so
    // right starts at 592.
    const QRect frame(rect.left() + horizontalPadding, rect.top() + verticalPadding,
                      rect.width() - 2 * horizontalPadding, frameHeight);
    // The top that centres a height in the frame.
    const auto centred = [&frame](int height) { return frame.top() + (frame.height() - height) / 2; };
    int left = frame.left();
    int right = frame.left() + frame.width(); // exclusive

    if (input.settings.showSourceAppIcon && input.hasSourceApp) {
        // Continuing the example, the icon sits at x 8 with its top at 5, centred in the 34-pixel
        // frame, and the text may start at 46.
        layout.icon = QRect(left, centred(iconSize), iconSize, iconSize);
        left += iconSize + spacing;
    }

    if (showsHint(input)) {
        layout.hint = QRect(right - metrics.hintWidth, frame.top(), metrics.hintWidth, frame.height());
        // With a 22-pixel hint, the hint lies at x 570 and right falls by 31 to 561.
        right -= metrics.hintWidth + hintLeadingPadding + spacing;
        if (input.selected) {
            layout.hintKind = Hint::returnKey;
        } else {
            layout.hintKind = Hint::digit;
            layout.hintText = digitHint(input.index);
        }
    }

    if (input.settings.showContentTypeIndicators && (input.hasSnipwiseResults || input.isImage || input.isFileURL)) {
        struct Kind
        {
            bool shown;
            QLatin1StringView symbol;
            const char *helpKey;
        };
        const Kind kinds[] = {{input.hasSnipwiseResults, ResourceNames::Symbol::wandAndStars, "snip_wise_indicator"},
                              {input.isImage, ResourceNames::Symbol::photo, "image_string"},
                              {input.isFileURL, ResourceNames::Symbol::noteText, "file_string"}};
        // count is at least 1 here because the enclosing test requires one shown kind; two badges
        // take 32 pixels, so x is 529 and right becomes 523.
        const int count = int(std::count_if(std::begin(kinds), std::end(kinds), [](const Kind &k) { return k.shown; }));
        int x = right - (count * badgeSize + (count - 1) * badgeSpacing);
        right = x - spacing;
        for (const Kind &kind : kinds) {
            if (!kind.shown)
                continue;
            layout.badges.append({QRect(x, centred(badgeSize), badgeSize, badgeSize),
                                  QString(kind.symbol), kind.helpKey});
            x += badgeSize + badgeSpacing;
        }
    }

    // When the hint and badges overrun a narrow row, this keeps every later width from going
    // negative.
    right = std::max(right, left);
    if (showsImageSwatch(input)) {
        layout.swatch = QRect(left, frame.top() + swatchPadding, right - left, frame.height() - 2 * swatchPadding);
        layout.swatchGradient = true;
        layout.swatchColor = *input.imageColor;
    } else {
        if (input.settings.showColorIndicator && input.colorIndicator) {
            // The indicator takes the last 24 pixels, or whatever is left, and the text then stops
            // 8 pixels before it.
            const int x = std::max(left, right - indicatorSize);
            layout.swatch = QRect(x, centred(indicatorSize), right - x, indicatorSize);
            layout.swatchColor = *input.colorIndicator;
            right = std::max(left, x - spacing - 2);
        }
        layout.captionKind = captionOf(input);
        if (layout.captionKind == Caption::none) {
            layout.text = QRect(left, centred(metrics.textHeight), right - left, metrics.textHeight);
        } else {
            // With the default heights, the text-and-caption block is 33 pixels tall, so its top
            // lands at 4 within the 34-pixel frame.
            const int block = metrics.textHeight + captionGap + metrics.captionHeight;
            const int top = centred(block);
            layout.text = QRect(left, top, right - left, metrics.textHeight);
            layout.caption = QRect(left, top + metrics.textHeight + captionGap, right - left, metrics.captionHeight);
        }
    }
    layout.identifiers = identifiersOf(input);
    return layout;
}
