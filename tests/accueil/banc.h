#pragma once

#include "plateforme/horloge_virtuelle.h"
#include "src/accueil.h"
#include "src/preferences.h"
#include "tests/support/hote_factice.h"
#include "tests/support/suivi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace banc {

using korva::AccueilState;
using korva::Ecran;
using plateforme::ms;

inline const char *nom(Ecran e)
{
    switch (e) {
    case Ecran::ouverture:
        return "ouverture";
    case Ecran::composantAbsent:
        return "composantAbsent";
    case Ecran::horsLigne:
        return "horsLigne";
    case Ecran::ouvertureBoutique:
        return "ouvertureBoutique";
    case Ecran::compte:
        return "compte";
    case Ecran::boutique:
        return "boutique";
    }
    return "?";
}

// What the page in the fake host's web view shows, as its probe answers it.
struct PageFactice {
    // None: the page has not loaded, and the probe gets no value back.
    std::optional<QString> phase;
    QString theme = QStringLiteral("dark");
    std::optional<QString> choisi;
    QList<int> haut{8, 18, 38};
    QList<int> bas{8, 18, 38};
    // A real page applies the theme script at once; some cases need a page that lags behind.
    bool appliqueTheme = true;
    // The answer to the account script: JSON text, or nothing.
    QVariant reponseCompte;
    bool retenirCompte = false;

    static QJsonArray tableau(const QList<int> &rvb)
    {
        QJsonArray t;
        for (int c : rvb)
            t.append(c);
        return t;
    }

    QVariant sonde() const
    {
        if (!phase)
            return {};
        QJsonObject o;
        o.insert("phase", *phase);
        o.insert("theme", theme);
        o.insert("choisi", choisi ? QJsonValue(*choisi) : QJsonValue());
        o.insert("haut", tableau(haut));
        o.insert("bas", tableau(bas));
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
};

inline QVariant reponseServeur(int statut, bool ok, const QString &nomBoutique, const QString &erreur = {})
{
    QJsonObject o;
    o.insert("s", statut);
    o.insert("ok", ok);
    o.insert("nom", nomBoutique);
    o.insert("error", erreur);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

inline QString hex(QRgb c) { return QString::number(c, 16).toUpper(); }

// A home on the virtual clock, talking to the fake host whose web view holds a PageFactice.
struct Banc {
    plateforme::HorlogeVirtuelle horloge;
    plateforme::Canal canal{"korvalune/fenetre", horloge};
    soutien::HoteFactice hote{canal};
    PageFactice page;
    std::unique_ptr<AccueilState> accueil;
    int reconstructions = 0;

    Banc() { korva::Preferences::reinitialiser(); }
    ~Banc()
    {
        accueil.reset();
        korva::Preferences::reinitialiser();
    }

    // Loads the preferences from the host, creates the home at instant 0 and draws its first frame.
    void demarrer(std::optional<QString> theme = {}, std::optional<QString> boutique = {})
    {
        hote.scripter("preference", [theme, boutique](const QVariant &cle) {
            const auto v = cle.toString() == "theme" ? theme : boutique;
            return soutien::HoteFactice::Reponse::de(v ? QVariant(*v) : QVariant());
        });
        hote.scripter("executer", [this](const QVariant &argument) { return executer(argument.toString()); });
        auto chargement = soutien::suivre(korva::Preferences::charger(canal));
        horloge.executerEnAttente();
        ASSERT_TRUE(chargement.fini());
        hote.oublier();
        accueil = std::make_unique<AccueilState>(canal);
        accueil->reconstruire = [this] { ++reconstructions; };
        accueil->apresPremiereImage();
        horloge.executerEnAttente();
    }

    soutien::HoteFactice::Reponse executer(const QString &script)
    {
        using R = soutien::HoteFactice::Reponse;
        if (script == korva::Site::scriptSonde)
            return R::de(page.sonde());
        if (script.contains("XMLHttpRequest"))
            return page.retenirCompte ? R::retenue() : R::de(page.reponseCompte);
        if (script.contains("kl_theme") && page.appliqueTheme) {
            const bool clair = script.contains("'light'");
            page.theme = clair ? QStringLiteral("light") : QStringLiteral("dark");
            page.choisi = page.theme;
        }
        return R::de(QStringLiteral("1")); // the host replies with the completion value as text
    }

    qint64 maintenantMs() const { return horloge.maintenant() / 1000; }
    // Moves the clock to `instantMs` since the home was created, firing what falls due.
    void aller(qint64 instantMs)
    {
        ASSERT_GE(ms(instantMs), horloge.maintenant());
        horloge.avancer(ms(instantMs) - horloge.maintenant());
    }
    // A host event, delivered at the present instant.
    void etat(const QString &evenement)
    {
        hote.signaler(evenement);
        horloge.executerEnAttente();
    }
    bool relance() const { return accueil->relanceAuto && accueil->relanceAuto->active(); }

    // The host's journal in readable lines; probes are left out unless asked for.
    QStringList journal(bool avecSondes = false) const
    {
        QStringList lignes;
        for (const auto &appel : hote.appels()) {
            const QString &m = appel.methode;
            if (m == "executer") {
                const QString script = appel.argument.toString();
                if (script == korva::Site::scriptSonde) {
                    if (avecSondes)
                        lignes << "sonde";
                } else if (script.contains("XMLHttpRequest")) {
                    lignes << (script.contains("\"/api/signup\"") ? "compte /api/signup" : "compte /api/login");
                } else if (script.contains("kl_theme','light'")) {
                    lignes << "theme light";
                } else if (script.contains("kl_theme','dark'")) {
                    lignes << "theme dark";
                } else if (script == korva::Site::scriptBoutique) {
                    lignes << "boutique";
                } else {
                    lignes << "executer ?";
                }
            } else if (m == "afficherSite") {
                lignes << QString("afficherSite %1").arg(appel.argument.toBool() ? "true" : "false");
            } else if (m == "couleurTitre") {
                lignes << "couleurTitre " + hex(QRgb(appel.argument.toLongLong() & 0xFFFFFFFF));
            } else if (m == "retenir") {
                const auto carte = appel.argument.toMap();
                lignes << QString("retenir %1=%2").arg(carte.value("cle").toString(), carte.value("valeur").toString());
            } else if (m == "preference" || m == "ouvrirDehors") {
                lignes << m + " " + appel.argument.toString();
            } else {
                lignes << m;
            }
        }
        return lignes;
    }
};

// A form as the account screen builds it.
inline QVariantMap formulaire(const QString &nomBoutique, bool inscription = false)
{
    QVariantMap f;
    f.insert("nom", nomBoutique);
    f.insert("code", "1234");
    if (inscription) {
        f.insert("tel", "0700000000");
        f.insert("pays", "Côte d'Ivoire");
    }
    return f;
}

inline const QString clair = hex(korva::paletteClaire.fond);
inline const QString sombre = hex(korva::paletteSombre.fond);

} // namespace banc
