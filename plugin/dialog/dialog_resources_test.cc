#include "plugin/dialog/dialog_resources.h"

#include <set>

#include <gtest/gtest.h>

#include "platform/dialog.h"
#include "plugin/dialog/banner.h"
#include "plugin/dialog/dialog_ids.h"

namespace {

// Ids need to differ only within one dialog, since the handlers reach a control through its own
// page and id; a duplicate there would leave one of the two out of reach.
TEST(DialogResourcesTest, EveryControlLiesInsideItsDialogAndHasAnIdOfItsOwn) {
  const platform::ModuleResources& r = PluginResources();
  for (const auto& [number, tmpl] : r.dialogs) {
    SCOPED_TRACE(number);
    std::set<int> ids;
    for (const platform::ControlTemplate& c : tmpl.controls) {
      EXPECT_TRUE(ids.insert(c.id).second) << "id " << c.id << " twice";
      EXPECT_GE(c.x, 0) << c.id;
      EXPECT_GE(c.y, 0) << c.id;
      EXPECT_LE(c.x + c.cx, tmpl.cx) << c.id;
      // A combo box's height is its open list's, which may reach past the page.
      if (c.kind != platform::ControlKind::kComboBox) {
        EXPECT_LE(c.y + c.cy, tmpl.cy) << c.id;
      }
    }
  }
}

TEST(DialogResourcesTest, ThePagesFitTheTabControlsDisplayAndStartHidden) {
  const platform::ModuleResources& r = PluginResources();
  const platform::DialogTemplate& frame = r.dialogs.at(dialog_ids::kFrameTemplate);
  for (int number : dialog_ids::kPageTemplates) {
    const platform::DialogTemplate& page = r.dialogs.at(number);
    EXPECT_EQ(page.style & platform::WS_VISIBLE, 0u) << number;
    EXPECT_NE(page.style & platform::DS_CONTROL, 0u) << number;
    // Placed at 13, 108 pixels of the frame, a page must end inside it.
    const platform::Rect pixels = platform::DialogUnitsToPixels(0, 0, page.cx, page.cy);
    // The offset 13 is in pixels but templates are in dialog units, whose size depends on the
    // font, so both widths are converted before they are compared.
    const platform::Rect outer = platform::DialogUnitsToPixels(0, 0, frame.cx, frame.cy);
    EXPECT_LE(13 + pixels.width(), outer.width()) << number;
  }
}

TEST(DialogResourcesTest, TheBannerIsAFullBitmapOfItsOwnColours) {
  const platform::BitmapData& banner = PluginResources().bitmaps.at(dialog_ids::kBannerBitmap);
  EXPECT_EQ(banner.width, 383);
  EXPECT_EQ(banner.height, 59);
  // One byte per pixel, 22597 in all, each an index into the palette; hence the limit of 256
  // colours.
  ASSERT_EQ(banner.pixels.size(), 383u * 59u);
  EXPECT_LE(banner.palette.size(), 256u);
  std::set<std::uint8_t> used;
  std::size_t white = 0;
  for (std::uint8_t p : banner.pixels) {
    // Stops the test at a bad index, because the palette is read with it just below.
    ASSERT_LT(p, banner.palette.size());
    used.insert(p);
    if (banner.palette[p] == 0xFFFFFF) ++white;
  }
  EXPECT_GT(used.size(), 100u) << "the ground's ramp and the drawing";
  // The name's block letters and the play mark are drawn in white.
  EXPECT_GT(white, 1500u);
}

TEST(DialogResourcesTest, TheTableBecomesThisModulesResources) {
  ASSERT_TRUE(RegisterPluginResources());
  EXPECT_TRUE(RegisterPluginResources()) << "a second call changes nothing";
  EXPECT_EQ(platform::FindDialogTemplate(nullptr, dialog_ids::kFrameTemplate),
            &PluginResources().dialogs.at(dialog_ids::kFrameTemplate));
  char text[512];
  EXPECT_EQ(platform::LoadString(nullptr, dialog_ids::kHelpString, text, sizeof text), 305);
  EXPECT_STREQ(text, kExtendedFormatHelp);
}

}  // namespace
