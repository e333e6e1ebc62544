#pragma once

#include "settings/settingssection.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;

// The form every settings pane uses, exactly `contentWidth` wide: each section's
// title right-aligned in the first column beside its rows in the second, the
// title's first line level with the first row's, and a line under the sections
// that ask for a divider.
class SettingsContainer : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsContainer(int contentWidth, QWidget *parent = nullptr);

    int contentWidth() const { return m_contentWidth; }
    void addSection(const SettingsSection &section);

    // Vertical space between a control and the hint under it, and between rows.
    static constexpr int hintSpacing = 2;
    static constexpr int rowSpacing = 6;
    // A section title as the accessible name of a control that has no text of its own.
    static QString accessibleTitle(const QString &title);
    // A row that sits closer to the one above (or further away) than rows do.
    static void setSpacingBefore(QWidget *row, int spacing);

protected:
    bool event(QEvent *event) override;

private:
    struct Title
    {
        QLabel *label;
        QWidget *firstRow;
    };
    // Qt has no first-baseline alignment: a title sits as far down as the first
    // line of text inside its first row.
    void alignTitles();

    int m_contentWidth;
    QGridLayout *m_grid;
    QList<Title> m_titles;
};
