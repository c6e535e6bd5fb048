#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace hote {

// The host's settings file: a small JSON object, replaced whole on every write so that a crash
// mid-write never leaves half a file. A missing, unreadable or damaged file reads as empty.
class Reglages {
public:
    explicit Reglages(QString chemin);

    // The standard place: <user configuration folder>/KorvaLune/reglages.json.
    static QString cheminParDefaut();

    std::optional<QString> lire(const QString &cle) const;
    // False when the file could not be written; the value is kept in memory all the same.
    bool ecrire(const QString &cle, const QString &valeur);

    QJsonValue valeur(const QString &cle) const { return contenu.value(cle); }
    bool ecrireValeur(const QString &cle, const QJsonValue &valeur);
    const QString &chemin() const { return fichier; }

private:
    bool enregistrer();
    QString fichier;
    QJsonObject contenu;
};

} // namespace hote
