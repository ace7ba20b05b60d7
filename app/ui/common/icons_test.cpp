// Every icon the views use must be a ligature of the installed icon font:
// a name the font does not know would be drawn as its letters.
#include "app/ui/common/icons.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace veltrin::ui {
namespace {

// The number of glyphs `text` is shaped into with the icon font.
int glyphCount(const QString& text) {
    QFont font("Material Icons");
    font.setPixelSize(24);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int count = 0;
    for (const auto& run : layout.glyphRuns())
        count += int(run.glyphIndexes().size());
    return count;
}

TEST(IconsTest, EveryIconNameIsOneGlyphOfTheFont) {
    ASSERT_TRUE(iconFontAvailable()) << "the icon font is installed by scripts/bootstrap";
    for (const char* name : {"add",
                             "folder_open",
                             "folder",
                             "cloud_download",
                             "chevron_right",
                             "expand_more",
                             "error",
                             "note_add",
                             "create_new_folder",
                             "refresh",
                             "edit",
                             "remove_circle",
                             "dataset_linked",
                             "insert_drive_file",
                             "remove",
                             "visibility_off",
                             "brightness_auto",
                             "light_mode",
                             "dark_mode",
                             "arrow_back",
                             "content_copy",
                             "close",
                             "check",
                             "commit",
                             "settings",
                             "arrow_drop_down",
                             "download",
                             "check_circle",
                             "sync_problem",
                             "help"}) {
        EXPECT_EQ(glyphCount(name), 1) << name;
    }
    EXPECT_GT(glyphCount("no_such_icon"), 1);  // the check itself can fail
}

TEST(IconsTest, IconsDrawSomething) {
    const QImage image = materialIcon("add", QColor(Qt::black)).pixmap(24, 24).toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(inked, 10);
}

}  // namespace
}  // namespace veltrin::ui
