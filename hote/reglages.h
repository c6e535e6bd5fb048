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
    // False when the file was not written. A value that would make a file the reader refuses is
    // dropped and the file left as it was; one the disk refused is kept in memory all the same.
    bool ecrire(const QString &cle, const QString &valeur);

    QJsonValue valeur(const QString &cle) const { return contenu.value(cle); }
    bool ecrireValeur(const QString &cle, const QJsonValue &valeur);
    const QString &chemin() const { return fichier; }

private:
    std::optional<QByteArray> texteLisible() const;
    QString fichier;
    QJsonObject contenu;
};

// What a setting asked for from outside may become: "theme" is "light" or "dark", a shop name is
// cut to a sane length on a whole character; nothing for any other value or key.
std::optional<QString> valeurAdmise(const QString &cle, const QString &valeur);

// The longest shop name kept, in UTF-16 code units.
constexpr qsizetype longueurBoutiqueMaximale = 200;

} // namespace hote
