// The probe's answer as the engine returns it, through decoding and the page model's rules,
// from a state chosen by the first byte.
#include "fuzz/fuzz_commun.h"
#include "fuzz/site_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    preparerFuzz();
    if (taille < 1)
        return 0;
    plateforme::HorlogeVirtuelle horloge;
    SiteFuzz site(horloge);
    site.ajouterEcouteur([&] { ++site.notifications; });
    const uint8_t etat = donnees[0];
    if (etat & 1)
        site.chargementEchoue();
    if (etat & 2)
        site.abandonner();
    horloge.avancer((etat & 4) ? 2'000'000 : 100'000);
    site.reponse = texteDe(donnees + 1, taille - 1);
    site.relire();
    EXIGER(qAlpha(site.couleurHaut) == 255 && qAlpha(site.couleurBas) == 255);
    if (site.phase != korva::PhaseSite::inconnue)
        EXIGER(site.pagePrete);
    // The same answer again changes nothing and notifies nobody.
    const int avant = site.notifications;
    const auto phase = site.phase;
    site.relire();
    EXIGER(site.phase == phase);
    if (site.pagePrete && !site.enEchec)
        EXIGER(site.notifications == avant);
    site.dispose();
    return 0;
}
