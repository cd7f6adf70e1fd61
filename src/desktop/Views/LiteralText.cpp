#include "Views/LiteralText.hpp"

namespace korvane {

QString literalText(const QString& text) {
    QString escaped = text;
    // "&&" is how those widgets spell one "&" that marks nothing.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

QString literalText(std::string_view text) {
    return literalText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace korvane
