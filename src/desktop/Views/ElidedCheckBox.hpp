#pragma once

#include <QCheckBox>

namespace korvane {

// A check box whose title, plain text, is cut with an ellipsis to the width its layout gives it,
// again at every resize; it asks for its whole title but makes do with its box. Assistive
// technologies and the tooltip have the whole title.
class ElidedCheckBox final : public QCheckBox {
public:
    explicit ElidedCheckBox(QString title, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The box and the gap before the title.
    int boxWidth() const;
    void elide();

    QString title_;
};

} // namespace korvane
