/*
 * Offers two actions on recognised JSON, beautify and minify, which reformat the text only when
 * their button is clicked. Each button's lambda captures the text by value and hands a producer to
 * copyValue. copyValue either writes the result to the clipboard or, when the producer is empty or
 * yields none, shows a one-button error alert.
 */
#include "preview/snipwisejsonview.h"

#include "platform/alertpresenter.h"
#include "preview/copybutton.h"
#include "preview/snipwise/jsondetector.h"
#include "vocabulary/strings.h"

SnipwiseJsonView::SnipwiseJsonView(const JsonResult &jsonResult, ClipboardManaging &clipboard, AlertPresenter &alerts,
                                   QWidget *parent)
    : SnipwisePanel(clipboard, parent), m_alerts(alerts)
{
    const QString json = jsonResult.json;
    connect(addActionRow("preview_snipwise_beautify_json"), &CopyButton::clicked, this,
            [this, json] { copyValue([&json] { return JsonDetector::prettyPrinted(json); }); });
    connect(addActionRow("preview_snipwise_minify_json"), &CopyButton::clicked, this,
            [this, json] { copyValue([&json] { return JsonDetector::compacted(json); }); });
}

void SnipwiseJsonView::copyValue(const Producer &producer)
{
    const std::optional<QString> text = producer ? producer() : std::nullopt;
    if (!text) {
        AlertSpec alert;
        alert.messageText = Strings::text("error_alert_title");
        alert.informativeText = Strings::text("preview_snipwise_action_error");
        alert.buttons = {Strings::text("confirm_string")};
        m_alerts.runModal(alert);
        return;
    }
    SnipwisePanel::copyValue(clipboard(), *text);
}
