/*
 * Builds the preview's body once, from one entry: an optional image, then date, colour and JSON
 * panels when the entry's detection results hold them, then the text. The sections stack in a
 * fixed-width column with no margins or spacing. The addSection helper sets the room above each
 * section, and the closing stretch keeps them all at the top. There is no way to load another
 * entry into an existing view, so a new entry needs a new view.
 */
#include "preview/previewcontentview.h"

#include "history/clipboarditemviewmodel.h"
#include "preview/fadingtextview.h"
#include "preview/previewimageview.h"
#include "preview/rectanglewithsymbol.h"
#include "preview/snipwise/snipwisemanager.h"
#include "preview/snipwisecolorview.h"
#include "preview/snipwisedateview.h"
#include "preview/snipwisejsonview.h"

#include <QVBoxLayout>

PreviewContentView::PreviewContentView(const ClipboardItemViewModel &viewModel, int width, const Services &services,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewContentView"));
    setFixedWidth(width);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // An entry that counts as an image but is also Excel text gets no image view, only its text
    // section.
    if (viewModel.isImage() && !viewModel.item()->isExcelText()) {
        m_image = new PreviewImageView(viewModel.item()->data(), width, imagePadding, stackSpacing);
        layout->addWidget(m_image);
    }

    // Sections are 16 apart and each panel 6 lower; a panel's symbol stands above
    // its frame, into that space.
    bool first = true;
    const auto addSection = [&](QWidget *section, const QString &name, bool isPanel) {
        // The image is added outside addSection, so `first` is still true after it. For a panel
        // after another section the gap is 16 + (6 − overhang). A leading panel gets only 6 −
        // overhang, and a leading text section gets none. A gap that is not positive adds no
        // spacing.
        const int extra = isPanel ? panelTopPadding - RectangleWithSymbol::symbolOverhang : 0;
        const int gap = (first ? 0 : sectionSpacing) + extra;
        if (gap > 0)
            layout->addSpacing(gap);
        first = false;
        section->setObjectName(name);
        section->setAccessibleName(name);
        layout->addWidget(section);
    };
    const std::vector<SnipwiseDetectionResult> &results = viewModel.snipwiseResults();
    if (const DateResult *date = SnipwiseManager::find<DateResult>(results)) {
        addSection(new SnipwiseDateView(*date, SnipwiseDateView::makeRFC2822Formatter(services.localeSource),
                                        services.clipboard),
                   QStringLiteral("SnipwiseDateView"), true);
    }
    if (const ColorResult *color = SnipwiseManager::find<ColorResult>(results))
        addSection(new SnipwiseColorView(color->color, services.clipboard), QStringLiteral("SnipwiseColorView"), true);
    if (const JsonResult *json = SnipwiseManager::find<JsonResult>(results)) {
        addSection(new SnipwiseJsonView(*json, services.clipboard, services.alerts), QStringLiteral("SnipwiseJsonView"),
                   true);
    }
    m_text = new FadingTextView(FadingTextView::defaultCharacterLimit, viewModel.text(), width, services.settings,
                                services.settingsWindow);
    addSection(m_text, QStringLiteral("FadingTextView"), false);
    layout->addStretch(1);
}
