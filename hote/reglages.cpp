#include "hote/reglages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace hote {

namespace {
constexpr qint64 tailleMaximale = 1 << 20; // a settings file is a few hundred bytes; refuse junk
}

Reglages::Reglages(QString chemin) : fichier(std::move(chemin))
{
    QFile f(fichier);
    if (f.size() > tailleMaximale || !f.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(f.readAll());
    if (document.isObject())
        contenu = document.object();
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
    contenu.insert(cle, valeur);
    return enregistrer();
}

bool Reglages::enregistrer()
{
    QDir().mkpath(QFileInfo(fichier).absolutePath());
    // Never write what the reader refuses: indentation grows with the square of any nesting a
    // damaged file brought in, so such a file goes out compact, or failing that with its texts only.
    QByteArray texte = QJsonDocument(contenu).toJson(QJsonDocument::Indented);
    if (texte.size() > tailleMaximale)
        texte = QJsonDocument(contenu).toJson(QJsonDocument::Compact);
    if (texte.size() > tailleMaximale) {
        QJsonObject textes;
        for (auto it = contenu.begin(); it != contenu.end(); ++it)
            if (it.value().isString())
                textes.insert(it.key(), it.value());
        texte = QJsonDocument(textes).toJson(QJsonDocument::Compact);
    }
    QSaveFile f(fichier);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(texte);
    return f.commit();
}

} // namespace hote
