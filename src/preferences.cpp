#include "src/preferences.h"

namespace korva {

QHash<QString, std::optional<QString>> Preferences::valeurs;
plateforme::Canal *Preferences::canal = nullptr;

QCoro::Task<void> Preferences::charger(plateforme::Canal &canalHote)
{
    canal = &canalHote;
    const QStringList cles{QStringLiteral("theme"), QStringLiteral("derniereBoutique")};
    for (const QString &cle : cles) {
        std::optional<QString> valeur;
        try {
            const QVariant reponse = co_await canalHote.appeler(QStringLiteral("preference"), cle);
            if (reponse.typeId() == QMetaType::QString)
                valeur = reponse.toString();
        } catch (const plateforme::ErreurAppel &) {
        } catch (const plateforme::ErreurSansGestionnaire &) {
        }
        valeurs.insert(cle, valeur);
    }
}

std::optional<QString> Preferences::lire(const QString &cle) { return valeurs.value(cle); }

QCoro::Task<void> Preferences::retenir(QString cle, QString valeur)
{
    const auto actuelle = valeurs.constFind(cle);
    if (actuelle != valeurs.constEnd() && actuelle.value() == valeur)
        co_return;
    valeurs.insert(cle, valeur);
    if (!canal)
        co_return;
    try {
        // GCC 12 mishandles string literals in brace lists inside coroutines: build the map first.
        QVariantMap argument;
        argument.insert(QStringLiteral("cle"), cle);
        argument.insert(QStringLiteral("valeur"), valeur);
        co_await canal->appeler(QStringLiteral("retenir"), argument);
    } catch (const plateforme::ErreurAppel &) {
        // The new value stays in memory; the next run loads whatever the host kept.
    }
}

void Preferences::reinitialiser()
{
    valeurs.clear();
    canal = nullptr;
}

} // namespace korva
