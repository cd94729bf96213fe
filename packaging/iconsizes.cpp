// Renders the application icon at the sizes of the hicolor icon theme for the
// install: OUTPUT/<n>x<n>/apps/<name of the source> for every size n given.
// The same source and the same Qt give the same bytes, so the build makes them
// and the repository keeps only the one drawn icon.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QStringList>

#include <cstdio>

namespace {

bool writeSize(const QImage &icon, int size, const QString &outputFolder, const QString &name)
{
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(outputFolder).arg(size);
    // Qt averages the covered source pixels when it shrinks smoothly, so the
    // thin lines of the drawing fade instead of vanishing.
    const QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImageWriter writer(folder + u'/' + name, "png");
    if (!QDir().mkpath(folder) || !writer.write(scaled)) {
        std::fprintf(stderr, "folioweld-icon-sizes: cannot write %s: %s\n", qPrintable(writer.fileName()), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: folioweld-icon-sizes ICON.png OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString outputFolder = QString::fromLocal8Bit(argv[2]);
    const QImage icon = QImage(source).convertToFormat(QImage::Format_ARGB32);
    if (icon.isNull()) {
        std::fprintf(stderr, "folioweld-icon-sizes: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size <= 0 || !writeSize(icon, size, outputFolder, QFileInfo(source).fileName())) {
            return 1;
        }
    }
    return 0;
}
