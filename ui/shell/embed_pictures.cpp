// A build step: turns the skin's picture files into pixels compiled into the program, so that it
// reads and decodes no picture at run time.
//   osv_embed_pictures FROM_DIR OUT_DIR NAME PICTURE...
// PICTURE is IDENTIFIER=FILE[@WxH[,WxH...]]. The file (in FROM_DIR) is read with Qt's own readers,
// every image of it for an icon; each image is put in the format a pixmap keeps it in, and each
// WxH adds that image smooth-scaled to the size, as a label stretching it scales it. Writes
// OUT_DIR/NAME.h, declaring osv::skin::IDENTIFIER (a SkinPicture, or an array of them for a file
// of several images), and OUT_DIR/NAME.cpp, defining it.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {

struct Picture {
  QString identifier;
  QString file;
  QList<QImage> images;  // in the pixmap's format
  QList<QSize> stretches;
};

bool HasAlphaPixels(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(row[x]) != 255) return true;
    }
  }
  return false;
}

// The format a pixmap on a 32-bit screen converts the image to: opaque pictures without their
// alpha channel, the others premultiplied. Kept in it, the pixels need no conversion at run time.
QImage AsAPixmapKeepsIt(const QImage& image) {
  const bool translucent =
      image.depth() == 1 ? image.hasAlphaChannel() : image.hasAlphaChannel() && HasAlphaPixels(image);
  return image.convertToFormat(translucent ? QImage::Format_ARGB32_Premultiplied
                                           : QImage::Format_RGB32);
}

const char* FormatName(QImage::Format format) {
  return format == QImage::Format_RGB32 ? "QImage::Format_RGB32"
                                        : "QImage::Format_ARGB32_Premultiplied";
}

bool Fail(const QString& message) {
  std::fprintf(stderr, "embed_pictures: %s\n", qPrintable(message));
  return false;
}

bool Parse(const QString& argument, const QDir& from, Picture& picture) {
  static const QRegularExpression kPattern(
      QStringLiteral("^([A-Za-z][A-Za-z0-9]*)=([^@]+)(?:@(\\d+x\\d+(?:,\\d+x\\d+)*))?$"));
  const QRegularExpressionMatch match = kPattern.match(argument);
  if (!match.hasMatch()) return Fail(QStringLiteral("not IDENTIFIER=FILE[@WxH,...]: ") + argument);
  picture.identifier = match.captured(1);
  picture.file = match.captured(2);
  for (const QString& size : match.captured(3).split(u',', Qt::SkipEmptyParts)) {
    const QStringList sides = size.split(u'x');
    picture.stretches.append(QSize(sides[0].toInt(), sides[1].toInt()));
  }
  // By number: reading on from the last image of an icon gives that image again, forever.
  QImageReader reader(from.filePath(picture.file));
  for (int k = 0; k < std::max(reader.imageCount(), 1); ++k) {
    QImage image;
    if ((k > 0 && !reader.jumpToImage(k)) || !reader.read(&image)) {
      return Fail(from.filePath(picture.file) + QStringLiteral(": ") + reader.errorString());
    }
    picture.images.append(AsAPixmapKeepsIt(image));
  }
  if (picture.images.size() > 1 && !picture.stretches.isEmpty()) {
    return Fail(picture.file + QStringLiteral(": stretches are for files of one image"));
  }
  return true;
}

void WritePixels(QTextStream& out, const QString& name, const QImage& image) {
  out << "alignas(16) const std::uint32_t " << name << "[] = {";
  int column = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      out << (column++ % 8 == 0 ? "\n    " : " ")
          << QStringLiteral("0x%1,").arg(row[x], 8, 16, QChar(u'0'));
    }
  }
  out << "\n};\n";
}

QString Initialiser(const QImage& image, const QString& pixels, const QString& stretches) {
  return QStringLiteral("{%1, %2, %3, %4, %5}")
      .arg(image.width())
      .arg(image.height())
      .arg(QString::fromLatin1(FormatName(image.format())), pixels,
           stretches.isEmpty() ? QStringLiteral("{}") : stretches);
}

QString Declaration(const Picture& picture) {
  if (picture.images.size() == 1) return QStringLiteral("const SkinPicture ") + picture.identifier;
  return QStringLiteral("const std::array<SkinPicture, %1> %2")
      .arg(picture.images.size())
      .arg(picture.identifier);
}

bool Write(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(text.toUtf8()) < 0 || !file.flush()) {
    return Fail(path + QStringLiteral(": ") + file.errorString());
  }
  return true;
}

bool WriteFiles(const QDir& outDir, const QString& name, const QList<Picture>& pictures) {
  QString header;
  QTextStream h(&header);
  h << "// Generated by osv_embed_pictures from the skin's picture files; do not edit.\n"
    << "#pragma once\n\n#include <array>\n\n#include \"ui/shell/skin_picture.h\"\n\n"
    << "namespace osv::skin {\n\n";
  for (const Picture& picture : pictures) {
    h << "extern " << Declaration(picture) << ";  // " << picture.file << "\n";
  }
  h << "\n}  // namespace osv::skin\n";

  QString source;
  QTextStream s(&source);
  s << "// Generated by osv_embed_pictures from the skin's picture files; do not edit.\n"
    << "#include \"" << name << ".h\"\n\n#include <cstdint>\n\nnamespace osv::skin {\nnamespace {\n\n";
  QStringList definitions;
  for (const Picture& picture : pictures) {
    QStringList initialisers;
    for (qsizetype k = 0; k < picture.images.size(); ++k) {
      const QImage& image = picture.images[k];
      const QString pixels = picture.identifier + QStringLiteral("Pixels") +
                             (picture.images.size() > 1 ? QString::number(k) : QString());
      WritePixels(s, pixels, image);
      QStringList stretched;
      for (const QSize size : picture.stretches) {
        const QImage stretch = AsAPixmapKeepsIt(
            image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        const QString stretchPixels =
            picture.identifier + QStringLiteral("Pixels%1x%2").arg(size.width()).arg(size.height());
        WritePixels(s, stretchPixels, stretch);
        stretched.append(Initialiser(stretch, stretchPixels, {}));
      }
      QString stretches;
      if (!stretched.isEmpty()) {
        stretches = picture.identifier + QStringLiteral("Stretches");
        s << "const SkinPicture " << stretches << "[] = {" << stretched.join(QStringLiteral(", "))
          << "};\n";
      }
      initialisers.append(Initialiser(image, pixels, stretches));
    }
    definitions.append(Declaration(picture) +
                       (initialisers.size() == 1
                            ? QStringLiteral(" = ") + initialisers.first()
                            : QStringLiteral(" = {{") + initialisers.join(QStringLiteral(", ")) +
                                  QStringLiteral("}}")) +
                       QStringLiteral(";\n"));
  }
  s << "\n}  // namespace\n\n" << definitions.join(QString()) << "\n}  // namespace osv::skin\n";
  return Write(outDir.filePath(name + QStringLiteral(".h")), header) &&
         Write(outDir.filePath(name + QStringLiteral(".cpp")), source);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s FROM_DIR OUT_DIR NAME IDENTIFIER=FILE[@WxH,...]...\n", argv[0]);
    return 2;
  }
  const QDir from(QString::fromLocal8Bit(argv[1]));
  const QDir outDir(QString::fromLocal8Bit(argv[2]));
  QList<Picture> pictures;
  for (int i = 4; i < argc; ++i) {
    Picture picture;
    if (!Parse(QString::fromLocal8Bit(argv[i]), from, picture)) return 1;
    pictures.append(picture);
  }
  return WriteFiles(outDir, QString::fromLocal8Bit(argv[3]), pictures) ? 0 : 1;
}
