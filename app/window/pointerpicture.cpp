#include "pointerpicture.h"

#include "app/core/failure.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

namespace folioweld::app {
namespace {

constexpr int s_headerSize = 6 + 16; // the directory header and its first entry
constexpr quint16 s_iconType = 1;
constexpr quint16 s_cursorType = 2;

quint16 word(const QByteArray &data, int offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

Failure unreadable(const QString &path, const QString &reason)
{
    return Failure(QStringLiteral("The pointer picture %1 cannot be read: %2.").arg(path, reason));
}

} // namespace

QCursor loadPointerPicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw unreadable(path, file.errorString());
    }
    QByteArray data = file.readAll();
    const quint16 type = data.size() >= s_headerSize ? word(data, 2) : 0;
    if (type != s_iconType && type != s_cursorType) {
        throw unreadable(path, QStringLiteral("it is not a cursor or icon file"));
    }
    const bool cursor = type == s_cursorType;
    const QPoint hotSpot = cursor ? QPoint(word(data, 10), word(data, 12)) : QPoint(-1, -1);
    if (cursor) {
        // The image reader knows icons; a cursor differs in its type and in
        // keeping the hot spot where an icon keeps its planes and bit count.
        qToLittleEndian<quint16>(s_iconType, data.data() + 2);
        qToLittleEndian<quint16>(1, data.data() + 10);
        qToLittleEndian<quint16>(32, data.data() + 12);
    }
    const QImage image = QImage::fromData(data, "ICO");
    if (image.isNull()) {
        throw unreadable(path, QStringLiteral("its picture is damaged"));
    }
    return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

} // namespace folioweld::app
