#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <string_view>

class QAbstractButton;

namespace korvane {

// Keeps colours that are worked out from a widget's palette (a faded text, an accent symbol, a
// tinted icon) in step with that palette: the desktop turning light or dark, or choosing another
// accent, changes the palette of every open window, and each such colour is worked out again.
class PaletteFollower : public QObject {
public:
    // Calls `apply` now and again after every change of `widget`'s palette; the follower lives
    // as `widget`'s child.
    static PaletteFollower& follow(QWidget& widget, std::function<void()> apply);

    // Works the colours out again now, for an owner whose own state goes into them.
    void refresh() { run(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaletteFollower(QWidget& widget, std::function<void()> apply);
    void watchWindow();
    void schedule();
    void run();

    QWidget& widget_;
    QPointer<QWidget> window_;
    std::function<void()> apply_;
    bool scheduled_ = false;
    bool applying_ = false;
};

// A colour worked out from the palette a widget would have on its own.
using PaletteColor = std::function<QColor(const QPalette&)>;

// Gives `widget`'s palette `color`, worked out from the palette it inherits, in each of `roles`.
PaletteFollower& setFollowingColor(QWidget& widget, std::initializer_list<QPalette::ColorRole> roles,
                                   PaletteColor color);
// Draws `widget`'s text (and a symbol label's symbol) in `color` of the palette it inherits.
PaletteFollower& setFollowingTextColor(QWidget& widget, PaletteColor color);
// Gives `widget` the style sheet `sheet`, set anew after every change of the palette: a widget
// with a style sheet keeps the palette it was polished with until its sheet is set again.
void setFollowingStyleSheet(QWidget& widget, const QString& sheet);
// Shows the symbol `symbol` on `button` in `color` of the button's palette.
void setFollowingSymbolIcon(QAbstractButton& button, std::string_view symbol, PaletteColor color);

} // namespace korvane
