// Draws the program's icons with the logo painter, in its light form:
//     korvalune-icones <folder>
// writes korvalune-<N>.png for every size of the icon theme, korvalune.svg, and korvalune-<N>.argb
// (raw pixels) for the sizes a window icon uses.
#include "src/logo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <cmath>
#include <cstdio>

namespace {

constexpr int cotes[] = {16, 24, 32, 48, 64, 128, 256, 512};
constexpr qreal cote = 128; // the painter's design square

// The phone's outline in the painter's design square: its stroke centres and width.
constexpr qreal telephoneGauche = 31.5, telephoneHaut = 23.5, telephoneLargeur = 61, telephoneHauteur = 81;
constexpr qreal traitTelephone = 6.5;

const korva::PeintreLogo logoFini{true, 1, 1, 1, 1};

// From 32 px up: the whole mark, a sixteenth of the side free on each edge for the tile's shadow.
QImage grandeIcone(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int marge = pixels / 16;
    p.translate(marge, marge);
    logoFini.paint(p, QSizeF(pixels - 2 * marge, pixels - 2 * marge));
    return image;
}

// At 16 and 24 px the whole mark is mush: its strokes are under a pixel and fall between pixels.
// The mark is drawn larger, at the scale that puts the phone's outline on whole pixels, and the
// tile, now wider than the icon, is cut back to the icon's square with the tile's corner radius.
QImage petiteIcone(int pixels)
{
    // The phone's width in pixels: odd, so its stroke centres sit on pixel centres, and as large
    // as leaves at least a pixel and a half of tile above and below it.
    int largeur = int(std::floor((pixels - 3) * telephoneLargeur / (telephoneHauteur + traitTelephone)));
    if (largeur % 2 == 0)
        --largeur;
    const qreal echelle = largeur / telephoneLargeur;
    const qreal x = (pixels - largeur) / 2.0 - telephoneGauche * echelle;
    const qreal y = std::floor((pixels - telephoneHauteur * echelle) / 2) + 0.5 - telephoneHaut * echelle;

    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tuile;
    const qreal rayon = pixels * 28 / cote;
    tuile.addRoundedRect(QRectF(0, 0, pixels, pixels), rayon, rayon);
    p.setClipPath(tuile);
    p.translate(x, y);
    logoFini.paint(p, QSizeF(cote * echelle, cote * echelle));
    return image;
}

QImage icone(int pixels) { return pixels < 32 ? petiteIcone(pixels) : grandeIcone(pixels); }

// The scalable icon, without the tile's shadow (a blurred picture). The painter keeps finished
// layers as pictures in device pixels, on upright canvases only: the mark is drawn mirrored, as
// paths, and the file's outermost group mirrors it back.
bool ecrireSvg(const QString &chemin)
{
    QBuffer tampon;
    QSvgGenerator svg;
    svg.setOutputDevice(&tampon);
    svg.setSize(QSize(int(cote), int(cote)));
    svg.setViewBox(QRectF(0, 0, cote, cote));
    svg.setTitle(QStringLiteral("KorvaLune"));
    QPainter p;
    if (!p.begin(&svg))
        return false;
    p.setRenderHint(QPainter::Antialiasing);
    const qreal marge = cote / 16;
    p.translate(cote - marge, marge);
    p.scale(-1, 1);
    logoFini.peindreSansOmbre(p, QSizeF(cote - 2 * marge, cote - 2 * marge));
    if (!p.end())
        return false;

    QByteArray texte = tampon.data();
    const QByteArray debut = "</defs>\n", fin = "</svg>";
    const qsizetype apresDefs = texte.indexOf(debut);
    const qsizetype finSvg = texte.lastIndexOf(fin);
    if (apresDefs < 0 || finSvg < apresDefs)
        return false;
    texte.insert(finSvg, "</g>\n");
    texte.insert(apresDefs + debut.size(), QByteArray("<g transform=\"matrix(-1,0,0,1,") + QByteArray::number(cote) + ",0)\">\n");
    QFile fichier(chemin);
    return fichier.open(QIODevice::WriteOnly) && fichier.write(texte) == texte.size() && fichier.flush();
}

bool ecrireBrut(const QImage &image, const QString &chemin)
{
    QFile fichier(chemin);
    const auto octets = qint64(image.sizeInBytes());
    if (!fichier.open(QIODevice::WriteOnly) || image.bytesPerLine() != image.width() * 4
        || fichier.write(reinterpret_cast<const char *>(image.constBits()), octets) != octets || !fichier.flush()) {
        std::fprintf(stderr, "korvalune-icones: cannot write %s\n", qPrintable(chemin));
        return false;
    }
    return true;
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
    if (!dossier.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "korvalune-icones: cannot create %s\n", argv[1]);
        return 1;
    }
    for (int pixels : cotes) {
        const QImage image = icone(pixels);
        const QString chemin = dossier.filePath(QStringLiteral("korvalune-%1.png").arg(pixels));
        if (!image.save(chemin, "PNG")) {
            std::fprintf(stderr, "korvalune-icones: cannot write %s\n", qPrintable(chemin));
            return 1;
        }
        // The window's icon sizes also as raw premultiplied ARGB pixels, for the program to bundle:
        // it then shows its icon without reading any image format.
        if (pixels <= 128 && !ecrireBrut(image, dossier.filePath(QStringLiteral("korvalune-%1.argb").arg(pixels))))
            return 1;
    }
    const QString svg = dossier.filePath(QStringLiteral("korvalune.svg"));
    if (!ecrireSvg(svg)) {
        std::fprintf(stderr, "korvalune-icones: cannot write %s\n", qPrintable(svg));
        return 1;
    }
    return 0;
}
