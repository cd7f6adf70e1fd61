#include "Views/OnboardingWindow.hpp"

#include "Views/FreshBody.hpp"
#include "Views/SymbolLabel.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace korvane {
namespace {

QColor namedColor(const std::string& name) {
    if (name == "blue") {
        return QColor(0, 122, 255);
    }
    if (name == "purple") {
        return QColor(175, 82, 222);
    }
    if (name == "orange") {
        return QColor(255, 149, 0);
    }
    if (name == "green") {
        return QColor(52, 199, 89);
    }
    return QColor(128, 128, 128);
}

// The step indicator: one dot per step, filled up to the current one.
class StepIndicator : public QWidget {
public:
    explicit StepIndicator(const OnboardingView& view) : view_(view) {
        const double count = OnboardingView::allSteps.size();
        setFixedSize(static_cast<int>(count * OnboardingView::indicatorDotSize +
                                      (count - 1) * OnboardingView::indicatorSpacing),
                     static_cast<int>(OnboardingView::indicatorDotSize));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor secondary = palette().color(QPalette::PlaceholderText);
        secondary.setAlphaF(0.3f);
        for (std::size_t i = 0; i < OnboardingView::allSteps.size(); ++i) {
            painter.setBrush(view_.isIndicatorFilled(i) ? palette().color(QPalette::Highlight) : secondary);
            const double x = static_cast<double>(i) *
                             (OnboardingView::indicatorDotSize + OnboardingView::indicatorSpacing);
            painter.drawEllipse(
                QRectF(x, 0, OnboardingView::indicatorDotSize, OnboardingView::indicatorDotSize));
        }
    }

private:
    const OnboardingView& view_;
};

QLabel* wrapped(const QString& text, double maxWidth) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    // A fixed width lets the label take the height its wrapped lines need.
    label->setFixedWidth(static_cast<int>(maxWidth));
    label->setMinimumHeight(label->heightForWidth(label->width()));
    return label;
}

QLabel* tertiary(QLabel* label) {
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 180);"));
    return label;
}

} // namespace

OnboardingWindow::OnboardingWindow(std::shared_ptr<OnboardingView> view)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , view_(std::move(view))
    , content_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("OnboardingWindow"));
    setWindowTitle(QString::fromUtf8(OnboardingView::windowTitle));
    setFixedSize(static_cast<int>(OnboardingView::windowWidth),
                 static_cast<int>(OnboardingView::windowHeight));
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(0);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this, [this] {
        view_->next();
        rebuild();
    });
    view_->onChange([this] { rebuild(); });
    rebuild();
}

void OnboardingWindow::rebuild() {
    QVBoxLayout* body = freshBody(content_, body_);
    body->addSpacing(static_cast<int>(OnboardingView::indicatorTopPadding));
    body->addWidget(new StepIndicator(*view_), 0, Qt::AlignHCenter);

    auto* pageArea = new QWidget;
    pageArea->setFixedHeight(static_cast<int>(OnboardingView::pageHeight));
    auto* page = new QVBoxLayout(pageArea);
    const int inset = static_cast<int>(OnboardingView::pageSideInset);
    page->setContentsMargins(inset, 0, inset, 0);
    page->setSpacing(static_cast<int>(OnboardingView::pageSpacing));
    addPage(page);
    body->addWidget(pageArea);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(static_cast<int>(OnboardingView::buttonRowSideInset), 0,
                                static_cast<int>(OnboardingView::buttonRowSideInset),
                                static_cast<int>(OnboardingView::buttonRowBottomInset));
    if (view_->showsBack()) {
        auto* back = new QPushButton(QString::fromUtf8(OnboardingView::backTitle));
        back->setFlat(true);
        connect(back, &QPushButton::clicked, this, [this] {
            view_->prev();
            rebuild();
        });
        buttons->addWidget(back);
    }
    buttons->addStretch();
    auto* next = new QPushButton(QString::fromStdString(view_->nextTitle()));
    next->setObjectName(QStringLiteral("OnboardingNext"));
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] {
        view_->next();
        rebuild();
    });
    buttons->addWidget(next);
    body->addStretch();
    body->addLayout(buttons);
    // Children added to a shown window appear only on a later turn; this page must be drawable now.
    body_->show();
}

void OnboardingWindow::addPage(QVBoxLayout* page) {
    const auto step = view_->currentStep();
    const auto description = OnboardingView::page(step);
    page->addSpacing(static_cast<int>(description.spaceAboveSymbol) - page->spacing());

    auto* symbol = new SymbolLabel(description.symbol, description.symbolPointSize);
    symbol->setColor(namedColor(description.symbolColor));
    page->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* title = new QLabel(QString::fromStdString(description.title));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * (description.largeTitle ? 2.2 : 1.8));
    title->setFont(titleFont);
    page->addWidget(title, 0, Qt::AlignHCenter);

    auto* body = wrapped(QString::fromStdString(description.body), description.bodyMaxWidth);
    body->setForegroundRole(QPalette::PlaceholderText);
    page->addWidget(body, 0, Qt::AlignHCenter);

    if (step == OnboardingView::Step::welcome) {
        page->addWidget(tertiary(wrapped(QString::fromUtf8(OnboardingView::welcomeNote), 380)), 0,
                        Qt::AlignHCenter);
        auto* pills = new QHBoxLayout;
        pills->setSpacing(static_cast<int>(OnboardingView::featurePillSpacing));
        pills->addStretch();
        for (const auto& pill : OnboardingView::featurePills) {
            auto* column = new QVBoxLayout;
            column->setSpacing(4);
            auto* icon = new SymbolLabel(pill.icon, QFontMetricsF(font()).height() * 1.4);
            icon->setForegroundRole(QPalette::Highlight);
            column->addWidget(icon, 0, Qt::AlignHCenter);
            auto* label = new QLabel(QString::fromUtf8(pill.label));
            label->setForegroundRole(QPalette::PlaceholderText);
            column->addWidget(label, 0, Qt::AlignHCenter);
            pills->addLayout(column);
        }
        pills->addStretch();
        page->addLayout(pills);
        page->addWidget(tertiary(wrapped(QString::fromUtf8(OnboardingView::welcomeFooter), 380)), 0,
                        Qt::AlignHCenter);
    }

    const auto action = view_->action(step);
    if (action.kind == OnboardingView::Action::Kind::label) {
        auto* done = new SymbolLabel(OnboardingView::grantedSymbol, QFontMetricsF(font()).height(),
                                     QString::fromStdString(action.text));
        done->setColor(namedColor("green"));
        QFont bold = done->font();
        bold.setBold(true);
        done->setFont(bold);
        page->addWidget(done, 0, Qt::AlignHCenter);
    } else if (action.kind == OnboardingView::Action::Kind::button) {
        auto* button = new QPushButton(QString::fromStdString(action.text));
        button->setObjectName(QStringLiteral("OnboardingAction"));
        button->setMinimumHeight(32);
        connect(button, &QPushButton::clicked, this, [this] {
            view_->performAction();
            rebuild();
        });
        page->addWidget(button, 0, Qt::AlignHCenter);
    }
    if (const auto note = OnboardingView::footnote(step)) {
        auto* label = tertiary(new QLabel(QString::fromStdString(note->text)));
        label->setWordWrap(true);
        if (note->maxWidth) {
            label->setMaximumWidth(static_cast<int>(*note->maxWidth));
        }
        page->addWidget(label, 0, note->centred ? Qt::AlignHCenter : Qt::Alignment());
    }
    page->addStretch();
}

} // namespace korvane
