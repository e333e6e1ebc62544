#pragma once

#include <QLabel>

class Workspace;

// The explanatory text under a control: smaller than the body text, in the
// secondary text colour of the current palette, wrapped to as many lines as it
// needs and never cut. A plain hint shows its text exactly as written; a Markdown
// hint renders emphasis and links, which open with the user's handler.
class HintLabel : public QLabel
{
    Q_OBJECT
public:
    enum class Format { plain, markdown };

    HintLabel(const QString &text, Format format, QWidget *parent = nullptr);
    // A Markdown hint whose links `workspace` opens.
    HintLabel(const QString &markdown, Workspace &workspace, QWidget *parent = nullptr);

    // The hint's point size for a body font of `bodyPointSize`.
    static qreal pointSizeFor(qreal bodyPointSize);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyFont();
    void followTextColour();
};
