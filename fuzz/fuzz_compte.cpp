// The account script's answer (status and body as the page reports them) through to the
// outcome and its French message.
#include "fuzz/fuzz_commun.h"
#include "fuzz/site_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    preparerFuzz();
    plateforme::HorlogeVirtuelle horloge;
    SiteFuzz site(horloge);
    site.reponse = texteDe(donnees, taille);
    QVariantMap formulaire;
    formulaire.insert(QStringLiteral("nom"), QStringLiteral("Boutique"));
    formulaire.insert(QStringLiteral("code"), QStringLiteral("1234"));
    bool fini = false;
    [&]() -> QCoro::Task<void> {
        const korva::ReponseCompte reponse = co_await site.appeler(QStringLiteral("/api/login"), formulaire);
        EXIGER(!reponse.message().isEmpty());
        if (reponse.reussie())
            EXIGER(reponse.statut >= 200 && reponse.statut <= 299);
        fini = true;
    }();
    horloge.avancer(1000);
    EXIGER(fini);
    site.dispose();
    return 0;
}
