#pragma once

#include "apparence/couleurs.h"
#include "plateforme/canal.h"
#include "src/accueil.h"
#include "src/ouverture.h"

#include <QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace korva {

class EcranCompte;

// Style the home declares for the status and navigation bars of platforms that have them.
// The desktop has no such bars: this is computed for those platforms and applied nowhere here.
struct StyleBarres {
    bool iconesSombresHaut;
    bool iconesSombresBas;
};
// Dark icons on a light bar, by the look's one brightness rule (`fondClair`).
StyleBarres styleBarres(QRgb haut, QRgb bas);

// Paints a grabbed picture at a changing opacity over what lies below: the outgoing screen of a
// cross-fade, or the opening overlay while it fades out. It never takes pointer input.
class Voile : public QWidget {
public:
    Voile(QPixmap image, QWidget *parent);
    void regler(qreal opacite);
    qreal opacite() const { return niveau; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap image;
    qreal niveau = 1;
};

// The home: background, the screen the state names (cross-faded by identity), and the opening
// overlay until the opening is over. It also takes the back request on the native screens.
class Accueil : public QWidget {
    Q_OBJECT
public:
    explicit Accueil(plateforme::Canal &canal, QWidget *parent = nullptr);
    ~Accueil() override;

    AccueilState &etat() { return *state; }
    // The screen of layer 2 and its identity ("compte", "ouvertureBoutique", "horsLigne",
    // "composantAbsent"), or none.
    QWidget *ecranCourant() const { return ecran; }
    QString cleCourante() const { return cle; }
    Ouverture *voileOuverture() const { return ouverture; }
    // The overlay's picture while it fades out, or none.
    Voile *voileFonduOuverture() const { return voileFondu; }
    bool fonduEnCours() const;
    QLabel *messageFlottant() const { return message; }

    // The back request: warns on the first press, closes on a second one within 2 s.
    QCoro::Task<void> retour();
    // How the application is asked to close; tests replace it.
    std::function<void()> quitter;

    static constexpr int dureeFonduMs = 380;
    static const QString texteQuitter;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *cible, QEvent *evenement) override;

private:
    void planifierConstruction();
    void construire();
    void construireEcran();
    void construireOuverture();
    void montrerMessage(const QString &texte);
    // Runs the window sync once the frame now being painted is out.
    void noterPremiereImage();
    QWidget *creerEcran(Ecran e);
    void actualiserEcran(Ecran e);
    // The missing-component notice's button: asks the host to bring the component back.
    void reparerComposant();
    bool estDescendant(QObject *objet) const;

    std::unique_ptr<AccueilState> state;
    QPointer<QWidget> ecran;
    QString cle;
    // The account form while a notice covers it (the page failed under it): it comes back as it was.
    QPointer<EcranCompte> compteGarde;
    QPointer<Voile> sortant;
    QVariantAnimation *animationSortant = nullptr;
    QPointer<Ouverture> ouverture;
    QPointer<Voile> voileFondu;
    QVariantAnimation *animationOuverture = nullptr;
    QLabel *message = nullptr;
    std::unique_ptr<plateforme::Minuterie> minuterieMessage;
    bool constructionPrevue = false;
    bool premiereImage = false;
    std::optional<Ecran> ecranTrace; // the last screen traced (KORVA_TRACE)
    std::optional<QString> noteComposant; // what the host did for the missing component, when worth saying
    plateforme::Vie vie;
};

} // namespace korva
