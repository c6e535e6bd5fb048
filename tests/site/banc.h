#pragma once

#include "plateforme/canal.h"
#include "plateforme/horloge_virtuelle.h"
#include "src/site_windows.h"
#include "tests/support/hote_factice.h"
#include "tests/support/suivi.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <ostream>

namespace korva {

inline void PrintTo(PhaseSite phase, std::ostream *flux)
{
    static const char *const noms[] = {"inconnue", "chargement", "compte", "boutique"};
    *flux << noms[static_cast<int>(phase)];
}

} // namespace korva

namespace essai {

using korva::PhaseSite;
using korva::Site;
using korva::SiteWindows;
using soutien::HoteFactice;
using Reponse = soutien::HoteFactice::Reponse;

// Every field a reader can see, so that "nothing changed" is one comparison.
struct Instantane {
    bool pagePrete = false;
    bool enEchec = false;
    bool reseauAbsent = false;
    bool rechargement = false;
    bool composantManquant = false;
    PhaseSite phase = PhaseSite::inconnue;
    std::optional<bool> themeClair;
    std::optional<bool> themeChoisi;
    QRgb couleurHaut = 0xFF081226;
    QRgb couleurBas = 0xFF081226;
    bool ferme = false;
    qint64 generation = 0;
    std::optional<qint64> dateEchec;

    static Instantane de(const Site &s)
    {
        return {s.pagePrete,  s.enEchec,     s.reseauAbsent, s.rechargement, s.composantManquant,
                s.phase,      s.themeClair,  s.themeChoisi,  s.couleurHaut,  s.couleurBas,
                s.ferme,      s.generation,  s.dateEchec};
    }
    bool operator==(const Instantane &) const = default;

    friend std::ostream &operator<<(std::ostream &flux, const Instantane &i)
    {
        const auto tri = [](const std::optional<bool> &b) { return b ? (*b ? "vrai" : "faux") : "aucun"; };
        flux << "{pagePrete " << i.pagePrete << ", enEchec " << i.enEchec << ", reseauAbsent " << i.reseauAbsent
             << ", rechargement " << i.rechargement << ", composantManquant " << i.composantManquant << ", phase ";
        korva::PrintTo(i.phase, &flux);
        flux << ", themeClair " << tri(i.themeClair) << ", themeChoisi " << tri(i.themeChoisi) << std::hex
             << ", haut 0x" << i.couleurHaut << ", bas 0x" << i.couleurBas << std::dec << ", ferme " << i.ferme
             << ", generation " << i.generation << ", dateEchec " << (i.dateEchec ? *i.dateEchec : -1) << "}";
        return flux;
    }
};

// A probe answer as the page writes it; an empty member is left out of the object.
struct Sonde {
    QString phase = QStringLiteral(R"("compte")");
    QString theme = QStringLiteral(R"("dark")");
    QString choisi = QStringLiteral("null");
    QString haut = QStringLiteral("[8,18,38]");
    QString bas = QStringLiteral("[8,18,38]");

    QString json() const
    {
        QStringList membres;
        const auto ajouter = [&membres](const char *nom, const QString &valeur) {
            if (!valeur.isEmpty())
                membres << QStringLiteral("\"%1\":%2").arg(QLatin1String(nom), valeur);
        };
        ajouter("phase", phase);
        ajouter("theme", theme);
        ajouter("choisi", choisi);
        ajouter("haut", haut);
        ajouter("bas", bas);
        return QLatin1Char('{') + membres.join(QLatin1Char(',')) + QLatin1Char('}');
    }
};

// The model on the fake host and the virtual clock, with a count of its notifications.
struct Banc {
    plateforme::HorlogeVirtuelle horloge;
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    HoteFactice hote{canal};
    std::unique_ptr<SiteWindows> site = std::make_unique<SiteWindows>(canal);
    int notifications = 0;

    Banc()
    {
        site->ajouterEcouteur([this] { ++notifications; });
        horloge.executerEnAttente(); // "demarrer" reaches the host
    }

    // Every later probe gets `reponse` (nothing when invalid); other scripts get nothing.
    void sonder(QVariant reponse)
    {
        hote.scripter(QStringLiteral("executer"), [reponse](const QVariant &script) {
            return script == QVariant(Site::scriptSonde) ? Reponse::de(reponse) : Reponse::rien();
        });
    }
    void sonder(const Sonde &s) { sonder(s.json()); }

    int sondes() const
    {
        int n = 0;
        for (const auto &a : hote.appelsDe(QStringLiteral("executer")))
            n += a.argument == QVariant(Site::scriptSonde) ? 1 : 0;
        return n;
    }

    // One tick of the probe timer, answer included.
    void tic() { horloge.avancerMs(1200); }

    // An "etat" event from the host, handled to the end.
    void evenement(const QString &nom)
    {
        hote.signaler(nom);
        horloge.executerEnAttente();
    }

    Instantane etat() const { return Instantane::de(*site); }
};

} // namespace essai
