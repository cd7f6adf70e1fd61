/*
 * Draws the onboarding flow in a window of fixed size. What to show is read from a shared
 * OnboardingView, while the window itself keeps the body it drew and the step drawn last. Each
 * rebuild asks for a fresh body and fills it with the step dots, the page from addPage and the
 * button row. A click or the Ctrl+Return shortcut changes the view first and then calls rebuild;
 * changes reported by the view and new palettes reach rebuild through callbacks. When the step
 * differs from the one drawn before, fadeIn animates the new page.
 */
#include "Views/OnboardingWindow.hpp"

#include "Views/DockBackgroundPainter.hpp"
#include "Views/FreshBody.hpp"
#include "Views/LiteralText.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/SymbolGlyph.hpp"
#include "Views/SymbolLabel.hpp"
#include "Views/TextStyleFont.hpp"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

// A colour as a style sheet reads it, opacity included.
QString cssColor(const QColor& color) {
    // Alpha is written on Qt's scale of 0 to 255, not as a fraction: a half-transparent red
    // becomes rgba(255, 0, 0, 128).
    const QColor rgb = color.toRgb();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(rgb.red())
        .arg(rgb.green())
        .arg(rgb.blue())
        .arg(rgb.alpha());
}

// A symbol glyph filled with a gradient from the top-leading to the bottom-trailing corner.
class GradientSymbol : public QWidget {
public:
    GradientSymbol(std::string_view symbol, double side, QColor from, QColor to)
        : symbol_(symbol), from_(from), to_(to) {
        // Rounded up, so that a fractional side is not cut off: 28.5 gives a square of 29.
        const int square = static_cast<int>(std::ceil(side));
        setFixedSize(square, square);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The gradient, kept only where the symbol's image is drawn.
        const double ratio = devicePixelRatioF();
        // The image is requested in device pixels to stay sharp on a scaled screen: a widget 40
        // wide at a ratio of 1.5 asks for 60. Setting the same ratio on the image further down
        // makes it cover 40 logical units again.
        QImage shape = symbolImage(symbol_, static_cast<int>(std::ceil(width() * ratio)));
        if (shape.isNull()) {
            return;
        }
        // SourceIn multiplies the gradient by the alpha already in the image, so the image needs
        // an alpha channel: opaque pixels take the full gradient, soft edges a part of it, and
        // empty ones stay empty.
        shape = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter fill(&shape);
        fill.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient gradient(QPointF(0, 0), QPointF(shape.width(), shape.height()));
        gradient.setColorAt(0, from_);
        gradient.setColorAt(1, to_);
        fill.fillRect(shape.rect(), gradient);
        // The painter must let go of the image before the image's ratio is changed and it is drawn
        // onto the widget.
        fill.end();
        shape.setDevicePixelRatio(ratio);
        QPainter(this).drawImage(QPointF(0, 0), shape);
    }

private:
    // An owned copy, since painting happens after the constructor's string view may have lost its
    // text.
    std::string symbol_;
    QColor from_;
    QColor to_;
};

// The step indicator: one dot per step, filled up to the current one.
class StepIndicator : public QWidget {
public:
    explicit StepIndicator(const OnboardingView& view) : view_(view) {
        setObjectName(QStringLiteral("OnboardingSteps"));
        const double count = OnboardingView::allSteps.size();
        // One gap fewer than there are dots. With dots of 8 and gaps of 6, three steps would take
        // 3 * 8 + 2 * 6 = 36.
        setFixedSize(static_cast<int>(count * OnboardingView::indicatorDotSize +
                                      (count - 1) * OnboardingView::indicatorSpacing),
                     static_cast<int>(OnboardingView::indicatorDotSize));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Worked out at each paint from the palette then in force. The view's rule has its own
        // colour type, so the palette's colours are converted on the way in and the result on the
        // way out.
        const QColor unfilled = DockBackgroundPainter::qColor(OnboardingView::indicatorUnfilledColor(
            DockBackgroundPainter::color(secondaryLabelColor(palette())),
            DockBackgroundPainter::color(palette().color(QPalette::Window))));
        for (std::size_t i = 0; i < OnboardingView::allSteps.size(); ++i) {
            painter.setBrush(view_.isIndicatorFilled(i) ? accentColor(palette()) : unfilled);
            // Has to match the width set in the constructor: with dots of 8 and gaps of 6, the
            // third dot starts at 2 * 14 = 28 and ends at 36, the widget's right edge.
            const double x = static_cast<double>(i) *
                             (OnboardingView::indicatorDotSize + OnboardingView::indicatorSpacing);
            painter.drawEllipse(
                QRectF(x, 0, OnboardingView::indicatorDotSize, OnboardingView::indicatorDotSize));
        }
    }

private:
    // A reference, not a copy, so a repaint reads the view's current step. The window's shared
    // pointer keeps the view alive.
    const OnboardingView& view_;
};

// A text wrapped within `width`, never taller or shorter than its lines: a fixed width lets the
// label take the height its wrapped lines need. The font of `style` comes first, since the lines
// depend on it.
QLabel* wrapped(const QString& text, double width, TextStyle style = TextStyle::body, bool centred = true) {
    auto* label = new QLabel(text);
    // A QLabel otherwise guesses the format, and text that looks like markup would be rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
    // Body text keeps the label's own font.
    if (style != TextStyle::body) {
        setTextStyle(*label, style);
    }
    label->setFixedWidth(static_cast<int>(width));
    // Measured against the label's width rather than the argument, since the cast above drops
    // fractions: 300.7 wraps at 300. Text or font changed after this point would no longer fit the
    // fixed height.
    label->setFixedHeight(label->heightForWidth(label->width()));
    return label;
}

// Draws `button` in `style`, with the room around its title that `size` gives. The prominent
// style fills the button with the accent colour, its title in the colour text takes on a
// selection, darker while pressed; the borderless one draws the title alone in the secondary
// colour; the bordered one keeps the desktop's own frame.
void styleButton(QPushButton& button, ButtonStyle style, ControlSize size) {
    const ControlPadding room = controlPadding(size);
    const QString padding = QStringLiteral("padding: %1px %2px;")
                                .arg(static_cast<int>(room.vertical))
                                .arg(static_cast<int>(room.horizontal));
    // The colours are written into the sheet as plain values, so a button does not follow a later
    // palette by itself. It gets new ones when the window rebuilds the page.
    const QPalette& colors = button.palette();
    switch (style) {
    case ButtonStyle::bordered:
        button.setStyleSheet(QStringLiteral("QPushButton { %1 }").arg(padding));
        break;
    case ButtonStyle::borderedProminent: {
        // The pressed shade is this colour with its brightness divided by 1.2, which is what
        // darker(120) does: a value of 240 drops to 200.
        const QColor accent = accentColor(colors);
        button.setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none;"
                                            " border-radius: 6px; %3 }"
                                            " QPushButton:pressed { background-color: %4; }")
                                 .arg(cssColor(accent), cssColor(colors.color(QPalette::HighlightedText)),
                                      padding, cssColor(accent.darker(120))));
        break;
    }
    case ButtonStyle::borderless:
        button.setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: none; %2 }"
                           " QPushButton:pressed { color: %3; }")
                .arg(cssColor(secondaryLabelColor(colors)), padding,
                     cssColor(colors.color(QPalette::WindowText))));
        break;
    }
}

// The follower colours the label at once and again on each palette change; it is a child of the
// label and goes away with it. The label is returned so that the call can be nested inside
// addWidget.
QLabel* tertiary(QLabel* label) {
    setFollowingTextColor(*label, tertiaryLabelColor);
    return label;
}

} // namespace

// The first page is drawn from here: PaletteFollower::follow runs its callback immediately, so
// rebuild is called before the constructor returns. The view, the layout and the window's size
// must therefore be in place before that last call.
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
    // Belongs to the window and not to a page, so it outlives each rebuild. Key_Return is the main
    // keyboard's key; the keypad's Enter has a code of its own.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this, [this] {
        view_->next();
        rebuild();
    });
    view_->onChange([this] { rebuild(); });
    // The page's colours are taken from the palette as it is drawn: when the desktop turns light
    // or dark, it is drawn anew in the new one.
    PaletteFollower::follow(*this, [this] { rebuild(); });
}

void OnboardingWindow::rebuild() {
    QVBoxLayout* body = freshBody(content_, body_);
    // On the first draw no step is recorded yet, so the page appears without a fade. The
    // comparison has to come before shownStep_ is overwritten, or it would never see a change.
    const bool stepChanged = shownStep_.has_value() && *shownStep_ != view_->currentStep();
    shownStep_ = view_->currentStep();
    body->addSpacing(static_cast<int>(OnboardingView::indicatorTopPadding));
    body->addWidget(new StepIndicator(*view_), 0, Qt::AlignHCenter);

    auto* pageArea = new QWidget;
    // The same height for each step, so the button row does not move when a page has more or less
    // to show.
    pageArea->setFixedHeight(static_cast<int>(OnboardingView::pageHeight));
    auto* page = new QVBoxLayout(pageArea);
    const int inset = static_cast<int>(OnboardingView::pageSideInset);
    page->setContentsMargins(inset, 0, inset, 0);
    page->setSpacing(static_cast<int>(OnboardingView::pageSpacing));
    addPage(page);
    body->addWidget(pageArea);
    if (stepChanged) {
        fadeIn(pageArea);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(static_cast<int>(OnboardingView::buttonRowSideInset), 0,
                                static_cast<int>(OnboardingView::buttonRowSideInset),
                                static_cast<int>(OnboardingView::buttonRowBottomInset));
    if (view_->showsBack()) {
        auto* back = new QPushButton(literalText(OnboardingView::backTitle));
        back->setObjectName(QStringLiteral("OnboardingBack"));
        styleButton(*back, OnboardingView::backStyle, ControlSize::regular);
        // The view moves first, because rebuild reads the step from it. The rebuild replaces the
        // page that holds the clicked button, so the handler must not use that button afterwards.
        connect(back, &QPushButton::clicked, this, [this] {
            view_->prev();
            rebuild();
        });
        buttons->addWidget(back);
    }
    buttons->addStretch();
    auto* next = new QPushButton(literalText(view_->nextTitle()));
    next->setObjectName(QStringLiteral("OnboardingNext"));
    next->setDefault(true);
    styleButton(*next, OnboardingView::nextStyle, ControlSize::regular);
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

void OnboardingWindow::fadeIn(QWidget* pageArea) {
    // Starts fully transparent, before the animation runs, so that the page does not flash at full
    // opacity. The page area owns the effect once it is set, and setting a null effect at the end
    // deletes it.
    auto* effect = new QGraphicsOpacityEffect(pageArea);
    effect->setOpacity(0);
    pageArea->setGraphicsEffect(effect);
    // A child of the page area: if a rebuild deletes the page in the middle of a fade, the
    // animation goes with it.
    auto* fade = new QPropertyAnimation(effect, "opacity", pageArea);
    // The view gives seconds and Qt takes milliseconds: 0.25 becomes 250.
    fade->setDuration(static_cast<int>(OnboardingView::pageTransitionDuration * 1000));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Slow at both ends: after a quarter of the time the opacity is 2 * 0.25 * 0.25 = 0.125, and
    // at half time it is 0.5.
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    // Without the effect once it has run, the page draws as every other widget does.
    connect(fade, &QPropertyAnimation::finished, pageArea,
            [pageArea] { pageArea->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Fills the page from top to bottom: symbol, title, body text, the extras of the welcome step,
// then the step's action and footnote where it has them. It expects an empty layout whose margins
// and spacing rebuild has already set.
void OnboardingWindow::addPage(QVBoxLayout* page) {
    const auto step = view_->currentStep();
    const auto description = OnboardingView::page(step);
    // The layout's spacing goes only between widgets, never after a leading spacer.
    page->addSpacing(static_cast<int>(description.spaceAboveSymbol));

    // The page is built anew in a new palette, so its colours are worked out once here.
    const QColor symbolColor = systemSymbolColor(description.symbolColor, palette());
    // Without an end colour the gradient runs from the symbol's colour to itself, which gives a
    // flat fill.
    auto* symbol = new GradientSymbol(description.symbol, description.symbolPointSize, symbolColor,
                                      description.symbolGradientEnd
                                          ? systemSymbolColor(*description.symbolGradientEnd, palette())
                                          : symbolColor);
    symbol->setObjectName(QStringLiteral("OnboardingSymbol"));
    page->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* title = new QLabel(QString::fromStdString(description.title));
    title->setObjectName(QStringLiteral("OnboardingTitle"));
    title->setTextFormat(Qt::PlainText);
    // Starts from the application's font for labels and takes size and weight from the style; bold
    // is set afterwards so that it wins over the style's weight.
    QFont titleFont = textStyleFont(description.titleStyle, QApplication::font(title));
    titleFont.setBold(true);
    title->setFont(titleFont);
    page->addWidget(title, 0, Qt::AlignHCenter);

    auto* body = wrapped(QString::fromStdString(description.body), description.bodyMaxWidth);
    setSecondaryStyle(*body);
    page->addWidget(body, 0, Qt::AlignHCenter);

    if (step == OnboardingView::Step::welcome) {
        page->addWidget(tertiary(wrapped(QString::fromUtf8(WelcomeStep::welcomeNote),
                                         OnboardingView::welcomeNoteWidth, OnboardingView::noteStyle)),
                        0, Qt::AlignHCenter);
        page->addSpacing(static_cast<int>(OnboardingView::featurePillRowTopPadding));
        auto* pills = new QHBoxLayout;
        pills->setSpacing(static_cast<int>(OnboardingView::featurePillSpacing));
        // Equal stretches before and after the pills keep the row centred, however many pills
        // there are.
        pills->addStretch();
        for (const auto& pill : WelcomeStep::featurePills) {
            auto* column = new QVBoxLayout;
            column->setSpacing(static_cast<int>(OnboardingView::featurePillInnerSpacing));
            const QFont iconFont = textStyleFont(OnboardingView::featurePillIconStyle, font());
            // Sized by the line height of the icon's text style, so the symbol grows and shrinks
            // with the font.
            auto* icon = new SymbolLabel(pill.icon, QFontMetricsF(iconFont).height());
            icon->setColor(accentColor(palette()));
            column->addWidget(icon, 0, Qt::AlignHCenter);
            auto* label = new QLabel(QString::fromUtf8(pill.label));
            label->setTextFormat(Qt::PlainText);
            setTextStyle(*label, OnboardingView::featurePillLabelStyle);
            setSecondaryStyle(*label);
            column->addWidget(label, 0, Qt::AlignHCenter);
            pills->addLayout(column);
        }
        pills->addStretch();
        page->addLayout(pills);
        page->addWidget(tertiary(wrapped(QString::fromUtf8(WelcomeStep::welcomeFooter),
                                         OnboardingView::welcomeNoteWidth, OnboardingView::noteStyle)),
                        0, Qt::AlignHCenter);
    }

    // Asked anew at each rebuild, so a button can give way to a label once the view reports
    // another kind. A kind that is neither label nor button adds nothing.
    const auto action = view_->action(step);
    if (action.kind == OnboardingView::Action::Kind::label) {
        auto* done = new SymbolLabel(OnboardingView::grantedSymbol, QFontMetricsF(font()).height(),
                                     QString::fromStdString(action.text));
        // Its text and symbol in one colour, readable as text.
        done->setColor(systemTextColor(OnboardingView::grantedColor, palette()));
        QFont bold = done->font();
        bold.setBold(true);
        done->setFont(bold);
        page->addWidget(done, 0, Qt::AlignHCenter);
    } else if (action.kind == OnboardingView::Action::Kind::button) {
        auto* button = new QPushButton(literalText(action.text));
        button->setObjectName(QStringLiteral("OnboardingAction"));
        styleButton(*button, action.style, OnboardingView::actionControlSize);
        // Redraws straight after the action, to show what it changed at once. A change the view
        // reports later arrives through the onChange callback.
        connect(button, &QPushButton::clicked, this, [this] {
            view_->performAction();
            rebuild();
        });
        page->addWidget(button, 0, Qt::AlignHCenter);
    }
    // A step without a footnote yields nothing here. The default width is what the side insets
    // leave over: a window of 520 with insets of 40 gives 440.
    if (const auto note = OnboardingView::footnote(step)) {
        // Without a width limit the footnote takes the page's whole width.
        const double width =
            note->maxWidth.value_or(OnboardingView::windowWidth - 2 * OnboardingView::pageSideInset);
        page->addWidget(tertiary(wrapped(QString::fromStdString(note->text), width, OnboardingView::noteStyle,
                                         note->centred)),
                        0, note->centred ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    // Takes up the height left in the fixed page area, so that the content stays together at the
    // top instead of spreading out.
    page->addStretch();
}

} // namespace korvane
