/*
 * Parses the window layout JSON back and holds it against the C++ tables it is made from. Both
 * windows are walked control by control, in table order, so a control missing, added or moved
 * shows up. A few values are then checked by themselves.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "editor/texts.h"
#include "editor/window_layout.h"

namespace osv::editor {
namespace {

TEST(WindowLayoutJson, CarriesEveryControlAsTheTablesHoldIt) {
  const nlohmann::json layout = nlohmann::json::parse(WindowLayoutJson());
  EXPECT_EQ(layout["twipsPerPixel"], kTwipsPerPixel);
  for (const WindowLayout* window : {&MainWindowLayout(), &ItemEditorLayout()}) {
    const nlohmann::json& shown = layout.at(std::string(window->name));
    // Asserted, since the loop indexes the JSON array by the table's positions.
    ASSERT_EQ(shown["controls"].size(), window->controls.size());
    for (std::size_t i = 0; i < window->controls.size(); ++i) {
      const Control& control = window->controls[i];
      const nlohmann::json& entry = shown["controls"][i];
      EXPECT_EQ(entry["name"], control.name);
      EXPECT_EQ(entry["caption"], control.caption);
      EXPECT_EQ(entry["place"][0], control.place.left) << control.name;
      EXPECT_EQ(entry["place"][3], control.place.height) << control.name;
      EXPECT_EQ(entry["picture"], PictureFile(control.picture)) << control.name;
      EXPECT_EQ(entry["dropReach"], control.dropReach) << control.name;
    }
    EXPECT_EQ(shown["tabOrder"].size(), window->tabOrder.size());
  }
  // A literal name, because the loop's expected value comes from PictureFile and would follow a
  // mistake there.
  EXPECT_EQ(layout["frmMain"]["controls"][0]["picture"], "banner0.jpg");
  // A carriage return breaks the line of a message; it survives the escaping.
  EXPECT_EQ(layout["messages"]["itemsSaved"], text::kItemsSaved);
}

}  // namespace
}  // namespace osv::editor
