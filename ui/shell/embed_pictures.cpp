// A build step: turns the skin's picture files into pixels compiled into the program, so that it
// reads and decodes no picture at run time.
//   osv_embed_pictures [--win32] FROM_DIR OUT_DIR NAME PICTURE...
// PICTURE is IDENTIFIER=FILE[@WxH[,WxH...]]. The file (in FROM_DIR) is read with Qt's own readers,
// every image of it for an icon; each image is put in the format a pixmap keeps it in, and each
// WxH adds that image smooth-scaled to the size, as a label stretching it scales it. Writes
// OUT_DIR/NAME.h, declaring osv::skin::IDENTIFIER (a SkinPicture, or an array of them for a file
// of several images), and OUT_DIR/NAME.cpp, defining it. With --win32 the pictures are for the
// Windows program, which has no Qt: win32/skin_picture.h's SkinPicture, translucent or not.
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
#include <cstring>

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
  const bool translucent = image.depth() == 1 ? image.hasAlphaChannel()
                                              : image.hasAlphaChannel() && HasAlphaPixels(image);
  return image.convertToFormat(translucent ? QImage::Format_ARGB32_Premultiplied
                                           : QImage::Format_RGB32);
}

// Which program the pictures are compiled into.
struct Flavour {
  const char* header;
  const char* opaque;
  const char* translucent;
};
constexpr Flavour kQtFlavour{"ui/shell/skin_picture.h", "QImage::Format_RGB32",
                             "QImage::Format_ARGB32_Premultiplied"};
// Both formats are a Windows 32-bit top-down bitmap's pixels as they stand.
constexpr Flavour kWin32Flavour{"win32/skin_picture.h", "false", "true"};
const Flavour* gFlavour = &kQtFlavour;

const char* FormatName(QImage::Format format) {
  return format == QImage::Format_RGB32 ? gFlavour->opaque : gFlavour->translucent;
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

// The pixels of all images, in one array: the order in the program file is then ours.
class PixelArray {
 public:
  // Appends the image; returns where its pixels begin, as an expression.
  QString add(const QImage& image) {
    const QString at = QStringLiteral("kPixels + ") + QString::number(count_);
    for (int y = 0; y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        text_ += (count_++ % 8 == 0 ? QStringLiteral("\n    ") : QStringLiteral(" ")) +
                 QStringLiteral("0x%1,").arg(row[x], 8, 16, QChar(u'0'));
      }
    }
    return at;
  }

  QString definition() const {
    return QStringLiteral("alignas(16) const std::uint32_t kPixels[] = {") + text_ +
           QStringLiteral("\n};\n");
  }

 private:
  QString text_;
  qsizetype count_ = 0;
};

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
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 ||
      !file.flush()) {
    return Fail(path + QStringLiteral(": ") + file.errorString());
  }
  return true;
}

bool WriteFiles(const QDir& outDir, const QString& name, const QList<Picture>& pictures) {
  QString header;
  QTextStream h(&header);
  h << "// Generated by osv_embed_pictures from the skin's picture files; do not edit.\n"
    << "#pragma once\n\n#include <array>\n\n#include \"" << gFlavour->header << "\"\n\n"
    << "namespace osv::skin {\n\n";
  for (const Picture& picture : pictures) {
    h << "extern " << Declaration(picture) << ";  // " << picture.file << "\n";
  }
  h << "\n}  // namespace osv::skin\n";

  // Pictures in the given order, except that a stretched picture's own pixels, which a window
  // draws only where none of its stretches fits, go to the end. The pixels a window draws then
  // lie together, and the kernel, which maps a program file's pages in around each page read,
  // maps less of the rest.
  PixelArray pixels;
  struct Pending {
    qsizetype picture;
    qsizetype image;
    QString stretches;
  };
  QList<QStringList> initialisers(pictures.size());
  QList<Pending> pending;
  QString stretchArrays;
  for (qsizetype p = 0; p < pictures.size(); ++p) {
    const Picture& picture = pictures[p];
    initialisers[p].resize(picture.images.size());
    for (qsizetype k = 0; k < picture.images.size(); ++k) {
      const QImage& image = picture.images[k];
      if (picture.stretches.isEmpty()) {
        initialisers[p][k] = Initialiser(image, pixels.add(image), {});
        continue;
      }
      QStringList stretched;
      for (const QSize size : picture.stretches) {
        const QImage stretch =
            AsAPixmapKeepsIt(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        stretched.append(Initialiser(stretch, pixels.add(stretch), {}));
      }
      const QString stretches = picture.identifier + QStringLiteral("Stretches");
      stretchArrays += QStringLiteral("const SkinPicture ") + stretches + QStringLiteral("[] = {") +
                       stretched.join(QStringLiteral(", ")) + QStringLiteral("};\n");
      pending.append({p, k, stretches});
    }
  }
  for (const Pending& later : pending) {
    const QImage& image = pictures[later.picture].images[later.image];
    initialisers[later.picture][later.image] =
        Initialiser(image, pixels.add(image), later.stretches);
  }

  QString source;
  QTextStream s(&source);
  s << "// Generated by osv_embed_pictures from the skin's picture files; do not edit.\n"
    << "#include \"" << name
    << ".h\"\n\n#include <cstdint>\n\nnamespace osv::skin {\nnamespace {\n\n"
    << pixels.definition() << stretchArrays << "\n}  // namespace\n\n";
  for (qsizetype p = 0; p < pictures.size(); ++p) {
    const QStringList& images = initialisers[p];
    s << Declaration(pictures[p]) << " = "
      << (images.size() == 1
              ? images.first()
              : QStringLiteral("{{") + images.join(QStringLiteral(", ")) + QStringLiteral("}}"))
      << ";\n";
  }
  s << "\n}  // namespace osv::skin\n";
  return Write(outDir.filePath(name + QStringLiteral(".h")), header) &&
         Write(outDir.filePath(name + QStringLiteral(".cpp")), source);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--win32") == 0) {
    gFlavour = &kWin32Flavour;
    --argc;
    ++argv;
  }
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s [--win32] FROM_DIR OUT_DIR NAME IDENTIFIER=FILE[@WxH,...]...\n",
                 argv[0]);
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
