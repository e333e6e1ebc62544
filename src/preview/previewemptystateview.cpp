/*
 * Sets the placeholder's symbol and localised text, and gives the text label an object name that
 * also serves as its accessible name.
 */
#include "preview/previewemptystateview.h"

#include "vocabulary/strings.h"

#include <QLabel>

PreviewEmptyStateView::PreviewEmptyStateView(QWidget *parent)
    : PlaceholderView(QStringLiteral("doc.text.magnifyingglass"), Strings::text("preview_empty_space_text"), parent)
{
    textLabel()->setObjectName(QStringLiteral("PreviewEmptyStateView"));
    textLabel()->setAccessibleName(textLabel()->objectName());
}
