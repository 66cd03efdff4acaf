// The editor program: the main window, on a save folder beside the program.
#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return app.exec();
}
