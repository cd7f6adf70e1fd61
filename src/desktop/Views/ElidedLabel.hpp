#pragma once

#include <QLabel>

namespace korvane {

// One line of plain text cut to the label's width with an ellipsis where `mode` says, again at
// every resize; it asks for no width of its own, so the layout decides it. The whole text stays
// its tooltip.
class ElidedLabel final : public QLabel {
public:
    ElidedLabel(QString text, Qt::TextElideMode mode, QWidget* parent = nullptr);

    const QString& fullText() const { return text_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString text_;
    Qt::TextElideMode mode_;
};

} // namespace korvane
