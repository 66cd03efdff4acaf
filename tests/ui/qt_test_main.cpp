// Entry point of every window test: a headless QApplication, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/shell/fonts.h"
#include "ui/shell/window_shell.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(osv::CreateShellStyle());
  osv::InstallFontSubstitutions();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
