#pragma once

#include "Views/Settings/EmptySelectionPlaceholder.hpp"
#include "Views/Settings/InfoTip.hpp"
#include "Views/SymbolLabel.hpp"
#include "Views/TextStyle.hpp"

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QVBoxLayout;
class QHBoxLayout;
class QGroupBox;
class QListWidget;

namespace korvane {

class InfoTipPopover;

// The building blocks every settings page draws with: texts in the window's styles, grouped form
// sections, the dock editor's cards and rows, the help button and the empty-selection placeholder.
namespace settings {

inline QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// A text shown as it stands: names, file names and feed text never read as markup.
QLabel* plainLabel(const QString& content);
// A text in the secondary style, in the font of `style`.
QLabel* secondaryLabel(const QString& content, TextStyle style = TextStyle::body);
// A text in the headline font.
QLabel* headlineLabel(const QString& content);
// The page's title above its content, in the headline font.
QLabel* pageTitle(std::string_view title);
// A page whose content runs to its edges: its title inset as on every other page, then the
// returned layout for the content, without margins.
QVBoxLayout* titledEdgeToEdgePage(QWidget* page, std::string_view title);
// A hairline between two parts of a page, `shape` QFrame::HLine or VLine: a plain line in the
// palette's mid tone, which stays faint in a light and a dark palette alike.
QFrame* divider(QFrame::Shape shape);
// A system symbol as tall as a line of text times `scale`, centred in a frame `width` points wide.
SymbolLabel* symbolLabel(std::string_view symbol, int width, double scale = 1.0);

// A row of a settings list: an optional symbol in the accent colour `symbolWidth` points wide,
// then the headline over its caption in the secondary style.
QWidget* listRow(const QString& headline, const QString& caption, const std::string& symbol = {},
                 int symbolWidth = 0);
// Appends `row` to `list` as an item of its size.
void addListRow(QListWidget* list, QWidget* row);
// Draws the texts and symbol of the list's selected row in the selection's text colour, so they
// read on the selection, and every other row's in its own colours again.
void markSelectedRow(QListWidget* list);
// A list of rows for one choice, whose rows are marked again whenever its selection changes, and
// which then tells `selectedRowChanged` the row selected now, -1 for none. It follows the
// selection, not the current row: Ctrl+click deselects a row that stays current.
QListWidget* choiceList(std::function<void(int row)> selectedRowChanged);

// A titled section of a grouped form, with its rows in the returned layout.
QGroupBox* formSection(const QString& title, QVBoxLayout*& rows);

// The dock editor's card: the title in the headline font above its content, on a rounded plate
// with a thin outline.
class SettingsCard : public QFrame {
public:
    explicit SettingsCard(const QString& title);
    // The card's rows, 8 points apart.
    QVBoxLayout* rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* rows_;
};

// The help button: its tooltip and the popover a click opens show the same text. A click opens
// the popover, or closes it while it shows.
class InfoTipButton : public QToolButton {
public:
    explicit InfoTipButton(const std::string& help);
    ~InfoTipButton() override;

    // The popover while it shows.
    InfoTipPopover* popover() const;

private:
    // Shows or hides the popover as `tip_` says.
    void syncPopover();

    InfoTip tip_;
    std::unique_ptr<InfoTipPopover> popover_;
};

// A row of the editor: the title, the help button when there is help, at least 16 points of
// space, then the controls the caller adds to the returned layout.
QHBoxLayout* labeledRow(QVBoxLayout* rows, const QString& title, std::optional<std::string_view> help);

// The centred symbol, title and description of a page with nothing to show.
QWidget* placeholder(const EmptySelectionPlaceholder& content);

} // namespace settings
} // namespace korvane
