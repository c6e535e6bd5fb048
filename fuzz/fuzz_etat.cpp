// Calls from the host through the channel to the page model's handler: a run of up to eight calls,
// each a method name and an argument (JSON when it parses, else text; absent when empty), separated
// by NUL bytes. After each call the model must have done exactly what that event asks, no more.
#include "fuzz/fuzz_commun.h"
#include "fuzz/site_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    preparerFuzz();
    const QStringList morceaux = texteDe(donnees, taille).split(QChar(0));

    BancFuzz banc;
    korva::SiteWindows &site = *banc.site;
    for (qsizetype i = 0; i < morceaux.size() && i < 16; i += 2) {
        const QString methode = morceaux[i];
        const QString corps = i + 1 < morceaux.size() ? morceaux[i + 1] : QString();
        QVariant argument;
        if (!corps.isEmpty())
            argument = valeurJson(corps).value_or(QVariant(corps));

        const EtatSite avant = EtatSite::de(site);
        const int notificationsAvant = banc.notifications;
        const auto issue = banc.mener(banc.canal.appelerProgramme(methode, argument));
        EXIGER(issue->fini);
        const EtatSite apres = EtatSite::de(site);
        const int notifications = banc.notifications - notificationsAvant;

        // Other method names change nothing and notify nobody; the reply is always nothing.
        if (methode != QStringLiteral("etat")) {
            EXIGER(!issue->erreur && !issue->valeur.isValid());
            EXIGER(apres == avant && notifications == 0);
            continue;
        }
        const bool carte = argument.typeId() == QMetaType::QVariantMap;
        if (!carte && argument.isValid() && argument.typeId() != QMetaType::Nullptr) {
            // Not a map: the host gets the channel's error, and the model is untouched.
            EXIGER(issue->erreur);
            EXIGER(apres == avant && notifications == 0);
            continue;
        }
        EXIGER(!issue->erreur && !issue->valeur.isValid());
        const QString evenement = argument.toMap().value(QStringLiteral("evenement")).toString();
        EtatSite attendu = avant;
        int notificationsAttendues = 1;
        if (evenement == QStringLiteral("pret")) {
            attendu.pagePrete = true;
            attendu.enEchec = false;
            attendu.rechargement = false;
            EXIGER(banc.scripts.size() > 0 && banc.scripts.last() == korva::Site::scriptSonde);
        } else if (evenement == QStringLiteral("horsLigne")) {
            attendu.pagePrete = false;
            attendu.enEchec = true;
            attendu.reseauAbsent = true;
            attendu.rechargement = false;
            attendu.generation = avant.generation + 1;
            attendu.dateEchec = banc.horloge.maintenant();
            notificationsAttendues = 2;
        } else if (evenement == QStringLiteral("composantAbsent")) {
            attendu.composantManquant = true;
        }
        EXIGER(apres == attendu);
        EXIGER(notifications == notificationsAttendues);
        banc.horloge.avancer(400'000); // now and then a probe tick falls between two events
    }

    // Once disposed, late events reach nobody.
    site.dispose();
    const int notifications = banc.notifications;
    QVariantMap pret;
    pret.insert(QStringLiteral("evenement"), QStringLiteral("pret"));
    EXIGER(banc.mener(banc.canal.appelerProgramme(QStringLiteral("etat"), pret))->fini);
    banc.horloge.avancer(3'000'000);
    EXIGER(banc.notifications == notifications);
    return 0;
}
