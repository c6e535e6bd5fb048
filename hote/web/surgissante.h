#pragma once

// The windows a page of the service opens on its own origin (a receipt, an invoice, a print
// preview): ours, in the same profile, so the user is signed in there too.

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPrinter;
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
    // `impressionAdmise` says whether the page's own window.print() may open the print dialog now.
    FenetreSurgissante(QWebEnginePage *page, QWidget *parent, std::function<bool()> impressionAdmise);
    QWebEngineView *vue() const { return vueWeb; }
    void imprimer();

private:
    QWebEngineView *vueWeb;
    std::function<bool()> impressionAdmise;
    std::unique_ptr<QPrinter> imprimante;
    bool impressionEnCours = false;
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
