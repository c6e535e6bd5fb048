#include "hote/reglages.h"

#include "contrat/canal_fenetre.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace hote {

namespace {

constexpr qint64 tailleMaximale = 1 << 20; // a settings file is a few hundred bytes; refuse junk

// The one reader, used on the file and on every text about to replace it.
std::optional<QJsonObject> lu(const QByteArray &texte)
{
    if (texte.size() > tailleMaximale)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(texte);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

Reglages::Reglages(QString chemin) : fichier(std::move(chemin))
{
    QFile f(fichier);
    if (f.size() > tailleMaximale || !f.open(QIODevice::ReadOnly))
        return;
    if (const auto objet = lu(f.readAll()))
        contenu = *objet;
}

QString Reglages::cheminParDefaut()
{
    const QString dossier = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return dossier + QStringLiteral("/KorvaLune/reglages.json");
}

std::optional<QString> Reglages::lire(const QString &cle) const
{
    const QJsonValue v = contenu.value(cle);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

bool Reglages::ecrire(const QString &cle, const QString &valeur) { return ecrireValeur(cle, valeur); }

bool Reglages::ecrireValeur(const QString &cle, const QJsonValue &valeur)
{
    const QJsonObject avant = contenu;
    contenu.insert(cle, valeur);
    const std::optional<QByteArray> texte = texteLisible();
    if (!texte) {
        // Kept in memory, it would make every later write fail the same way.
        contenu = avant;
        return false;
    }
    QDir().mkpath(QFileInfo(fichier).absolutePath());
    QSaveFile f(fichier);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(*texte);
    return f.commit();
}

// The file's next text, or nothing when the reader would refuse every form of it: the file on
// disk then stays as it was rather than losing every setting at the next start.
std::optional<QByteArray> Reglages::texteLisible() const
{
    // Indentation grows with the square of any nesting a damaged file brought in, so such a file
    // goes out compact, or failing that with its texts only.
    QByteArray texte = QJsonDocument(contenu).toJson(QJsonDocument::Indented);
    if (lu(texte))
        return texte;
    texte = QJsonDocument(contenu).toJson(QJsonDocument::Compact);
    if (lu(texte))
        return texte;
    QJsonObject textes;
    for (auto it = contenu.begin(); it != contenu.end(); ++it)
        if (it.value().isString())
            textes.insert(it.key(), it.value());
    texte = QJsonDocument(textes).toJson(QJsonDocument::Compact);
    if (lu(texte))
        return texte;
    return std::nullopt;
}

std::optional<QString> valeurAdmise(const QString &cle, const QString &valeur)
{
    if (cle == contrat::cle::theme) {
        if (valeur == contrat::theme::clair || valeur == contrat::theme::sombre)
            return valeur;
        return std::nullopt;
    }
    if (cle == contrat::cle::derniereBoutique) {
        // Qt drops a leading U+FEFF when it reads stored text back: keep none, so the name next
        // start is the one written now.
        qsizetype debut = 0;
        while (debut < valeur.size() && valeur.at(debut) == QChar::ByteOrderMark)
            ++debut;
        const QString nom = valeur.mid(debut);
        // The name comes from the server; a megabyte of it must not fill the settings file.
        qsizetype longueur = std::min(nom.size(), longueurBoutiqueMaximale);
        if (longueur < nom.size() && nom.at(longueur - 1).isHighSurrogate() && nom.at(longueur).isLowSurrogate())
            --longueur;
        return nom.left(longueur);
    }
    return std::nullopt;
}

} // namespace hote
