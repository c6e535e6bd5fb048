#include "src/preferences.h"

#include "contrat/canal_fenetre.h"

namespace korva {

QHash<QString, std::optional<QString>> Preferences::valeurs;
plateforme::Canal *Preferences::canal = nullptr;

QCoro::Task<void> Preferences::charger(plateforme::Canal &canalHote)
{
    canal = &canalHote;
    QStringList cles; // built outside a brace list, which GCC 12 mishandles inside coroutines
    cles << contrat::cle::theme << contrat::cle::derniereBoutique;
    for (const QString &cle : cles) {
        std::optional<QString> valeur;
        try {
            const QVariant reponse = co_await canalHote.appeler(contrat::methode::preference, cle);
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
        argument.insert(contrat::champ::cle, cle);
        argument.insert(contrat::champ::valeur, valeur);
        co_await canal->appeler(contrat::methode::retenir, argument);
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
