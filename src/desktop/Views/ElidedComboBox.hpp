#pragma once

#include <QComboBox>

namespace korvane {

// A pop-up picker that shows its current entry cut with an ellipsis where the picker is too
// narrow for it, never cut mid-letter; it asks for little width of its own, so its layout or a
// fixed width decides. The entries in the open list stay whole.
class ElidedComboBox final : public QComboBox {
public:
    explicit ElidedComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvane
