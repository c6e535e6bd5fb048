#include "apparence/typo.h"

#include <QFontDatabase>
#include <QResource>
#include <QStringList>

namespace korva {

namespace {
QString texte;
QString icones;

// The faces are stored uncompressed in the binary: registered from there in place, they are never
// copied (a face added by its file name is read into memory twice, once to register it and once
// to draw with it).
int ajouterPolice(const char *chemin)
{
    const QResource ressource(QString::fromLatin1(chemin));
    if (!ressource.isValid() || ressource.compressionAlgorithm() != QResource::NoCompression)
        return QFontDatabase::addApplicationFont(QString::fromLatin1(chemin));
    return QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char *>(ressource.data()), qsizetype(ressource.size())));
}

void chargerAutresGraisses()
{
    static const bool chargees = [] {
        for (const char *fichier : {":/polices/Inter-SemiBold.otf", ":/polices/Inter-Bold.otf"})
            ajouterPolice(fichier);
        return true;
    }();
    Q_UNUSED(chargees);
}
} // namespace

void chargerPolices()
{
    if (!texte.isEmpty())
        return;
    // The opening screen, on the first frame, sets its texts in regular and extra bold only: the
    // other weights are registered when a screen first asks for one.
    for (const char *fichier : {":/polices/Inter-Regular.otf", ":/polices/Inter-ExtraBold.otf"}) {
        const int id = ajouterPolice(fichier);
        if (id >= 0 && texte.isEmpty())
            texte = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    if (texte.isEmpty())
        texte = QStringLiteral("Sans Serif");
}

QString familleTexte()
{
    chargerPolices();
    return texte;
}

QString familleIcones()
{
    // Registering the icon set costs a few milliseconds: the opening screen, which shows no
    // icon, does not wait for it.
    static const bool charge = [] {
        const int id = ajouterPolice(":/polices/material-symbols-rounded.ttf");
        if (id >= 0)
            icones = QFontDatabase::applicationFontFamilies(id).value(0);
        return true;
    }();
    Q_UNUSED(charge);
    return icones;
}

QFont policeTexte(qreal taillePx, int graisse, qreal espacementLettres)
{
    if (graisse != QFont::Normal && graisse != QFont::ExtraBold)
        chargerAutresGraisses();
    QFont f(familleTexte());
    f.setPixelSize(qMax(1, qRound(taillePx)));
    if (taillePx != qRound(taillePx))
        f.setPointSizeF(taillePx * 72.0 / 96.0); // keep half pixels (14.5 px) on a 96 dpi screen
    f.setWeight(QFont::Weight(graisse));
    if (espacementLettres != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, espacementLettres);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont policeIcones(qreal taillePx)
{
    QFont f(familleIcones());
    f.setPixelSize(qMax(1, qRound(taillePx)));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

} // namespace korva
