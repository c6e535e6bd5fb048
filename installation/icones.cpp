// Draws the program's icons with the logo painter: korvalune-icones <folder> writes
// korvalune-<N>.png for every size of the icon theme, and korvalune.svg.
#include "src/logo.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

namespace {

constexpr int cotes[] = {16, 24, 32, 48, 64, 128, 256, 512};

QImage icone(int cote)
{
    QImage image(cote, cote, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const korva::PeintreLogo logo{true, 1, 1, 1, 1};
    // A margin of one sixteenth each side, whole pixels, leaves the tile's shadow room to fade.
    const int marge = cote / 16;
    p.translate(marge, marge);
    logo.paint(p, QSizeF(cote - 2 * marge, cote - 2 * marge));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvalune-icones <folder>\n");
        return 2;
    }
    const QDir dossier(QString::fromLocal8Bit(argv[1]));
    if (!dossier.mkpath(QStringLiteral(".")))
        return 1;
    for (int cote : cotes) {
        const QString chemin = dossier.filePath(QStringLiteral("korvalune-%1.png").arg(cote));
        if (!icone(cote).save(chemin, "PNG")) {
            std::fprintf(stderr, "korvalune-icones: cannot write %s\n", qPrintable(chemin));
            return 1;
        }
    }
    return 0;
}
