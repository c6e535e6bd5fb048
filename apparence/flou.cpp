/*
 * Turns a coverage mask into a tinted shadow image of the same size. The mask becomes floats from
 * 0 to 1, flouter() blurs them in place, and each result, scaled by the tint's opacity, becomes a
 * pixel's alpha.
 */
#include "apparence/flou.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace korva {

namespace {

void flouter(std::vector<float> &valeurs, int largeur, int hauteur, qreal sigma)
{
    // Written as a negation so that NaN returns too; a zero sigma would divide by zero in the
    // kernel.
    if (!(sigma > 0))
        return;
    // A sigma of 2 gives a radius of 6, hence 13 weights.
    const int rayon = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> noyau(std::size_t(2 * rayon + 1));
    float somme = 0;
    for (int i = -rayon; i <= rayon; ++i)
        somme += noyau[std::size_t(i + rayon)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    // Weights summing to 1 keep evenly covered areas at their value.
    for (float &k : noyau)
        k /= somme;
    const auto indice = [largeur](int x, int y) { return std::size_t(y) * std::size_t(largeur) + std::size_t(x); };
    std::vector<float> tampon(valeurs.size());
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x) {
            float v = 0;
            // The bounds skip samples outside the row; the weights are not rescaled, so coverage
            // fades towards the border. At x = 0 the sum starts at i = 0.
            for (int i = std::max(-rayon, -x); i <= std::min(rayon, largeur - 1 - x); ++i)
                v += noyau[std::size_t(i + rayon)] * valeurs[indice(x + i, y)];
            tampon[indice(x, y)] = v;
        }
    // The vertical pass reads the buffer the horizontal one filled, so it must come second.
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x) {
            float v = 0;
            for (int i = std::max(-rayon, -y); i <= std::min(rayon, hauteur - 1 - y); ++i)
                v += noyau[std::size_t(i + rayon)] * tampon[indice(x, y + i)];
            valeurs[indice(x, y)] = v;
        }
}

} // namespace

QImage ombreFloutee(const QImage &masque, qreal sigma, const QColor &teinte)
{
    const bool huitBits = masque.format() == QImage::Format_Alpha8 || masque.format() == QImage::Format_Grayscale8;
    const QImage huit = huitBits ? masque : masque.convertToFormat(QImage::Format_Alpha8);
    const int largeur = huit.width(), hauteur = huit.height();
    std::vector<float> valeurs(std::size_t(largeur) * std::size_t(hauteur));
    for (int y = 0; y < hauteur; ++y) {
        const uchar *ligne = huit.constScanLine(y);
        for (int x = 0; x < largeur; ++x)
            valeurs[std::size_t(y) * std::size_t(largeur) + std::size_t(x)] = ligne[x] / 255.f;
    }
    flouter(valeurs, largeur, hauteur, sigma);
    QImage image(largeur, hauteur, QImage::Format_ARGB32_Premultiplied);
    const float opacite = float(teinte.alphaF());
    for (int y = 0; y < hauteur; ++y) {
        auto *ligne = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < largeur; ++x) {
            // Rounding in the weights can push a sum slightly past 1.
            const float a = std::clamp(valeurs[std::size_t(y) * std::size_t(largeur) + std::size_t(x)] * opacite, 0.f, 1.f);
            // The image format is premultiplied, so the colour channels must be scaled by alpha
            // before being stored.
            ligne[x] = qPremultiply(qRgba(teinte.red(), teinte.green(), teinte.blue(), int(std::lround(a * 255))));
        }
    }
    return image;
}

} // namespace korva
