/*
 * Lays out the recorder's row once and redraws it from the recorder's state. The buttons only call
 * the recorder; a change of isRecording leads to refresh(), which reads the text, colour, button
 * title and visibility anew.
 */
#include "Views/Settings/HotkeyRecorderWidget.hpp"

#include "Views/LiteralText.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/TextStyleFont.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace korvane {

HotkeyRecorderWidget::HotkeyRecorderWidget(HotkeyRecorderView& recorder) : recorder_(recorder) {
    setObjectName(QStringLiteral("HotkeyRecorder"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    display_ = new QLabel;
    display_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    row->addWidget(display_);
    // The shortcut in the text colour; "None", while there is no shortcut, in the secondary label
    // colour, which stays readable in either scheme.
    displayColor_ = &setFollowingTextColor(*display_, [this](const QPalette& palette) {
        return recorder_.usesPrimaryStyle() ? palette.color(QPalette::WindowText)
                                            : secondaryLabelColor(palette);
    });
    row->addStretch(1);
    clear_ = new QPushButton(literalText("Clear"));
    clear_->setFlat(true);
    connect(clear_, &QPushButton::clicked, this, [this] { recorder_.clearHotkey(); });
    row->addWidget(clear_);
    record_ = new QPushButton;
    record_->setObjectName(QStringLiteral("HotkeyRecord"));
    connect(record_, &QPushButton::clicked, this, [this] { recorder_.toggleRecording(); });
    row->addWidget(record_);
    // Subscribed last, because refresh() needs display_, displayColor_, clear_ and record_ to be
    // set.
    recording_ = recorder_.isRecording.sink([this](const bool&) { refresh(); });
}

void HotkeyRecorderWidget::refresh() {
    display_->setText(QString::fromStdString(recorder_.displayString()));
    // The colour also depends on usesPrimaryStyle(), which can change while the palette stays the
    // same, so the follower is told to look again.
    displayColor_->refresh();
    clear_->setVisible(recorder_.showsClearButton());
    record_->setText(literalText(recorder_.recordButtonTitle()));
}

} // namespace korvane
