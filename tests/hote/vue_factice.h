#pragma once

#include "hote/vue_web.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace essai {

// Stands in for the web view component: records what the host asks and lets the test play the
// engine's part. Like the engine, it answers every script still out with nothing when deleted.
class VueFactice : public hote::VueWeb {
public:
    struct Script {
        quint64 numero;
        QString texte;
    };

    VueFactice(const hote::ParametresVue &parametres, hote::SuiviVue &suivi, QWidget *parent,
               std::shared_ptr<bool> vivante)
        : parametres(parametres), suivi(suivi), vue(new QWidget(parent)), vivante(std::move(vivante))
    {
        *this->vivante = true;
    }
    ~VueFactice() override
    {
        *vivante = false;
        repondreTout(QVariant());
        delete vue;
    }

    QWidget *widget() override { return vue; }
    void charger(const QUrl &adresse) override { chargements.push_back(adresse); }
    void recharger() override { ++rechargements; }
    void rechargerSansCache() override { ++rechargementsSansCache; }
    void arreter() override
    {
        ++arrets;
        suivi.chargementTermine(hote::IssueChargement::arrete);
    }
    void relancer() override
    {
        ++relances;
        repondreTout(QVariant());
    }
    void executer(quint64 numero, const QString &texte) override
    {
        scripts.push_back({numero, texte});
        if (reponseImmediate.isValid())
            suivi.resultatScript(numero, reponseImmediate);
    }

    void zoomer(double facteur) override { zooms.push_back(facteur); }
    void imprimer(QPrinter *imprimante, std::function<void(bool)> fin) override
    {
        impressions.push_back(imprimante);
        finImpression = std::move(fin);
    }
    void imprimerPdf(const QString &chemin, const QPageLayout &, std::function<void(bool)> fin) override
    {
        pdfs.push_back(chemin);
        finImpression = std::move(fin);
    }

    void repondreDialogue(quint64 numero, const hote::ReponseDialogue &reponse) override
    {
        reponsesDialogue.push_back({numero, reponse});
    }

    void poursuivreTelechargement(quint32 numero, bool poursuivre) override
    {
        (poursuivre ? poursuivis : annules).push_back(numero);
    }

    void executerMenu(hote::ActionMenu action) override { actionsMenu.push_back(action); }
    void remplacerMot(const QString &mot) override { motsRemplaces << mot; }
    void rechercher(const QString &texte, bool arriere, std::function<void(int, int)> resultat) override
    {
        recherches.push_back({texte, arriere});
        resultatRecherche = std::move(resultat);
    }
    void arreterRecherche() override { ++arretsRecherche; }

    void repondreTout(const QVariant &valeur)
    {
        auto restants = std::move(scripts);
        scripts.clear();
        for (const Script &s : restants)
            suivi.resultatScript(s.numero, valeur);
    }

    hote::ParametresVue parametres;
    hote::SuiviVue &suivi;
    QWidget *vue;
    std::shared_ptr<bool> vivante;
    std::vector<QUrl> chargements;
    std::vector<Script> scripts;
    int rechargements = 0;
    int rechargementsSansCache = 0;
    int arrets = 0;
    int relances = 0;
    QVariant reponseImmediate;
    std::vector<double> zooms;
    std::vector<QPrinter *> impressions;
    std::vector<QString> pdfs; // the PDF files the host asked for
    std::function<void(bool)> finImpression; // the engine's end of the print under way
    struct ReponseDonnee {
        quint64 numero;
        hote::ReponseDialogue reponse;
    };
    std::vector<ReponseDonnee> reponsesDialogue;
    std::vector<quint32> poursuivis; // held downloads let go on
    std::vector<quint32> annules;    // downloads the host cancelled
    std::vector<hote::ActionMenu> actionsMenu; // what the user picked in the page's menus
    QStringList motsRemplaces;
    struct Recherche {
        QString texte;
        bool arriere;
    };
    std::vector<Recherche> recherches;
    std::function<void(int, int)> resultatRecherche; // the engine's answer to the last search
    int arretsRecherche = 0;
};

} // namespace essai
