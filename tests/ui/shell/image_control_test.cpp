/*
 * Paints an ImageControl and a plain QLabel under the same conditions and demands identical pixels
 * from both. A table row picks a picture, a size, the stretch flag and the enabled state; the
 * label gets the picture's full pixmap, so Qt's own painting is the reference.
 */
#include "ui/shell/image_control.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "ui/shell/skin_pictures.h"

namespace osv {
namespace {

// An image control must look exactly like the plain label that shows its picture the same way,
// whether or not the build made a stretch for its size.
TEST(ImageControl, LooksLikeAPlainLabelShowingThePicture) {
  const struct {
    const char* name;
    const SkinPicture& picture;
    QSize size;
    bool stretched;
    bool enabled;
  } cases[] = {
      {"stretched to a size the build made", skin::kPanelSheet, {262, 223}, true, true},
      {"stretched to the other sizes the build made", skin::kStripBottom, {430, 26}, true, true},
      {"stretched, disabled", skin::kStripTop, {526, 25}, true, false},
      {"stretched to its own size", skin::kBanner2, {88, 32}, true, true},
      {"stretched to a size the build did not make", skin::kPanelSheet, {200, 150}, true, true},
      {"unstretched in a larger control", skin::kBanner0, {120, 40}, false, true},
      {"unstretched, disabled", skin::kMainBackground, {175, 88}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageControl control;
    control.setPicture(c.picture, c.stretched);
    QLabel label;
    label.setPixmap(c.picture.pixmap());
    label.setScaledContents(c.stretched);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The cast gives both entries the type QLabel*, which the braced list needs to deduce its
    // element type.
    for (QLabel* shown : {static_cast<QLabel*>(&control), &label}) {
      shown->resize(c.size);
      shown->setEnabled(c.enabled);
    }
    // The pixmap keeps the picture's own size even when stretched: kPanelSheet shown at 262 x 223
    // must still report 262 x 233.
    EXPECT_EQ(control.pixmap().size(), QSize(c.picture.width, c.picture.height));
    EXPECT_EQ(control.hasScaledContents(), c.stretched);
    EXPECT_EQ(control.grab().toImage(), label.grab().toImage());
  }
}

}  // namespace
}  // namespace osv
