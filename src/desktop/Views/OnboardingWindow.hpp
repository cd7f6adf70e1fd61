#pragma once

#include "Views/OnboardingView.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace korvane {

// The onboarding window: an ordinary titled, closable window that draws the current page of an
// OnboardingView and forwards its buttons. Closing it leaves the application running.
class OnboardingWindow : public QWidget {
public:
    explicit OnboardingWindow(std::shared_ptr<OnboardingView> view);

    OnboardingView& view() const { return *view_; }

private:
    void rebuild();
    void addPage(QVBoxLayout* page);
    // Fades a new step's page in.
    void fadeIn(QWidget* pageArea);

    std::shared_ptr<OnboardingView> view_;
    QVBoxLayout* content_;
    QPointer<QWidget> body_;
    // The step drawn last; a redraw of the same step (a permission granted) does not fade.
    std::optional<OnboardingView::Step> shownStep_;
};

} // namespace korvane
