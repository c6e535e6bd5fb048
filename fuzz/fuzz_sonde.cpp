// The probe's answer as the host hands it over (the engine's text, JSON text inside JSON text,
// a value that is not text, nothing, a failed call), through SiteWindows::executer, decoder and
// the page model's update rules, from a state chosen by the first byte.
#include "fuzz/fuzz_commun.h"
#include "fuzz/site_fuzz.h"

namespace {

using korva::PhaseSite;

const QString pageCompte = QStringLiteral(
    R"({"phase":"compte","theme":"dark","choisi":null,"haut":[8,18,38],"bas":[8,18,38]})");

// The phase a map's "phase" member stands for.
PhaseSite phaseDe(const QVariantMap &carte)
{
    const QVariant p = carte.value(QStringLiteral("phase"));
    if (p.typeId() == QMetaType::QString && p.toString() == QStringLiteral("boutique"))
        return PhaseSite::boutique;
    if (p.typeId() == QMetaType::QString && p.toString() == QStringLiteral("compte"))
        return PhaseSite::compte;
    return PhaseSite::chargement;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    preparerFuzz();
    if (taille < 1)
        return 0;
    const uint8_t choix = donnees[0];
    const QString texte = texteDe(donnees + 1, taille - 1);

    BancFuzz banc;
    korva::SiteWindows &site = *banc.site;
    if (choix & 1) {
        banc.repondre(BancFuzz::Genre::texte, pageCompte);
        banc.sonder();
        EXIGER(site.pagePrete && site.phase == PhaseSite::compte);
    }
    if (choix & 2) {
        QVariantMap pret;
        pret.insert(QStringLiteral("evenement"), QStringLiteral("pret"));
        EXIGER(banc.mener(banc.canal.appelerProgramme(QStringLiteral("etat"), pret))->fini);
    }
    if (choix & 4)
        site.chargementEchoue();
    if (choix & 8)
        site.abandonner();
    banc.horloge.avancer((choix & 16) ? 2'000'000 : 100'000);

    // The reply under test.
    BancFuzz::Genre genre = BancFuzz::Genre::texte;
    QVariant valeur = texte;
    switch ((choix >> 5) & 3) {
    case 2:
        if (const auto v = valeurJson(texte); v && v->typeId() != QMetaType::QString) {
            genre = BancFuzz::Genre::valeur;
            valeur = *v;
        }
        break;
    case 3:
        genre = (choix & 128) ? BancFuzz::Genre::echec : BancFuzz::Genre::rien;
        break;
    default:
        break;
    }
    banc.repondre(genre, valeur);

    const EtatSite avant = EtatSite::de(site);
    const int notificationsAvant = banc.notifications;
    const qsizetype scriptsAvant = banc.scripts.size();
    const bool enPause = site.enEchec && site.dateEchec && banc.horloge.maintenant() - *site.dateEchec < 1'500'000;
    banc.sonder();
    const EtatSite apres = EtatSite::de(site);

    // Sampled colours are always opaque; a probe never counts as a failure.
    EXIGER(qAlpha(site.couleurHaut) == 255 && qAlpha(site.couleurBas) == 255);
    EXIGER(apres.generation == avant.generation && apres.dateEchec == avant.dateEchec);
    EXIGER(apres.composantManquant == avant.composantManquant && !apres.ferme);
    // Within 1.5 s of a failure no script goes out; otherwise exactly one.
    EXIGER(banc.scripts.size() == scriptsAvant + (enPause ? 0 : 1));
    if (banc.scripts.size() > scriptsAvant)
        EXIGER(banc.scripts.last() == korva::Site::scriptSonde);

    // A change is notified exactly once, and only an answer that decodes to a map changes anything.
    if (apres == avant) {
        EXIGER(banc.notifications == notificationsAvant);
    } else {
        EXIGER(banc.notifications == notificationsAvant + 1);
        EXIGER(genre == BancFuzz::Genre::texte);
        const QVariant decode = korva::Site::decoder(korva::Site::decoder(valeur));
        EXIGER(decode.typeId() == QMetaType::QVariantMap);
        EXIGER(site.pagePrete && !site.enEchec && !site.rechargement);
        EXIGER(site.phase == phaseDe(decode.toMap()));
        if (!avant.pagePrete || avant.enEchec)
            EXIGER(site.phase != PhaseSite::chargement && !site.reseauAbsent);
    }
    if (site.phase != PhaseSite::inconnue)
        EXIGER(site.pagePrete || site.enEchec);

    // The same answer again changes nothing and notifies nobody.
    const int notificationsApres = banc.notifications;
    banc.sonder();
    EXIGER(EtatSite::de(site) == apres);
    EXIGER(banc.notifications == notificationsApres);

    // Once disposed, a probe neither runs nor notifies.
    site.dispose();
    const qsizetype scriptsFin = banc.scripts.size();
    banc.sonder();
    EXIGER(banc.scripts.size() == scriptsFin && banc.notifications == notificationsApres);
    return 0;
}
