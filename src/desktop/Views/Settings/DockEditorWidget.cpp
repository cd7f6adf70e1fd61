/*
 * Builds the form that edits one dock and keeps it in step with the model's draft. Controls hold
 * no state of their own: a user's change goes to `editor_`, whose observer calls `draftChanged`,
 * and that runs the closures in `refreshers_` to show the new draft. When `layoutKey` differs from
 * the key of the last build, `buildCards` replaces the cards and their closures instead. The row
 * helpers at the end each create a control, connect its user signal to `set` and register a
 * closure that reads `get`. Refreshing must not set off `set`, so closures block signals or rely
 * on signals that only a user's action emits.
 */
#include "Views/Settings/DockEditorWidget.hpp"

#include "Views/AccessibleRole.hpp"
#include "Views/ElidedComboBox.hpp"
#include "Views/FreshBody.hpp"
#include "Views/LiteralText.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/Settings/ContrastingControlStyle.hpp"
#include "Views/Settings/DockAppearanceCard.hpp"
#include "Views/Settings/DockBehaviorCard.hpp"
#include "Views/Settings/DockContentsCard.hpp"
#include "Views/Settings/DockItemListWidget.hpp"
#include "Views/Settings/DockPlacementCard.hpp"
#include "Views/Settings/SegmentedPicker.hpp"
#include "Views/Settings/SettingsControls.hpp"
#include "Views/TextStyleFont.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

namespace korvane {
namespace {

using settings::text;

// Lengths of the editor, in points.
constexpr int maxColumnWidth = 540;
constexpr int sliderWidth = 140;
// Narrower than the 44 that `sliderRow` reserves by default.
constexpr int hideDelayReadoutWidth = 36;

// The names keep the order of `allCases()`, so entry i of a picker filled from here is the case
// that `caseAt` returns for i and the index that `indexOf` gives.
template <class E> QStringList namesOf() {
    QStringList names;
    for (const E& value : E::allCases()) {
        names << text(value.displayName());
    }
    return names;
}

// A value outside `allCases()` gives -1, which the pickers show as no entry marked.
template <class E> int indexOf(const E& value) {
    const auto& all = E::allCases();
    const auto found = std::find(all.begin(), all.end(), value);
    return found == all.end() ? -1 : static_cast<int>(found - all.begin());
}

// The index isn't checked, so it must come from a picker filled by `namesOf<E>()`; the -1 of
// `indexOf` must not be passed in.
template <class E> E caseAt(int index) {
    return E::allCases()[static_cast<std::size_t>(index)];
}

QPushButton* smallButton(const QString& title) {
    auto* button = new QPushButton(literalText(title));
    QFont font = button->font();
    // A relative size keeps the button in proportion to the desktop's font: 10 points become 9.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    button->setFont(font);
    return button;
}

} // namespace

DockEditorWidget::DockEditorWidget(DockEditorView& editor, const ScreenMonitor& screens)
    : editor_(editor), screens_(screens) {
    setObjectName(QStringLiteral("DockEditor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 12, 20, 12);
    header->setSpacing(12);
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("DockName"));
    name_->setPlaceholderText(text(DockEditorView::namePlaceholder));
    ContrastingControlStyle::apply(*name_);
    // `textEdited` reports typing but not `setText`, so showing a draft's name in the field
    // doesn't come back as an edit.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& value) {
        editor_.edit([name = value.toStdString()](Draft& draft) { draft.name = name; });
    });
    header->addWidget(name_, 1);
    auto* apply = smallButton(text(DockEditorView::applyTitle));
    apply->setObjectName(QStringLiteral("DockApply"));
    connect(apply, &QPushButton::clicked, this, [this] { editor_.save(); });
    header->addWidget(apply);
    outer->addLayout(header);
    outer->addWidget(settings::divider(QFrame::HLine));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("DockEditorCards"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* centred = new QHBoxLayout(content);
    centred->setContentsMargins(20, 20, 20, 20);
    auto* column = new QWidget;
    column->setMaximumWidth(maxColumnWidth);
    cards_ = new QVBoxLayout(column);
    cards_->setContentsMargins(0, 0, 0, 0);
    // The column has the stretch, so it takes the width first, up to its maximum; the two spacers
    // share what is left. In a viewport 700 wide the margins leave 660, the column stops at 540
    // and the other 120 is split between the sides.
    centred->addStretch(0);
    centred->addWidget(column, 1);
    centred->addStretch(0);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The cards come before the subscriptions, so `layout_`, `refreshers_` and `items_` are filled
    // in by the time an observer uses them. The name field and `cards_` must in turn exist before
    // this call, which writes to both.
    buildCards();
    draftSubscription_ = editor_.observe([this](const Draft& draft) { draftChanged(draft); });
    iconSubscription_ = editor_.observeIcons([this] {
        // Null while the dock has no items; there are then no icons in the list to update.
        if (items_) {
            items_->iconsChanged();
        }
    });
}

// Joins into one string what decides which widgets exist, one entry to a line. The string is
// compared for equality and not parsed. Values such as a slider's number stay out of it, since
// including them would rebuild the cards in the middle of a drag. A new row or control that
// depends on the draft beyond the cards' `rows` needs its own part here.
std::string DockEditorWidget::layoutKey(const Draft& draft) const {
    std::string key;
    const auto add = [&key](const auto& rows) {
        for (const auto& row : rows) {
            key += row;
            key += '\n';
        }
    };
    add(DockPlacementCard::rows(draft));
    add(DockBehaviorCard::rows(draft));
    add(DockAppearanceCard::rows(draft));
    // The item list follows its items itself; only its place shows an empty dock.
    key += draft.items.empty() ? "no items\n" : "items\n";
    // The screen picker's entries are fixed when it is built, so a screen that comes, goes or
    // changes its title must alter the key. An entry without a UUID adds just its title.
    for (const auto& entry : DockPlacementCard::screenEntries(screens_)) {
        key += entry.screenUUID.value_or("") + entry.title + '\n';
    }
    // The button that clears the tint is created during the build, so its coming and going counts
    // as a layout change although the tint row itself stays.
    key += DockAppearanceCard::showsClearTint(draft) ? "tint" : "";
    return key;
}

void DockEditorWidget::draftChanged(const Draft& draft) {
    // Removing the last item, for example, turns "items" into "no items" in the key and so
    // rebuilds the cards. `buildCards` runs the refreshers itself, hence the return.
    if (layoutKey(draft) != layout_) {
        buildCards();
        return;
    }
    for (const Refresh& refresh : refreshers_) {
        refresh(draft);
    }
}

void DockEditorWidget::buildCards() {
    // The closures and `items_` hold plain pointers to controls of the old cards, so they are
    // dropped before `freshBody` replaces the body. Running an old closure afterwards would touch
    // controls that are no longer part of the form.
    refreshers_.clear();
    items_ = nullptr;
    // The name field stands above the cards and outlives a rebuild, but its closure was cleared
    // with the others, so it is registered again each time.
    refreshers_.push_back([this](const Draft& draft) {
        const QString name = QString::fromStdString(draft.name);
        // `setText` moves the cursor to the end of the field. While the user types, the draft
        // already holds the same text, and this test leaves the cursor where it is.
        if (name_->text() != name) {
            const QSignalBlocker blocker(name_);
            name_->setText(name);
        }
    });
    QVBoxLayout* body = freshBody(cards_, cardsBody_);
    body->setSpacing(14);
    placementSection(settingsCard(body, DockPlacementCard::title));
    behaviorSection(settingsCard(body, DockBehaviorCard::title));
    contentsSection(settingsCard(body, DockContentsCard::title));
    screenSection(settingsCard(body, DockPlacementCard::displayTitle));
    appearanceSection(settingsCard(body, DockAppearanceCard::title));
    // Takes up spare height at the bottom, so the cards keep their own heights at the top.
    body->addStretch(1);
    const Draft& draft = editor_.draft();
    // Taken from the same draft the sections have just read, so the next `draftChanged` compares
    // against what is really laid out.
    layout_ = layoutKey(draft);
    // The sections create controls without values; this first pass fills them in.
    for (const Refresh& refresh : refreshers_) {
        refresh(draft);
    }
}

QVBoxLayout* DockEditorWidget::settingsCard(QVBoxLayout* body, std::string_view title) {
    auto* frame = new settings::SettingsCard(text(title));
    body->addWidget(frame);
    return frame->rows();
}

void DockEditorWidget::placementSection(QVBoxLayout* rows) {
    // The card decides which rows show and in what order, and the title itself tells the rows
    // apart. A title that matches no branch adds nothing, so a new row needs a branch here as well
    // as its place in `rows`.
    for (const auto row : DockPlacementCard::rows(editor_.draft())) {
        if (row == DockPlacementCard::floatTitle) {
            labeledToggle(
                rows, row, DockPlacementCard::floatHelp, [](const Draft& d) { return d.isFloating; },
                [this](bool on) { editor_.edit([on](Draft& d) { d.isFloating = on; }); });
        } else if (row == DockPlacementCard::edgeTitle) {
            // The edge goes through its own model call, `setDockEdge`, while the orientation below
            // is a plain edit of one field.
            pickerRow(
                rows, row, DockPlacementCard::edgeHelp, 220, true, namesOf<DockEdge>(),
                [](const Draft& d) { return indexOf(d.dockEdge); },
                [this](int i) { editor_.setDockEdge(caseAt<DockEdge>(i)); });
        } else if (row == DockPlacementCard::orientationTitle) {
            pickerRow(
                rows, row, std::nullopt, 180, true, namesOf<Orientation>(),
                [](const Draft& d) { return indexOf(d.orientation); },
                [this](int i) { editor_.edit([i](Draft& d) { d.orientation = caseAt<Orientation>(i); }); });
        }
    }
}

void DockEditorWidget::behaviorSection(QVBoxLayout* rows) {
    // As with the placement rows, the card supplies the titles and each branch pairs one of them
    // with the draft field it reads and writes.
    for (const auto row : DockBehaviorCard::rows(editor_.draft())) {
        if (row == DockBehaviorCard::autoHideTitle) {
            labeledToggle(
                rows, row, DockBehaviorCard::autoHideHelp, [](const Draft& d) { return d.behavior.autoHide; },
                [this](bool on) { editor_.edit([on](Draft& d) { d.behavior.autoHide = on; }); });
        } else if (row == DockBehaviorCard::hideDelayTitle) {
            sliderRow(
                rows, row, std::nullopt, DockBehaviorCard::hideDelayRange,
                [](const Draft& d) { return d.behavior.autoHideDelay; },
                [this](double v) { editor_.edit([v](Draft& d) { d.behavior.autoHideDelay = v; }); },
                &DockBehaviorCard::hideDelayReadout, hideDelayReadoutWidth);
        } else if (row == DockBehaviorCard::stayVisibleTitle) {
            labeledToggle(
                rows, row, DockBehaviorCard::stayVisibleHelp,
                [](const Draft& d) { return d.behavior.stayVisibleOnDesktop; },
                [this](bool on) { editor_.edit([on](Draft& d) { d.behavior.stayVisibleOnDesktop = on; }); });
        } else if (row == DockBehaviorCard::fullScreenTitle) {
            using Visibility = DockBehavior::FullScreenVisibility;
            pickerRow(
                rows, row, DockBehaviorCard::fullScreenHelp, 180, false, namesOf<Visibility>(),
                [](const Draft& d) { return indexOf(d.behavior.fullScreenVisibility); },
                [this](int i) {
                    // The edit captures the index by value and turns it into a case when it is
                    // applied to the draft.
                    editor_.edit([i](Draft& d) { d.behavior.fullScreenVisibility = caseAt<Visibility>(i); });
                });
        } else if (row == DockBehaviorCard::allSpacesTitle) {
            labeledToggle(
                rows, row, DockBehaviorCard::allSpacesHelp, [](const Draft& d) { return d.showOnAllSpaces; },
                [this](bool on) { editor_.edit([on](Draft& d) { d.showOnAllSpaces = on; }); });
        }
    }
}

void DockEditorWidget::contentsSection(QVBoxLayout* rows) {
    labeledToggle(
        rows, DockContentsCard::runningAppsTitle, DockContentsCard::runningAppsHelp,
        [](const Draft& d) { return d.showUnpinnedRunningApps; },
        [this](bool on) { editor_.edit([on](Draft& d) { d.showUnpinnedRunningApps = on; }); });
    // This choice is made once per build. It can't go stale, because `layoutKey` records whether
    // the dock is empty and a change there builds the card again.
    if (editor_.draft().items.empty()) {
        rows->addWidget(settings::secondaryLabel(text(DockContentsCard::emptyText), TextStyle::caption));
    } else {
        auto* items = new DockItemListWidget(editor_);
        rows->addWidget(items);
        // The closure's plain pointer stays in use until the next `buildCards`, which clears the
        // closures before it replaces the list. Additions and removals that leave at least one
        // item reach the list this way, without a rebuild.
        refreshers_.push_back([items](const Draft&) { items->itemsChanged(); });
        items_ = items;
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* addApp = smallButton(text(DockContentsCard::addAppTitle));
    connect(addApp, &QPushButton::clicked, this, [this] { editor_.addApp(); });
    buttons->addWidget(addApp);
    auto* addFolder = smallButton(text(DockContentsCard::addFolderTitle));
    addFolder->setObjectName(QStringLiteral("DockAddFolder"));
    connect(addFolder, &QPushButton::clicked, this, [this] { editor_.addFolder(); });
    buttons->addWidget(addFolder);
    auto* addWidget = smallButton(text(DockContentsCard::addWidgetTitle));
    // `setMenu` takes no ownership, so the button is made the menu's parent and the menu goes when
    // the button does.
    auto* menu = new QMenu(addWidget);
    for (const auto& [title, widget] : DockContentsCard::widgetMenu()) {
        // The init-capture copies the widget out of the loop's structured binding, so the action
        // keeps its own value after the loop has ended.
        menu->addAction(literalText(title), this, [this, widget = widget] { editor_.addWidget(widget); });
    }
    addWidget->setMenu(menu);
    buttons->addWidget(addWidget);
    auto* separator = smallButton(text(DockContentsCard::separatorTitle));
    connect(separator, &QPushButton::clicked, this, [this] { editor_.addSeparator(); });
    buttons->addWidget(separator);
    buttons->addStretch(1);
    rows->addLayout(buttons);
}

void DockEditorWidget::screenSection(QVBoxLayout* rows) {
    const auto entries = DockPlacementCard::screenEntries(screens_);
    QStringList titles;
    for (const auto& entry : entries) {
        titles << QString::fromStdString(entry.title);
    }
    // Both closures keep their own copy of `entries`. An index from the pop-up is therefore looked
    // up in the very list the pop-up was filled from, even if the screens have changed since.
    pickerRow(
        rows, DockPlacementCard::screenTitle, DockPlacementCard::screenHelp, 180, false, titles,
        [entries](const Draft& d) {
            // The optional index becomes -1 when no entry fits the draft, which leaves the pop-up
            // without a current entry.
            const auto selected = DockPlacementCard::selectedScreenEntry(entries, d);
            return selected ? static_cast<int>(*selected) : -1;
        },
        [this, entries](int i) {
            // Choosing an entry that has no UUID empties the draft's `screenUUID` too, as the
            // optional is copied as it is.
            editor_.edit(
                [uuid = entries[static_cast<std::size_t>(i)].screenUUID](Draft& d) { d.screenUUID = uuid; });
        });
}

void DockEditorWidget::appearanceSection(QVBoxLayout* rows) {
    // The rows depend on the draft, so a style change that adds or removes one shows up in
    // `layoutKey` and brings the build back here.
    for (const auto row : DockAppearanceCard::rows(editor_.draft())) {
        if (row == DockAppearanceCard::themeTitle) {
            QHBoxLayout* line = settings::labeledRow(rows, text(row), std::nullopt);
            // Built by hand instead of with `pickerRow`, because it has section headers among its
            // entries and finds a theme by its id, not by its position.
            auto* themes = new ElidedComboBox;
            themes->setFixedWidth(180);
            themes->setAccessibleName(text(row));
            // Relies on the combo box keeping the `QStandardItemModel` that `QComboBox` creates by
            // default; the headers are disabled through its items.
            auto* model = qobject_cast<QStandardItemModel*>(themes->model());
            for (const auto& section : DockAppearanceCard::themeSections()) {
                themes->addItem(QString::fromStdString(section.title));
                // The header was just appended, so it is the last row. Disabled, it can be read
                // but not chosen. With sections of two and three themes, the headers are rows 0
                // and 3 and the themes rows 1, 2, 4, 5 and 6.
                QStandardItem* header = model->item(themes->count() - 1);
                header->setEnabled(false);
                QFont font = header->font();
                font.setBold(true);
                header->setFont(font);
                for (const auto& [id, name] : section.themes) {
                    themes->addItem(QString::fromStdString(name), QString::fromStdString(id));
                }
            }
            connect(themes, &QComboBox::activated, this, [this, themes](int i) {
                // The row number counts headers too, so the theme's id is read from the entry's
                // data. `activated` comes from a user's choice and not from `setCurrentIndex`.
                editor_.edit([id = themes->itemData(i).toString().toStdString()](Draft& d) {
                    d.style.colorThemeID = id;
                });
            });
            line->addWidget(themes);
            refreshers_.push_back([themes](const Draft& d) {
                // An id that names no built-in theme marks no entry.
                const QSignalBlocker blocker(themes);
                themes->setCurrentIndex(themes->findData(QString::fromStdString(d.style.colorThemeID)));
            });
        } else if (row == DockAppearanceCard::backgroundTitle) {
            using Background = DockStyle::BackgroundStyle;
            pickerRow(
                rows, row, std::nullopt, 220, true, namesOf<Background>(),
                [](const Draft& d) { return indexOf(d.style.backgroundStyle); },
                [this](int i) {
                    editor_.edit([i](Draft& d) { d.style.backgroundStyle = caseAt<Background>(i); });
                });
        } else if (row == DockAppearanceCard::blurTitle) {
            using Material = DockStyle::BackgroundMaterial;
            QWidget* picker = pickerRow(
                rows, row, std::nullopt, 140, false, namesOf<Material>(),
                [](const Draft& d) { return indexOf(d.style.backgroundMaterial); },
                [this](int i) {
                    editor_.edit([i](Draft& d) { d.style.backgroundMaterial = caseAt<Material>(i); });
                });
            // Replaces the accessible name that `pickerRow` took from the row's title.
            picker->setAccessibleName(text(DockAppearanceCard::blurPickerTitle));
        } else if (row == DockAppearanceCard::opacityTitle) {
            sliderRow(
                rows, row, std::nullopt, DockAppearanceCard::opacityRange,
                [](const Draft& d) { return d.style.backgroundAlpha; },
                [this](double v) { editor_.edit([v](Draft& d) { d.style.backgroundAlpha = v; }); },
                &DockAppearanceCard::opacityReadout);
        } else if (row == DockAppearanceCard::tintTitle) {
            QHBoxLayout* line = settings::labeledRow(rows, text(row), std::nullopt);
            auto* well = new QPushButton;
            well->setObjectName(QStringLiteral("TintWell"));
            well->setAccessibleName(text(row));
            well->setFixedSize(44, 22);
            connect(well, &QPushButton::clicked, this, [this, well] {
                // The dialog opens on the colour the well shows, which `paintWell` keeps in the
                // Button role of the well's palette.
                const QColor chosen = QColorDialog::getColor(well->palette().color(QPalette::Button), this,
                                                             text(DockAppearanceCard::tintTitle));
                // Cancelling the dialog gives an invalid colour, and the tint then stays as it
                // was.
                if (chosen.isValid()) {
                    // The alpha is fixed at 1, so a chosen tint is opaque.
                    editor_.tintBinding().set(Color{chosen.redF(), chosen.greenF(), chosen.blueF(), 1});
                }
            });
            line->addWidget(well);
            // Whether the button exists is settled at build time; the "tint" part of `layoutKey`
            // brings about the rebuild that adds or removes it.
            if (DockAppearanceCard::showsClearTint(editor_.draft())) {
                auto* clear = smallButton(text(DockAppearanceCard::clearTintTitle));
                connect(clear, &QPushButton::clicked, this,
                        [this] { editor_.tintBinding().set(std::nullopt); });
                line->addWidget(clear);
            }
            // Without a tint the well shows the accent, which follows the desktop's palette.
            const auto paintWell = [this, well] {
                // The accent of the palette the well inherits, not of the swatch it was given.
                well->setStyleSheet(QString());
                well->setPalette(QPalette());
                const QColor accent = well->palette().color(QPalette::Highlight);
                const Color tint =
                    editor_.tintColor(Color{accent.redF(), accent.greenF(), accent.blueF(), 1});
                const QColor shown =
                    QColor::fromRgbF(static_cast<float>(tint.red), static_cast<float>(tint.green),
                                     static_cast<float>(tint.blue), static_cast<float>(tint.alpha));
                // The palette remembers the shown colour for the dialog, while the style sheet
                // below does the painting.
                QPalette swatch = well->palette();
                swatch.setColor(QPalette::Button, shown);
                well->setPalette(swatch);
                // `HexArgb` writes the alpha first and so keeps a translucent tint: opaque red
                // becomes #ffff0000.
                well->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid palette(mid); "
                                                   "border-radius: 4px;")
                                        .arg(shown.name(QColor::HexArgb)));
            };
            // Two events repaint the well: a new draft, through the refreshers, and a new palette,
            // through the follower.
            refreshers_.push_back([paintWell](const Draft&) { paintWell(); });
            PaletteFollower::follow(*well, paintWell);
        } else if (row == DockAppearanceCard::shapeTitle) {
            pickerRow(
                rows, row, DockAppearanceCard::shapeHelp, 160, false, namesOf<DockChromeShape>(),
                [](const Draft& d) { return indexOf(d.style.shape); },
                [this](int i) { editor_.setShape(caseAt<DockChromeShape>(i)); });
        } else if (row == DockAppearanceCard::cornerRadiusTitle) {
            sliderRow(
                rows, row, std::nullopt, DockAppearanceCard::cornerRadiusRange,
                [](const Draft& d) { return d.style.cornerRadius; },
                [this](double v) { editor_.edit([v](Draft& d) { d.style.cornerRadius = v; }); },
                &DockAppearanceCard::cornerRadiusReadout);
        } else if (row == DockAppearanceCard::matchMacOSTitle) {
            // This row is a single button at the right edge. It shows nothing of the draft, so it
            // registers no refresher.
            auto* line = new QHBoxLayout;
            line->addStretch(1);
            auto* match = smallButton(text(DockAppearanceCard::matchMacOSTitle));
            connect(match, &QPushButton::clicked, this, [this] { editor_.matchMacOS(); });
            line->addWidget(match);
            rows->addLayout(line);
        } else if (row == DockAppearanceCard::iconSizeTitle) {
            // Reads the draft directly but writes through the model's icon size binding, unlike
            // the plain edits of the sliders around it.
            sliderRow(
                rows, row, std::nullopt, DockAppearanceCard::iconSizeRange,
                [](const Draft& d) { return d.style.iconSize; },
                [this](double v) { editor_.iconSizeBinding().set(v); }, &DockAppearanceCard::iconSizeReadout);
        } else if (row == DockAppearanceCard::spacingTitle) {
            sliderRow(
                rows, row, std::nullopt, DockAppearanceCard::spacingRange,
                [](const Draft& d) { return d.style.iconSpacing; },
                [this](double v) { editor_.edit([v](Draft& d) { d.style.iconSpacing = v; }); },
                &DockAppearanceCard::spacingReadout);
        } else if (row == DockAppearanceCard::magnificationTitle) {
            sliderRow(
                rows, row, DockAppearanceCard::magnificationHelp, DockAppearanceCard::magnificationRange,
                [](const Draft& d) { return d.style.magnification; },
                [this](double v) { editor_.edit([v](Draft& d) { d.style.magnification = v; }); },
                &DockAppearanceCard::magnificationReadout);
        } else if (row == DockAppearanceCard::bounceTitle) {
            labeledToggle(
                rows, row, std::nullopt, [](const Draft& d) { return d.style.bounceOnLaunch; },
                [this](bool on) { editor_.edit([on](Draft& d) { d.style.bounceOnLaunch = on; }); });
        } else if (row == DockAppearanceCard::runningIndicatorsTitle) {
            labeledToggle(
                rows, row, std::nullopt, [](const Draft& d) { return d.style.showRunningIndicator; },
                [this](bool on) { editor_.edit([on](Draft& d) { d.style.showRunningIndicator = on; }); });
        }
    }
}

void DockEditorWidget::labeledToggle(QVBoxLayout* rows, std::string_view title,
                                     std::optional<std::string_view> help,
                                     std::function<bool(const Draft&)> get, std::function<void(bool)> set) {
    QHBoxLayout* line = settings::labeledRow(rows, text(title), help);
    auto* toggle = new QCheckBox;
    ContrastingControlStyle::apply(*toggle);
    toggle->setObjectName(text(title));
    toggle->setAccessibleName(text(title));
    connect(toggle, &QCheckBox::toggled, this, [set = std::move(set)](bool on) { set(on); });
    line->addWidget(toggle);
    // `toggled` is also emitted when `setChecked` changes the state from code. Without the
    // blocker, showing a draft would send an edit back to the model.
    refreshers_.push_back([toggle, get = std::move(get)](const Draft& d) {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(get(d));
    });
}

void DockEditorWidget::sliderRow(QVBoxLayout* rows, std::string_view title,
                                 std::optional<std::string_view> help, SliderRange range,
                                 std::function<double(const Draft&)> get, std::function<void(double)> set,
                                 std::function<std::string(const Draft&)> readout, int readoutWidth) {
    QHBoxLayout* line = settings::labeledRow(rows, text(title), help);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(text(title));
    slider->setAccessibleName(text(title));
    slider->setFixedWidth(sliderWidth);
    // The slider works in whole steps, and `range` converts between a position and the draft's
    // value. With 20 steps the positions run from 0 to 20, which makes 21 values.
    slider->setRange(0, range.steps());
    // A `QSlider` tracks by default, so this fires during the drag and the draft follows the
    // handle instead of waiting for its release.
    connect(slider, &QSlider::valueChanged, this,
            [range, set = std::move(set)](int position) { set(range.value(position)); });
    line->addWidget(slider);
    QLabel* value = settings::secondaryLabel({});
    value->setObjectName(QStringLiteral("SliderReadout"));
    // A fixed width keeps the slider in place while the text beside it grows or shrinks, and the
    // fixed-pitch font keeps the digits from shifting.
    value->setFixedWidth(readoutWidth);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    value->setFont(digits);
    line->addWidget(value);
    refreshers_.push_back(
        [slider, value, range, get = std::move(get), readout = std::move(readout)](const Draft& d) {
            // A draft value may lie between two positions. Without the blocker, moving the handle
            // to a position could write that position's value over the exact one. The readout is
            // made from the draft, not from the handle.
            const QSignalBlocker blocker(slider);
            slider->setValue(range.position(get(d)));
            value->setText(QString::fromStdString(readout(d)));
        });
}

QWidget* DockEditorWidget::pickerRow(QVBoxLayout* rows, std::string_view title,
                                     std::optional<std::string_view> help, int width, bool segmented,
                                     const QStringList& entries, std::function<int(const Draft&)> get,
                                     std::function<void(int)> set) {
    QHBoxLayout* line = settings::labeledRow(rows, text(title), help);
    // Each form moves `get` and `set` into its own closures. The pop-up returns before the
    // segments are built, so neither function is used after it has been moved from.
    if (!segmented) {
        auto* picker = new ElidedComboBox;
        picker->setObjectName(text(title));
        picker->setAccessibleName(text(title));
        picker->setFixedWidth(width);
        picker->addItems(entries);
        // `activated` answers to the user alone. It is also emitted when the current entry is
        // chosen again, so `set` must cope with an unchanged index.
        connect(picker, &QComboBox::activated, this, [set = std::move(set)](int i) { set(i); });
        line->addWidget(picker);
        refreshers_.push_back([picker, get = std::move(get)](const Draft& d) {
            const QSignalBlocker blocker(picker);
            picker->setCurrentIndex(get(d));
        });
        return picker;
    }
    auto* segments = new QWidget;
    segments->setObjectName(text(title));
    // One choice of several, read as the group of its segments (the role before the name, which
    // makes assistive technologies ask).
    setAccessibleRole(*segments, QAccessible::Grouping);
    segments->setAccessibleName(text(title));
    auto* layout = new QHBoxLayout(segments);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(segments);
    std::vector<double> labelWidths;
    for (int i = 0; i < entries.size(); ++i) {
        auto* segment = new QPushButton(literalText(entries[i]));
        segment->setCheckable(true);
        ContrastingControlStyle::apply(*segment);
        // The button's id is the index of its entry, which is what `set` receives and what `get`
        // is compared with.
        group->addButton(segment, i);
        layout->addWidget(segment);
        // Measured after the style is applied, and on the plain entry instead of the title that
        // went through `literalText`.
        labelWidths.push_back(segment->fontMetrics().horizontalAdvance(entries[i]));
    }
    // The segments take the widths the picker gives them, whatever their styles ask for; their
    // edges fall on whole pixels without the rounding adding up.
    const auto widths = SegmentedPicker::segmentWidths(width, labelWidths);
    double edge = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // Both edges of a segment are rounded up from the exact running sum. Widths of 73.5, 73.25
        // and 73.25 give edges at 74, 147 and 220, so the segments are 74, 73 and 73 wide and add
        // up to 220. Rounding up each width by itself would give 222.
        const double start = std::ceil(edge);
        edge += widths[i];
        group->button(static_cast<int>(i))->setFixedWidth(static_cast<int>(std::ceil(edge) - start));
    }
    segments->setFixedWidth(static_cast<int>(std::ceil(edge)));
    // `idClicked` comes from clicks and not from `setChecked`, so the refresher below needs no
    // signal blocker.
    connect(group, &QButtonGroup::idClicked, this, [set = std::move(set)](int i) { set(i); });
    line->addWidget(segments);
    refreshers_.push_back([group, get = std::move(get)](const Draft& d) {
        const int marked = get(d);
        // An exclusive group doesn't let its checked button be unchecked, so a mark of -1 could
        // not clear the segments. Exclusivity is lifted while the states are set and then
        // restored, so that clicks again leave one segment chosen.
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons()) {
            button->setChecked(group->id(button) == marked);
        }
        group->setExclusive(true);
    });
    return segments;
}

} // namespace korvane
