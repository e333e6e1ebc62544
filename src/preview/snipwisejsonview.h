#pragma once

#include "preview/snipwise/snipwisedetectable.h"
#include "preview/snipwisepanel.h"

#include <functional>
#include <optional>

class AlertPresenter;

// The panel of recognised JSON: a beautified and a minified copy, each made
// when its button is pressed. A reformatting that fails copies nothing and says
// so in an alert.
class SnipwiseJsonView : public SnipwisePanel
{
    Q_OBJECT
public:
    using Producer = std::function<std::optional<QString>()>;

    SnipwiseJsonView(const JsonResult &jsonResult, ClipboardManaging &clipboard, AlertPresenter &alerts,
                     QWidget *parent = nullptr);

    // Runs the producer; its text goes on the clipboard, or, when it gives none,
    // the alert shows and the clipboard is left as it was.
    void copyValue(const Producer &producer);

private:
    AlertPresenter &m_alerts;
};
