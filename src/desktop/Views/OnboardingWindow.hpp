#pragma once

#include "Views/OnboardingView.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>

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

    std::shared_ptr<OnboardingView> view_;
    QVBoxLayout* content_;
    QPointer<QWidget> body_;
};

} // namespace korvane
