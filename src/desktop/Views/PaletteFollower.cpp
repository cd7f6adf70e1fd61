#include "Views/PaletteFollower.hpp"

#include "Platform/ThemeIcons.hpp"
#include "Views/SymbolGlyph.hpp"

#include <QAbstractButton>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

namespace korvane {

PaletteFollower& PaletteFollower::follow(QWidget& widget, std::function<void()> apply) {
    auto* follower = new PaletteFollower(widget, std::move(apply));
    follower->run();
    return *follower;
}

PaletteFollower::PaletteFollower(QWidget& widget, std::function<void()> apply)
    : QObject(&widget), widget_(widget), apply_(std::move(apply)) {
    widget.installEventFilter(this);
    watchWindow();
}

void PaletteFollower::watchWindow() {
    // Only windows and the widgets that inherit their palette hear of a new application palette;
    // a widget with a palette of its own (every one with a style sheet has one) hears of it
    // through its window.
    QWidget* window = widget_.window();
    if (window == window_) {
        return;
    }
    if (window_ != nullptr) {
        window_->removeEventFilter(this);
    }
    window_ = window != &widget_ ? window : nullptr;
    if (window_ != nullptr) {
        window_->installEventFilter(this);
    }
}

bool PaletteFollower::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // Shown, the widget stands in its final window, whichever ancestor was placed last.
        if (watched == &widget_) {
            watchWindow();
        }
        break;
    case QEvent::ParentChange:
        if (watched == &widget_) {
            watchWindow();
        }
        [[fallthrough]];
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange:
        if (!applying_) {
            schedule();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PaletteFollower::schedule() {
    // The application tells its widgets of a new palette in no particular order: a parent may
    // take it after its child. Working the colours out on the next turn sees every palette new.
    if (scheduled_) {
        return;
    }
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        run();
    });
}

void PaletteFollower::run() {
    applying_ = true;
    apply_();
    applying_ = false;
}

PaletteFollower& setFollowingColor(QWidget& widget, std::initializer_list<QPalette::ColorRole> roles,
                                   PaletteColor color) {
    return PaletteFollower::follow(widget, [&widget, roles = std::vector(roles), color = std::move(color)] {
        // Back to the inherited palette first, so that the colour is never worked out from itself.
        widget.setPalette(QPalette());
        QPalette palette = widget.palette();
        const QColor shown = color(palette);
        for (const QPalette::ColorRole role : roles) {
            palette.setColor(role, shown);
        }
        widget.setPalette(palette);
    });
}

PaletteFollower& setFollowingTextColor(QWidget& widget, PaletteColor color) {
    // Inside a button the role would follow the button's and draw in its text colour instead.
    widget.setForegroundRole(QPalette::WindowText);
    return setFollowingColor(widget, {QPalette::WindowText, QPalette::Text}, std::move(color));
}

void setFollowingStyleSheet(QWidget& widget, const QString& sheet) {
    PaletteFollower::follow(widget, [&widget, sheet] { widget.setStyleSheet(sheet); });
}

void setFollowingSymbolIcon(QAbstractButton& button, std::string_view symbol, PaletteColor color) {
    PaletteFollower& follower =
        PaletteFollower::follow(button, [&button, name = std::string(symbol), color = std::move(color)] {
            // Worked out for each state, not for the one the button is in now: a symbol tinted while its
            // button was disabled would keep the disabled colour once the button is enabled again.
            const auto colourWhile = [&](QPalette::ColorGroup group) {
                QPalette palette = button.palette();
                palette.setCurrentColorGroup(group);
                return color(palette);
            };
            button.setIcon(symbolIcon(name, colourWhile(QPalette::Active), colourWhile(QPalette::Disabled)));
        });
    // A symbol whose theme image was still being read showed its stand-in until now.
    ThemeIcons::followArrivals(follower, [&follower] { follower.refresh(); });
}

} // namespace korvane
