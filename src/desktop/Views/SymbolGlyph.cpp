#include "Views/SymbolGlyph.hpp"

#include "Platform/PendingImages.hpp"
#include "Platform/ThemeIcons.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

namespace korvane {
namespace {

// The most the symbols read are kept in: a few hundred at the sizes menus, buttons and docks draw.
constexpr qsizetype maxKeptSymbolBytes = 4 * 1024 * 1024;

struct SymbolSource {
    // The icon theme's names, best first; full-colour names come first for the symbols that also
    // stand for a dock item (a link, a stack, a widget).
    QStringList themeNames;
    // Drawn when the theme has none of them.
    char32_t glyph;
    // The theme's icon upside down: its top bar becomes a dock along the bottom.
    bool flipped = false;
};

const std::map<std::string_view, SymbolSource>& sources() {
    static const std::map<std::string_view, SymbolSource> table{
        {"accessibility", {{"preferences-desktop-accessibility-symbolic"}, U'♿'}},
        {"app.badge", {{"preferences-desktop-apps-symbolic"}, U'▣'}},
        {"arrow.down.circle", {{"folder-download-symbolic"}, U'⇓'}},
        {"arrow.up.forward.app", {{"send-to-symbolic"}, U'↗'}},
        {"arrow.up.right.and.arrow.down.left.rectangle", {{"view-restore-symbolic"}, U'⇱'}},
        {"checkmark", {{"object-select-symbolic"}, U'✓'}},
        {"checkmark.circle", {{"emblem-default-symbolic"}, U'✔'}},
        {"checkmark.circle.fill", {{"emblem-default-symbolic"}, U'✔'}},
        {"clock", {{"appointment-soon", "document-open-recent-symbolic"}, U'◷'}},
        {"desktopcomputer", {{"video-display-symbolic"}, U'▭'}},
        {"display.2", {{"video-joined-displays-symbolic"}, U'◫'}},
        {"dock.rectangle", {{"focus-top-bar-symbolic"}, U'▭', true}},
        {"eye.slash", {{"view-conceal-symbolic"}, U'⊘'}},
        {"folder", {{"folder-symbolic"}, U'▱'}},
        {"gamecontroller", {{"input-gaming-symbolic"}, U'✜'}},
        {"gear", {{"emblem-system-symbolic"}, U'⚙'}},
        {"hand.raised", {{"security-high-symbolic"}, U'⊡'}},
        {"info.circle", {{"help-about-symbolic"}, U'ℹ'}},
        {"keyboard", {{"input-keyboard-symbolic"}, U'⌨'}},
        {"laptopcomputer", {{"computer-symbolic"}, U'⌂'}},
        {"link.circle.fill", {{"web-browser", "applications-internet", "web-browser-symbolic"}, U'⊕'}},
        {"macwindow.and.cursorarrow", {{"focus-windows-symbolic"}, U'⊡'}},
        {"minus", {{"list-remove-symbolic"}, U'−'}},
        {"minus.circle", {{"dialog-error-symbolic"}, U'⊖'}},
        {"minus.circle.fill", {{"dialog-error-symbolic"}, U'⊖'}},
        {"music.note", {{"emblem-music-symbolic"}, U'♪'}},
        {"pawprint.fill", {{"face-monkey-symbolic"}, U'☺'}},
        {"pencil.and.ruler", {{"document-edit-symbolic"}, U'✎'}},
        {"plus", {{"list-add-symbolic"}, U'+'}},
        {"plus.app", {{"tab-new-symbolic"}, U'⊞'}},
        {"plus.rectangle.on.rectangle", {{"window-new-symbolic"}, U'⊞'}},
        {"power", {{"system-shutdown-symbolic"}, U'⊙'}},
        // A ring holding a dot: the theme's record icon is a plain disc.
        {"record.circle", {{"radio-checked-symbolic"}, U'◉'}},
        {"rectangle.3.group", {{"view-grid-symbolic"}, U'▦'}},
        {"rectangle.inset.filled.badge.record", {{"screen-shared-symbolic"}, U'▣'}},
        {"rectangle.split.1x2", {{"view-continuous-symbolic"}, U'▤'}},
        {"rectangle.split.3x1", {{"view-dual-symbolic"}, U'▥'}},
        {"square.grid.2x2", {{"folder", "folder-symbolic"}, U'⊞'}},
        {"square.on.square", {{"focus-windows-symbolic"}, U'❐'}},
        {"square.stack.3d.up", {{"view-paged-symbolic"}, U'❐'}},
        {"trash", {{"user-trash-symbolic"}, U'⌦'}},
        {"tray", {{"folder-drag-accept-symbolic"}, U'⊔'}},
        {"tray.full", {{"folder-drag-accept", "folder-drag-accept-symbolic"}, U'⊔'}},
        {"xmark.circle", {{"process-stop-symbolic"}, U'⊗'}},
        {"xmark.circle.fill", {{"process-stop-symbolic"}, U'✖'}},
    };
    return table;
}

QFont glyphFont(int side) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(side);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// The glyph centred in a `side` square; null when the font lacks it (another font's stand-in or
// an empty box is no symbol).
QImage glyphImage(char32_t glyph, int side) {
    const QFont font = glyphFont(side);
    if (!QFontMetricsF(font).inFontUcs4(glyph)) {
        return {};
    }
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&glyph, 1));
    return image;
}

// The theme's image for the symbol, else its glyph; nullopt while the theme's is being read.
std::optional<QImage> readSymbol(const SymbolSource& source, int side) {
    for (const QString& themeName : source.themeNames) {
        const std::optional<QImage> image = ThemeIcons::image(themeName, side);
        if (!image) {
            return std::nullopt; // a better name may still come: the next ones wait for it
        }
        if (!image->isNull()) {
            // An icon drawn for small sizes only comes out smaller than asked: scaled up to fill.
            const QImage filled = image->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            return source.flipped ? filled.mirrored(false, true) : filled;
        }
    }
    return glyphImage(source.glyph, side);
}

} // namespace

QImage symbolImage(std::string_view name, int side) {
    const auto it = sources().find(name);
    if (it == sources().end() || side <= 0) {
        return {};
    }
    // Symbols are drawn at every repaint of what shows them: each is read once per size and theme.
    // Until the theme's image has arrived its glyph stands in, and is not kept.
    static PendingImages<std::tuple<QString, std::string_view, int>> drawn(
        maxKeptSymbolBytes, std::numeric_limits<std::size_t>::max());
    const auto key = std::tuple(QIcon::themeName(), it->first, side);
    if (const auto* kept = drawn.find(key)) {
        return **kept;
    }
    std::optional<QImage> read = readSymbol(it->second, side);
    if (!read) {
        return glyphImage(it->second.glyph, side);
    }
    drawn.arrived(key, *read);
    return *read;
}

QImage tintedSymbolImage(std::string_view name, int side, const QColor& color) {
    const QImage shape = symbolImage(name, side).convertToFormat(QImage::Format_ARGB32);
    if (shape.isNull()) {
        return {};
    }
    // A stroke thinner than a pixel, or one falling between two rows, covers no pixel whole: its
    // strongest pixel would show a fraction of the colour and an enabled symbol would look
    // disabled. The coverage is stretched so that the strongest pixel takes the full colour.
    int strongest = 0;
    for (int y = 0; y < shape.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < shape.width(); ++x) {
            strongest = std::max(strongest, qAlpha(line[x]));
        }
    }
    QImage tinted(shape.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    if (strongest == 0) {
        return tinted;
    }
    for (int y = 0; y < shape.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < shape.width(); ++x) {
            const int alpha = qAlpha(from[x]) * color.alpha() / strongest;
            to[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), alpha));
        }
    }
    return tinted;
}

QPixmap symbolPixmap(std::string_view name, double side, const QColor& color, double devicePixelRatio) {
    QPixmap pixmap = QPixmap::fromImage(
        tintedSymbolImage(name, static_cast<int>(std::lround(side * devicePixelRatio)), color));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon symbolIcon(std::string_view name, const QColor& color, const QColor& disabledColor) {
    QIcon icon;
    // The sizes buttons, menus and list rows ask for, on 1x and 2x displays. The disabled symbol is
    // drawn as disabled text is, not left to the style, which hardly fades a light symbol on a dark
    // window.
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        for (const auto& [mode, ink] :
             {std::pair{QIcon::Normal, color}, std::pair{QIcon::Disabled, disabledColor}}) {
            const QImage image = tintedSymbolImage(name, side, ink);
            if (!image.isNull()) {
                icon.addPixmap(QPixmap::fromImage(image), mode);
            }
        }
    }
    return icon;
}

} // namespace korvane
