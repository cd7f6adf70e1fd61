#pragma once

#include "Foundation/Cancellable.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Views/Settings/DockEditorView.hpp"
#include "Views/Settings/SliderReadout.hpp"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace korvane {

class DockItemListWidget;

// The editor of one dock: the name and "Apply", then the Placement, Behavior, Contents, Display
// and Appearance cards. Every control shows the working copy and forwards its edits to the
// model; the cards are laid out again only when the rows they hold change, so a slider keeps its
// drag while the dock on screen follows.
class DockEditorWidget : public QWidget {
public:
    DockEditorWidget(DockEditorView& editor, const ScreenMonitor& screens);

private:
    using Draft = DockConfiguration;
    using Refresh = std::function<void(const Draft&)>;

    void draftChanged(const Draft& draft);
    // The rows every card shows for `draft`; a change lays the cards out anew.
    std::string layoutKey(const Draft& draft) const;
    void buildCards();
    // A titled card at the end of `body`; its rows go into the layout it answers.
    static QVBoxLayout* settingsCard(QVBoxLayout* body, std::string_view title);
    // The cards' contents, in the order they show.
    void placementSection(QVBoxLayout* rows);
    void behaviorSection(QVBoxLayout* rows);
    void contentsSection(QVBoxLayout* rows);
    void screenSection(QVBoxLayout* rows);
    void appearanceSection(QVBoxLayout* rows);

    void labeledToggle(QVBoxLayout* rows, std::string_view title, std::optional<std::string_view> help,
                       std::function<bool(const Draft&)> get, std::function<void(bool)> set);
    void sliderRow(QVBoxLayout* rows, std::string_view title, std::optional<std::string_view> help,
                   SliderRange range, std::function<double(const Draft&)> get,
                   std::function<void(double)> set, std::function<std::string(const Draft&)> readout,
                   int readoutWidth = 44);
    // A picker: segments in a row, or a pop-up menu. `get` gives the marked entry, -1 for none.
    // The picker, which assistive technologies know by the row's title.
    QWidget* pickerRow(QVBoxLayout* rows, std::string_view title, std::optional<std::string_view> help,
                       int width, bool segmented, const QStringList& entries,
                       std::function<int(const Draft&)> get, std::function<void(int)> set);

    DockEditorView& editor_;
    const ScreenMonitor& screens_;
    QLineEdit* name_;
    QVBoxLayout* cards_;
    QPointer<QWidget> cardsBody_;
    // The Contents card's item list, while the dock has items.
    DockItemListWidget* items_ = nullptr;
    std::string layout_;
    std::vector<Refresh> refreshers_;
    Cancellable draftSubscription_;
    Cancellable iconSubscription_;
};

} // namespace korvane
