#include "hote/methodes_canal.h"

#include "contrat/canal_fenetre.h"
#include "hote/reglages.h"
#include "hote/schemas.h"
#include "plateforme/canal.h"

#include <QDesktopServices>
#include <QUrl>

namespace hote {

namespace {

// Only web addresses leave for the user's browser: never a file, a script or a bare path.
void ouvrirDansNavigateur(const QUrl &adresse)
{
    if (adresseWeb(adresse))
        QDesktopServices::openUrl(adresse);
}

} // namespace

MethodesCanal::MethodesCanal(plateforme::Canal &canal, Reglages &reglages, ActionsCanal actionsHote)
    : canal(canal), reglages(reglages), actions(std::move(actionsHote))
{
    using contrat::methode::afficherSite;
    using contrat::methode::couleurTitre;
    using contrat::methode::demarrer;
    using contrat::methode::executer;
    using contrat::methode::ouvrirDehors;
    using contrat::methode::preference;
    using contrat::methode::recharger;
    using contrat::methode::retenir;
    ActionsCanal *a = &actions;
    canal.definirGestionnaireHote(demarrer, [a](QVariant argument) -> QCoro::Task<QVariant> {
        a->demarrer(argument);
        co_return QVariant();
    });
    canal.definirGestionnaireHote(afficherSite, [a](QVariant argument) -> QCoro::Task<QVariant> {
        if (argument.canConvert<bool>())
            a->afficherSite(argument.toBool());
        co_return QVariant();
    });
    canal.definirGestionnaireHote(couleurTitre, [a](QVariant argument) -> QCoro::Task<QVariant> {
        bool ok = false;
        const qint64 valeur = argument.toLongLong(&ok);
        // An unsigned 32-bit ARGB carried in 64 bits: 0xFFF5F7FB does not fit a signed 32-bit one.
        if (ok)
            a->couleurTitre(QRgb(quint32(valeur)));
        co_return QVariant();
    });
    canal.definirGestionnaireHote(executer, [a](QVariant argument) -> QCoro::Task<QVariant> {
        if (argument.typeId() != QMetaType::QString)
            co_return QVariant();
        std::optional<AppelsEnCours::Reponse> reponse = a->executer(argument.toString());
        if (!reponse)
            co_return QVariant();
        // Only the reply is read after this point: the host may be gone by then.
        co_return co_await *reponse;
    });
    canal.definirGestionnaireHote(recharger, [a](QVariant) -> QCoro::Task<QVariant> {
        a->recharger();
        co_return QVariant();
    });
    canal.definirGestionnaireHote(ouvrirDehors, [](QVariant argument) -> QCoro::Task<QVariant> {
        if (argument.typeId() == QMetaType::QString)
            ouvrirDansNavigateur(QUrl(argument.toString(), QUrl::StrictMode));
        co_return QVariant();
    });
    Reglages *r = &reglages;
    canal.definirGestionnaireHote(preference, [r](QVariant argument) -> QCoro::Task<QVariant> {
        const auto valeur = r->lire(argument.toString());
        co_return valeur ? QVariant(*valeur) : QVariant();
    });
    canal.definirGestionnaireHote(retenir, [r, a](QVariant argument) -> QCoro::Task<QVariant> {
        const QVariantMap m = argument.toMap();
        const QString cle = m.value(contrat::champ::cle).toString();
        // The page and the server reach these values: only what the next start can read is kept.
        if (const auto valeur = valeurAdmise(cle, m.value(contrat::champ::valeur).toString())) {
            r->ecrire(cle, *valeur);
            if (cle == contrat::cle::theme && a->themeRetenu)
                a->themeRetenu();
        }
        co_return QVariant();
    });
}

MethodesCanal::~MethodesCanal()
{
    for (const QLatin1StringView methode : contrat::methode::hote)
        canal.retirerGestionnaireHote(methode);
}

} // namespace hote
