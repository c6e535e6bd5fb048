/*
 * Renders drawing callbacks into off-screen images and measures the result, either by probing
 * pixels and summing alpha or by comparing two images channel by channel. Both comparison
 * functions share one pixel walk, which passes each pixel's largest and summed channel difference
 * to a callback. An image can also be written out as a PNG for inspection.
 */
#include "tests/dessin/images.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>

namespace dessin {

QImage peindre(QSize taille, QPointF decalage, const std::function<void(QPainter &)> &peindre, QColor fond)
{
    QImage image(taille, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so the fill must precede any painting.
    image.fill(fond);
    QPainter p(&image);
    p.translate(decalage);
    peindre(p);
    return image;
}

QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

bool proche(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

int sommeAlpha(const QImage &image, int x, int y, int demiCote)
{
    int somme = 0;
    // The window is half-open: x = 10 with demiCote = 2 covers columns 8 to 11. Positions outside
    // the image add nothing.
    for (int i = x - demiCote; i < x + demiCote; ++i)
        for (int j = y - demiCote; j < y + demiCote; ++j)
            if (image.rect().contains(i, j))
                somme += qAlpha(image.pixel(i, j));
    return somme;
}

namespace {

template <typename F>
void parcourir(const QImage &a, const QImage &b, F &&f)
{
    // Premultiplied values make fully transparent pixels compare equal whatever their colour.
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < std::min(pa.height(), pb.height()); ++y)
        for (int x = 0; x < std::min(pa.width(), pb.width()); ++x) {
            const QRgb u = pa.pixel(x, y), v = pb.pixel(x, y);
            f(std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                        std::abs(qBlue(u) - qBlue(v)), std::abs(qAlpha(u) - qAlpha(v))}),
              std::abs(qRed(u) - qRed(v)) + std::abs(qGreen(u) - qGreen(v)) + std::abs(qBlue(u) - qBlue(v))
                  + std::abs(qAlpha(u) - qAlpha(v)));
        }
}

} // namespace

int ecartMaximal(const QImage &a, const QImage &b)
{
    // Only the overlap is walked, so a size mismatch starts at 255, the largest possible
    // difference.
    int ecart = (a.size() == b.size()) ? 0 : 255;
    parcourir(a, b, [&](int maximum, int) { ecart = std::max(ecart, maximum); });
    return ecart;
}

double ecartMoyen(const QImage &a, const QImage &b)
{
    double somme = 0;
    long n = 0;
    parcourir(a, b, [&](int, int total) {
        // Averages the four channels: differences 4, 0, 0, 0 add 1.0.
        somme += total / 4.0;
        ++n;
    });
    return n ? somme / n : 0;
}

QString ecrireArtefact(const QImage &image, const QString &nom)
{
    QString dossier = qEnvironmentVariable("KORVA_ARTEFACTS");
    if (dossier.isEmpty())
        dossier = QDir::temp().filePath(QStringLiteral("korva-artefacts"));
    QDir().mkpath(dossier);
    const QString chemin = QDir(dossier).filePath(nom + QStringLiteral(".png"));
    image.save(chemin);
    return chemin;
}

} // namespace dessin
