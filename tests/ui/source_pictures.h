// The skin's picture files in resources/, read at test time with Qt's own readers: what the
// compiled-in pictures must equal.
#pragma once

#include <QImage>
#include <QImageReader>
#include <QString>

namespace osv::test {

// Image `index` of the file (an icon holds several); null when it cannot be read.
inline QImage SourcePicture(const char* file, int index = 0) {
  QImageReader reader(QStringLiteral(OSV_RESOURCES_DIR "/") + QString::fromLatin1(file));
  if (index > 0 && !reader.jumpToImage(index)) return {};
  return reader.read();
}

}  // namespace osv::test
