#pragma once

#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

class QLabel;

namespace korvane {

// A symbol drawn in the label's text colour (its palette's foreground), with plain text beside it
// when there is any: the host's form of a label with a system image.
class SymbolLabel : public QWidget {
public:
    // `side`: the symbol's square in pixels.
    SymbolLabel(std::string_view symbol, double side, const QString& text = {}, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    void setText(const QString& text);
    QString text() const;
    // The colour of the symbol and the text.
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    double side_;
    QLabel* text_;
};

} // namespace korvane
