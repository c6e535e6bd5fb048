/*
 * Turns the command line into an OptionsLigne, or into an error message for the user.
 * lireOptions() walks the arguments once, splits a joined "--name=value", and hands the option to
 * a small reader chosen by name. The readers share one convention: they return nothing on success
 * and a message on failure, and the first message ends the parsing.
 */
#include "service-demo/options.h"

#include <QFile>

#include <optional>

namespace demo {

namespace {

// One day, or 86,400,000 ms, which fits an int, so the casts to int below lose nothing.
constexpr qint64 delaiMaxMs = 24 * 60 * 60 * 1000;
// The error message for --script states this limit in words, so the two must change together.
constexpr qint64 tailleScriptMax = 64 * 1024;

} // namespace

QString texteAide()
{
    // Nothing ties this text to the chain of names in lireOptions(): a new option has to be added
    // in both places.
    return QStringLiteral(
        "Utilisation : korvalune-service-demo [options]\n"
        "Service web de démonstration de KorvaLune, sur 127.0.0.1 seulement.\n"
        "  --port N                 port d'écoute (0 : un port libre, par défaut)\n"
        "  --fichier-port FICHIER   y écrire le port choisi\n"
        "  --donnees DOSSIER        y garder les boutiques (sinon en mémoire seulement)\n"
        "  --lent MS                répondre à chaque requête MS millisecondes plus tard\n"
        "  --refuser-pendant MS     refuser les connexions pendant les MS premières millisecondes\n"
        "  --maintenance S:N        répondre le statut S (400 à 599) à /gestion pendant N secondes\n"
        "                           à partir de sa première demande (exemple : 404:20)\n"
"  --statut S               répondre le statut S (400 à 599) à /gestion jusqu'à ce que /_test/faute le lève\n"
        "  --script FICHIER         ajouter le contenu de FICHIER, en <script>, aux pages /gestion\n"
        "  --journal FICHIER        y ajouter une ligne par requête : heure, méthode, adresse, statut\n"
        "  --muet                   accepter les connexions sans jamais répondre\n"
        "  --muet-compte            ne jamais répondre à /api/signup ni /api/login\n"
        "  --anime                  pages avec une animation CSS\n"
        "  --rendu-differe          contenu des pages posé à la première image d'animation\n"
        "  --test                   ouvrir /_test/faute, /_test/derniere-requete et /_test/rapport\n"
        "  --aide                   afficher cette aide\n");
}

std::variant<OptionsLigne, QString> lireOptions(const QStringList &arguments)
{
    OptionsLigne options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString nom = arguments.at(i);
        std::optional<QString> valeurJointe;
        const qsizetype egal = nom.indexOf(QLatin1Char('='));
        // The split is at the first "=", so later ones stay in the value: "--journal=a=b" gives
        // "a=b". Without "=", egal is -1 and the name stays whole.
        if (nom.startsWith(QLatin1String("--")) && egal > 0) {
            valeurJointe = nom.mid(egal + 1);
            nom = nom.left(egal);
        }

        // Takes the joined value if there is one, else the next argument. Moving i forward keeps
        // the loop from reading that argument as an option, so a reader must call this just once.
        auto valeur = [&]() -> std::optional<QString> {
            if (valeurJointe)
                return valeurJointe;
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments.at(++i);
        };
        auto entier = [&](qint64 maximum, int &cible) -> std::optional<QString> {
            const std::optional<QString> texte = valeur();
            if (!texte)
                return QStringLiteral("%1 attend un nombre").arg(nom);
            bool ok = false;
            const qint64 n = texte->toLongLong(&ok);
            // Text that is not a number, or one too big for 64 bits, leaves ok false. The target
            // is written only after the check, so a refused value changes nothing.
            if (!ok || n < 0 || n > maximum)
                return QStringLiteral("%1 attend un nombre entre 0 et %2, pas « %3 »")
                    .arg(nom).arg(maximum).arg(*texte);
            cible = static_cast<int>(n);
            return std::nullopt;
        };
        auto chemin = [&](QString &cible) -> std::optional<QString> {
            const std::optional<QString> texte = valeur();
            // "--journal=" is refused like a missing value, so an empty path cannot be set by
            // mistake.
            if (!texte || texte->isEmpty())
                return QStringLiteral("%1 attend un chemin").arg(nom);
            cible = *texte;
            return std::nullopt;
        };
        auto maintenance = [&](Maintenance &cible) -> std::optional<QString> {
            const std::optional<QString> texte = valeur();
            const QStringList parties = texte ? texte->split(QLatin1Char(':')) : QStringList();
            bool statutLu = false;
            bool dureeLue = false;
            // value() gives an empty string where a part is missing, so "404" alone fails the
            // number check instead of reading past the list.
            const int statut = parties.value(0).toInt(&statutLu);
            const qint64 secondes = parties.value(1).toLongLong(&dureeLue);
            if (parties.size() != 2 || !statutLu || !dureeLue || statut < 400 || statut > 599 || secondes < 1
                || secondes * 1000 > delaiMaxMs)
                return QStringLiteral("%1 attend un statut de 400 à 599 et une durée en secondes, comme 404:20")
                    .arg(nom);
            // The duration is typed in seconds and kept in milliseconds: 404:20 gives status 404
            // and 20,000 ms.
            cible = Maintenance{statut, static_cast<int>(secondes * 1000)};
            return std::nullopt;
        };
        auto script = [&](std::string &cible) -> std::optional<QString> {
            QString fichier;
            if (const auto erreur = chemin(fichier))
                return erreur;
            QFile f(fichier);
            // The size is looked at before reading, so an oversized file is not loaded. Exactly
            // 65,536 bytes still pass.
            if (!f.open(QIODevice::ReadOnly) || f.size() > tailleScriptMax)
                return QStringLiteral("%1 : impossible de lire « %2 » (64 Kio au plus)").arg(nom, fichier);
            // The content is kept from here on, so later edits to the file have no effect until a
            // restart.
            cible = f.readAll().toStdString();
            return std::nullopt;
        };
        auto drapeau = [&](bool &cible) -> std::optional<QString> {
            // "--muet=0" is refused; accepting it would switch the option on, against what the
            // user typed.
            if (valeurJointe)
                return QStringLiteral("%1 ne prend pas de valeur").arg(nom);
            cible = true;
            return std::nullopt;
        };

        std::optional<QString> erreur;
        OptionsService &s = options.service;
        if (nom == QLatin1String("--port"))
            erreur = entier(65535, s.port);
        else if (nom == QLatin1String("--fichier-port"))
            erreur = chemin(options.fichierPort);
        else if (nom == QLatin1String("--donnees"))
            erreur = chemin(s.dossierDonnees);
        else if (nom == QLatin1String("--lent"))
            erreur = entier(delaiMaxMs, s.fautes.lentMs);
        else if (nom == QLatin1String("--refuser-pendant"))
            erreur = entier(delaiMaxMs, s.refuserPendantMs);
        else if (nom == QLatin1String("--maintenance"))
            erreur = maintenance(s.maintenance);
        else if (nom == QLatin1String("--script"))
            erreur = script(s.fautes.page.script);
        else if (nom == QLatin1String("--statut")) {
            // entier() checks the range from 0 to 599, and the lower bound follows here, so 200 is
            // refused as well as 0. The field is already set by then, but the error below discards
            // the options.
            erreur = entier(599, s.fautes.statut);
            if (!erreur && s.fautes.statut < 400)
                erreur = QStringLiteral("%1 attend un statut de 400 à 599").arg(nom);
        }
        else if (nom == QLatin1String("--journal"))
            erreur = chemin(s.journal);
        else if (nom == QLatin1String("--muet"))
            erreur = drapeau(s.fautes.muet);
        else if (nom == QLatin1String("--muet-compte"))
            erreur = drapeau(s.fautes.muetCompte);
        else if (nom == QLatin1String("--anime"))
            erreur = drapeau(s.fautes.page.anime);
        else if (nom == QLatin1String("--rendu-differe"))
            erreur = drapeau(s.fautes.page.renduDiffere);
        else if (nom == QLatin1String("--test"))
            erreur = drapeau(s.modeTest);
        else if (nom == QLatin1String("--aide") || nom == QLatin1String("--help") || nom == QLatin1String("-h"))
            erreur = drapeau(options.aide);
        else
            erreur = QStringLiteral("option inconnue : %1").arg(arguments.at(i));
        // Options are applied as they come, so a repeated one takes its last value. --aide does
        // not stop the walk: a wrong option after it still gives an error instead of the help.
        if (erreur)
            return *erreur;
    }
    return options;
}

} // namespace demo
