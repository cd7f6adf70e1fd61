#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Published.hpp"
#include "Views/AccessibleRole.hpp"

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace korvane {

// A widget tile drawing one core view that wants to know when it is on screen: the view appears
// when the tile is shown and, where it has something to stop (a ticker), disappears when the tile
// is hidden, so nothing ticks for a tile no one sees. The tile is translucent: only what it paints
// shows over the dock. Whenever the view changes, the tile is drawn again and assistive
// technologies get the view's label.
template <class View> class ViewTileWidget : public QWidget {
public:
    View& view() { return *view_; }

protected:
    ViewTileWidget(std::unique_ptr<View> view, QWidget* parent) : QWidget(parent), view_(std::move(view)) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

    void showEvent(QShowEvent* event) override {
        view_->appear();
        QWidget::showEvent(event);
    }

    void hideEvent(QHideEvent* event) override {
        if constexpr (requires(View & view) { view.disappear(); }) {
            view_->disappear();
        }
        QWidget::hideEvent(event);
    }

    // The view's label for assistive technologies.
    virtual std::string accessibleLabel() const = 0;

    // Whenever `value` publishes, for as long as the tile lives, the view has changed.
    template <class T> void repaintOn(Published<T>& value) {
        value.sink([this](const T&) { viewChanged(); }).store(repaints_);
    }

    // Draws the tile again with the view as it is now, and names it anew where its label changed.
    void viewChanged() {
        syncAccessibleName(*this, QString::fromStdString(accessibleLabel()));
        QWidget::update();
    }

    std::unique_ptr<View> view_;

private:
    std::vector<Cancellable> repaints_;
};

} // namespace korvane
