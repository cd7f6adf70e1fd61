#include "Views/SymbolGlyph.hpp"

#include <map>

namespace korvane {

QString symbolGlyph(const std::string& symbolName) {
    static const std::map<std::string, QString> glyphs{
        {"dock.rectangle", QStringLiteral("▭")},
        {"plus", QStringLiteral("+")},
        {"xmark.circle.fill", QStringLiteral("✕")},
        {"gear", QStringLiteral("⚙")},
        {"power", QStringLiteral("⏻")},
        {"checkmark", QStringLiteral("✓")},
        {"checkmark.circle.fill", QStringLiteral("✔")},
        {"rectangle.split.3x1", QStringLiteral("▤")},
        {"rectangle.split.1x2", QStringLiteral("▥")},
        {"arrow.up.right.and.arrow.down.left.rectangle", QStringLiteral("⇱")},
        {"accessibility", QStringLiteral("♿")},
        {"record.circle", QStringLiteral("◉")},
        {"plus.rectangle.on.rectangle", QStringLiteral("⊞")},
        {"rectangle.3.group", QStringLiteral("▦")},
        {"display.2", QStringLiteral("▣")},
        {"hand.raised", QStringLiteral("◇")},
        {"star", QStringLiteral("★")},
        {"minus", QStringLiteral("−")},
        {"minus.circle.fill", QStringLiteral("⊖")},
        {"info.circle", QStringLiteral("ℹ")},
        {"square.stack.3d.up", QStringLiteral("❐")},
        {"keyboard", QStringLiteral("⌨")},
        {"macwindow.and.cursorarrow", QStringLiteral("⊡")},
        {"arrow.down.circle", QStringLiteral("⇓")},
        {"desktopcomputer", QStringLiteral("▢")},
        {"laptopcomputer", QStringLiteral("⌂")},
        {"gamecontroller", QStringLiteral("✜")},
        {"pencil.and.ruler", QStringLiteral("✎")},
        {"music.note", QStringLiteral("♪")},
        {"checkmark.circle", QStringLiteral("✔")},
        {"minus.circle", QStringLiteral("⊖")},
        {"xmark.circle", QStringLiteral("⊗")},
        {"eye.slash", QStringLiteral("⊘")},
        {"trash", QStringLiteral("⌦")},
    };
    const auto it = glyphs.find(symbolName);
    return it != glyphs.end() ? it->second : QString();
}

} // namespace korvane
