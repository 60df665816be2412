#include "data/SongFileUnit.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>
#include <array>

namespace {

// The media types of songs and videos, and the containers they come in whose
// own type names neither (an Ogg or Matroska file of unknown content).
constexpr std::array<QStringView, 2> SongTypePrefixes = {u"audio/", u"video/"};
constexpr std::array<QStringView, 2> SongContainers = {u"application/ogg",
                                                       u"application/x-matroska"};

bool IsSongType(const QMimeType& AType) {
    const auto names = [&AType] {
        QStringList all = AType.allAncestors();
        all.prepend(AType.name());
        return all;
    }();
    return std::any_of(names.begin(), names.end(), [](const QString& AName) {
        return std::any_of(SongTypePrefixes.begin(), SongTypePrefixes.end(),
                           [&AName](QStringView APrefix) { return AName.startsWith(APrefix); }) ||
               std::find(SongContainers.begin(), SongContainers.end(), AName) !=
                   SongContainers.end();
    });
}

} // namespace

bool IsSongFile(const QString& APath) {
    const QFileInfo info(APath);
    if (!info.isFile()) {
        return false;
    }
    return IsSongType(QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchDefault));
}
