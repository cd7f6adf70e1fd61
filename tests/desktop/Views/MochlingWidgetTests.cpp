#include "Models/DockWidget.hpp"
#include "Views/MochlingWidget.hpp"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// The fonts that draw `text` in `font`, and how many of its glyphs are the missing-glyph box
// (glyph 0): Qt lays the text out over the font and its fontconfig fallbacks, as painting does.
struct Layout {
    QStringList families;
    int missing = 0;
};

Layout laidOut(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Layout result;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        result.families.push_back(run.rawFont().familyName());
        for (const quint32 glyph : run.glyphIndexes()) {
            result.missing += glyph == 0 ? 1 : 0;
        }
    }
    return result;
}

// A box is pixels too, so only the glyphs tell a drawn face from boxes.
TEST(MochlingWidgetTest, everyFaceOfEverySpeciesHasAGlyphForEachOfItsCharacters) {
    using Species = DockWidget::PetConfiguration::Species;
    const QFont font = MochlingWidget::faceFont(24);
    for (const Species species : Species::allCases()) {
        std::vector<std::string_view> faces;
        for (const std::string_view face : species.idleFaces()) {
            faces.push_back(face);
        }
        faces.push_back(species.happyFace());
        faces.push_back(species.sleepyFace());
        for (const std::string_view face : faces) {
            const QString text = QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
            const Layout whole = laidOut(text, font);
            EXPECT_EQ(whole.missing, 0) << face << " in " << whole.families.join(", ").toStdString();
            for (const char32_t character : text.toUcs4()) {
                const Layout alone = laidOut(QString::fromUcs4(&character, 1), font);
                EXPECT_EQ(alone.missing, 0)
                    << face << ": U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(character)
                    << " in " << alone.families.join(", ").toStdString();
            }
        }
    }
}

} // namespace
} // namespace korvane
