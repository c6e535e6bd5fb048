// Paints one of the program's painters at given inputs and size into a PNG, so a person can look
// at it. Examples:
//   apercu logo --taille=132 tuile=1 telephone=0.7 carton=0.4 fleche=0 --sortie=logo.png
//   apercu logo clair=0 --taille=34 --sortie=logo-sombre-34.png
//   apercu points intensite=1 palette=sombre --taille=800x500 --sortie=points.png
//   apercu ondes premiere=0.5 seconde=0.2 --taille=132 --marge=80 --sortie=ondes.png
//   apercu ventes avance=0.9 vague=0.25 --sortie=ventes.png
//   apercu ouverture t=0.5 --taille=1280x800 --sortie=ouverture.png
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <cstdio>
#include <optional>

#include "apparence/palette.h"
#include "outils/cadre_ouverture.h"
#include "src/decorations.h"
#include "src/logo.h"

namespace {

// Gives main its exit status for a bad command line, 2, so a caller can tell it from the 1 of a
// failed write.
int usage()
{
    std::fputs("usage: apercu logo|points|ondes|ventes|ouverture [nom=valeur ...]\n"
               "              [--taille=N|LxH] [--marge=N] [--echelle=R] [--fond=clair|sombre|#RRGGBB]\n"
               "              [--sortie=fichier.png]\n"
               "  logo:      clair=1 tuile=1 telephone=1 carton=1 fleche=1 (taille 132)\n"
               "  points:    intensite=1 palette=claire|sombre (taille 800x500)\n"
               "  ondes:     premiere=0.5 seconde=0 (taille 132, drawn beyond it: use --marge)\n"
               "  ventes:    avance=1 vague=none|R opacite=1 palette=claire|sombre (taille 99x33)\n"
               "  ouverture: t=1 vague=none|R palette=claire|sombre textes=1 (taille 1280x800)\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Built before the arguments are read, because Qt takes the options it recognises itself out
    // of the list.
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty())
        return usage();
    const QString peintre = arguments.takeFirst();

    QMap<QString, QString> valeurs;
    QSize taille;
    int marge = 0;
    qreal echelle = 1;
    QString sortie = peintre + QStringLiteral(".png");
    QString fond;
    for (const QString &argument : arguments) {
        // Cut at the first equals sign, so a value may contain others; an argument without one
        // ends in the usage text.
        const qsizetype egal = argument.indexOf(u'=');
        if (egal < 0)
            return usage();
        const QString nom = argument.left(egal), valeur = argument.mid(egal + 1);
        if (nom == QLatin1String("--taille")) {
            // A single number gives a one-item list whose first and last are the same: 132 makes
            // 132 × 132, 800x500 makes 800 × 500. Text that is not a number reads as 0, which
            // leaves the size empty and brings back the painter's default below.
            const QStringList parties = valeur.split(u'x');
            taille = QSize(parties.first().toInt(), parties.last().toInt());
        } else if (nom == QLatin1String("--marge")) {
            marge = valeur.toInt();
        } else if (nom == QLatin1String("--echelle")) {
            echelle = valeur.toDouble();
        } else if (nom == QLatin1String("--sortie")) {
            sortie = valeur;
        } else if (nom == QLatin1String("--fond")) {
            fond = valeur;
        } else if (!nom.startsWith(QLatin1String("--"))) {
            // Painter inputs are kept as text and unchecked: a misspelt name is ignored and the
            // default applies. A repeated name keeps its last value.
            valeurs.insert(nom, valeur);
        } else {
            return usage();
        }
    }
    // A missing name yields an empty string, which fails to convert just as a malformed number
    // does; both give the default.
    auto reel = [&](const char *nom, qreal defaut) {
        bool ok = false;
        const qreal v = valeurs.value(QLatin1String(nom)).toDouble(&ok);
        return ok ? v : defaut;
    };
    // "none" has no case of its own: like any text that is not a number, it gives an empty
    // optional, while 0.25 gives 0.25.
    auto optionnel = [&](const char *nom) -> std::optional<qreal> {
        bool ok = false;
        const qreal v = valeurs.value(QLatin1String(nom)).toDouble(&ok);
        return ok ? std::optional<qreal>(v) : std::nullopt;
    };
    // Either spelling selects the dark palette, whichever painter is drawn. The comparison is on
    // text, so clair=0.0 stays light.
    const bool sombre = valeurs.value(QStringLiteral("palette")) == QLatin1String("sombre")
        || valeurs.value(QStringLiteral("clair")) == QLatin1String("0");
    const korva::Palette &palette = sombre ? korva::paletteSombre : korva::paletteClaire;

    // Each branch sets a default size and a closure. The closures copy their painter, which goes
    // out of scope before the drawing is done.
    std::function<void(QPainter &, QSizeF)> peindre;
    QSize tailleDefaut;
    if (peintre == QLatin1String("logo")) {
        tailleDefaut = QSize(132, 132);
        const korva::PeintreLogo p{!sombre, reel("tuile", 1), reel("telephone", 1), reel("carton", 1), reel("fleche", 1)};
        peindre = [p](QPainter &c, QSizeF s) { p.paint(c, s); };
    } else if (peintre == QLatin1String("points")) {
        tailleDefaut = QSize(800, 500);
        const korva::PeintrePoints p{reel("intensite", 1), &palette};
        peindre = [p](QPainter &c, QSizeF s) { p.paint(c, s); };
    } else if (peintre == QLatin1String("ondes")) {
        tailleDefaut = QSize(132, 132);
        const korva::Ondes p{reel("premiere", 0.5), reel("seconde", 0)};
        peindre = [p](QPainter &c, QSizeF s) { p.paint(c, s); };
    } else if (peintre == QLatin1String("ventes")) {
        tailleDefaut = QSize(99, 33);
        const korva::PeintreVentes p{palette.bordure, reel("avance", 1), optionnel("vague")};
        const qreal opacite = reel("opacite", 1);
        // The opacity is set on the canvas, as the opening screen does, since it is not among the
        // painter's inputs.
        peindre = [p, opacite](QPainter &c, QSizeF s) {
            c.setOpacity(opacite);
            p.paint(c, s);
        };
    } else if (peintre == QLatin1String("ouverture")) {
        tailleDefaut = QSize(1280, 800);
        const apercu::Instant instant{reel("t", 1), optionnel("vague")};
        const bool textes = reel("textes", 1) != 0;
        peindre = [instant, &palette, textes](QPainter &c, QSizeF s) {
            apercu::peindre(c, s.toSize(), instant, palette, textes);
        };
    } else {
        return usage();
    }
    // Empty means either side is zero or less, so this covers an absent --taille as well as 0x50.
    if (taille.isEmpty())
        taille = tailleDefaut;

    // The margin is counted on both sides before scaling: size 132, margin 80 and scale 2 give
    // (132 + 160) × 2 = 584 pixels a side.
    const QSize pixels = (QSizeF(taille + QSize(2 * marge, 2 * marge)) * echelle).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that drawing stays in unscaled units and the scale only
    // adds pixels.
    image.setDevicePixelRatio(echelle);
    if (fond == QLatin1String("clair"))
        image.fill(QColor::fromRgba(korva::paletteClaire.fond));
    else if (fond == QLatin1String("sombre"))
        image.fill(QColor::fromRgba(korva::paletteSombre.fond));
    else if (!fond.isEmpty())
        image.fill(QColor::fromString(fond));
    else
        image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter canvas(&image);
        canvas.translate(marge, marge);
        peindre(canvas, QSizeF(taille));
    }
    // No format is passed, so Qt picks it from the file name's suffix.
    if (!image.save(sortie)) {
        std::fprintf(stderr, "apercu: cannot write %s\n", qPrintable(sortie));
        return 1;
    }
    std::printf("%s\n", qPrintable(sortie));
    return 0;
}
