// An image control of a skinned window: a picture drawn at its natural size from the top-left
// corner or, stretched, scaled to fill the control.
#pragma once

#include <QLabel>

#include "ui/shell/skin_picture.h"

namespace osv {

class ImageControl : public QLabel {
 public:
  explicit ImageControl(QWidget* parent = nullptr);

  void setPicture(const SkinPicture& picture, bool stretched);

 protected:
  // A stretched picture is drawn from the stretch the build made for the control's size when
  // there is one: the pixels QLabel's own smooth scaling gives, without scaling at paint time.
  void paintEvent(QPaintEvent* event) override;

 private:
  const SkinPicture* picture_ = nullptr;
};

}  // namespace osv
