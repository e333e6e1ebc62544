#pragma once

#include "preview/rectanglewithsymbol.h"

#include <QList>
#include <QString>

class ClipboardManaging;
class CopyButton;
class QGridLayout;
class QLabel;

// What the three recognised-content panels share: the frame with the
// "wand.and.stars" symbol and its help text, and rows of a label, an optional
// value and a copy button, laid out in one grid so every label of a panel is as
// wide as the widest and the values line up.
class SnipwisePanel : public RectangleWithSymbol
{
    Q_OBJECT
public:
    static constexpr int labelSpacing = 8;
    static constexpr int rowSpacing = 10;
    static constexpr int padding = 12;
    static constexpr int labelPixelSize = 12;
    static constexpr int valuePixelSize = 13;

    explicit SnipwisePanel(ClipboardManaging &clipboard, QWidget *parent = nullptr);

    // Puts the text on the clipboard in one change: the program's marker (empty)
    // and the plain string. The change replaces whatever was there.
    static void copyValue(ClipboardManaging &clipboard, const QString &text);

    int rowCount() const { return int(m_rows.size()); }
    QLabel *label(int row) const { return m_rows.at(row).label; }
    // Null for a row that shows no value.
    QLabel *value(int row) const { return m_rows.at(row).value; }
    CopyButton *copyButton(int row) const { return m_rows.at(row).button; }

protected:
    // A secondary label, the value as plain text, and a button copying exactly that value.
    void addValueRow(const char *labelKey, const QString &value);
    // A label in the primary style and a button; the caller connects its action.
    CopyButton *addActionRow(const char *labelKey);

    ClipboardManaging &clipboard() const { return m_clipboard; }

private:
    struct Row
    {
        QLabel *label;
        QLabel *value;
        CopyButton *button;
    };

    CopyButton *addRow(const char *labelKey, QLabel *label, QLabel *value);

    ClipboardManaging &m_clipboard;
    QGridLayout *m_grid;
    QList<Row> m_rows;
};
