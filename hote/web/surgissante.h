#pragma once

// The windows a page of the service opens on its own origin (a receipt, an invoice, a print
// preview): ours, in the same profile, so the user is signed in there too.

#include "plateforme/vie.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPageLayout;
class QWebEngineNewWindowRequest;
class QWebEnginePage;
class QWebEngineView;

namespace hote {
class SuiviVue;
}

namespace portee {

class GuetteurGestes;

class FenetreSurgissante : public QWidget {
public:
    // `impression` hands the page's window.print() (true) or the user's Ctrl+P (false) to the host.
    FenetreSurgissante(QWebEnginePage *page, QWidget *parent, std::function<void(FenetreSurgissante *, bool)> impression);
    // A print under way ends as failed: its window is gone.
    ~FenetreSurgissante() override;
    QWebEngineView *vue() const { return vueWeb; }
    // Lays the page out for paper into the PDF file `chemin`, in its paper look, then `fin`.
    void imprimerPdf(const QString &chemin, const QPageLayout &mise, std::function<void(bool)> fin);
    // While what this returns is held, the page's own window.close() waits: a receipt that prints
    // then closes itself is printed first, as in a browser, whose print stops the page's script.
    std::shared_ptr<void> tenirPourImpression();

private:
    void finir(bool reussi);
    void fermerPourLaPage();

    QWebEngineView *vueWeb;
    std::function<void(FenetreSurgissante *, bool)> impression;
    std::function<void(bool)> finPdf;
    QString ecranAvant; // what the paper look changed in the page, to put back
    int impressionsTenues = 0;
    bool fermetureDemandee = false;
    plateforme::Vie vie;
};

class Surgissantes {
public:
    using FabriquePage = std::function<QWebEnginePage *(QObject *parent)>;
    Surgissantes(hote::SuiviVue &suivi, GuetteurGestes &guetteur, FabriquePage fabrique);
    ~Surgissantes();

    // A new window asked by a page: ours on the service's origin, the host's rule elsewhere.
    void demander(QWebEngineNewWindowRequest &demande, const QUrl &origine);
    // Every pop-up goes, before the profile its pages belong to.
    void fermerTout();
    // Told of each pop-up's view once made (its menus are the host's too).
    std::function<void(QWebEngineView *)> surNouvelleVue;

private:
    hote::SuiviVue &suivi;
    GuetteurGestes &guetteur;
    FabriquePage fabrique;
    std::vector<QPointer<FenetreSurgissante>> fenetres;
};

} // namespace portee
