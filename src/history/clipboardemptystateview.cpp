/*
 * Shows the clipboard symbol with the empty-history text, and names the text label so it can be
 * found and read out.
 */
#include "history/clipboardemptystateview.h"

#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QLabel>

ClipboardEmptyStateView::ClipboardEmptyStateView(QWidget *parent)
    : PlaceholderView(QString(ResourceNames::Symbol::clipboard), Strings::text("empty_space_text"), parent)
{
    textLabel()->setObjectName(QStringLiteral("EmptyStateView"));
    textLabel()->setAccessibleName(QStringLiteral("EmptyStateView"));
    // The description repeats whatever text the base constructor put on the label.
    textLabel()->setAccessibleDescription(textLabel()->text());
}
