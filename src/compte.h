#pragma once

#include "apparence/palette.h"
#include "plateforme/horloge.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVariantAnimation;

namespace korva {

class LogoKorvaLune;
class EcranCompte;
class TexteSimple;

namespace compte {
class BlocTelPays;
class BoiteErreur;
class BoutonEnvoi;
class BoutonIcone;
class BoutonTheme;
class Carte;
class ChampEtiquete;
class ChoixPays;
class Entete;
class EntreeCarte;
class LigneBascule;
class LigneIcone;
class Marque;
class Onglets;
class Saisie;
class Scene;
struct Decoration;
} // namespace compte

// Hands the form to the home; completes with the error text to show, or none on success.
using Envoi = std::function<QCoro::Task<std::optional<QString>>(bool inscription, QVariantMap formulaire)>;

// The countries offered, in this order; each is shown and sent as its own text.
inline const QStringList listePays{
    QStringLiteral("Côte d'Ivoire"), QStringLiteral("Sénégal"),  QStringLiteral("Mali"),
    QStringLiteral("Burkina Faso"),  QStringLiteral("Bénin"),    QStringLiteral("Togo"),
    QStringLiteral("Niger"),         QStringLiteral("Guinée"),   QStringLiteral("Ghana"),
    QStringLiteral("Nigeria"),       QStringLiteral("Cameroun"), QStringLiteral("Gabon"),
    QStringLiteral("Congo"),         QStringLiteral("RD Congo"), QStringLiteral("Autre")};

// The mutable side of the account screen. It lives as long as its screen, across rebuilds and
// theme changes; every change goes through reconstruire(), which builds the widgets afresh from
// these fields and the screen's current inputs.
class EcranCompteState : public QObject {
    Q_OBJECT
public:
    explicit EcranCompteState(EcranCompte &ecran);
    ~EcranCompteState() override;

    enum class ToucheAction { suivant, termine };
    enum class Clavier { texte, telephone };
    enum class Majuscules { mots };

    struct OptionsChamp {
        std::optional<QString> aide{};
        bool cache = false;
        Clavier clavier = Clavier::texte;
        compte::Saisie *focus = nullptr;
        std::optional<Majuscules> majuscules{};
        QWidget *suffixe = nullptr;
        std::function<void()> valider{};
    };
    struct OptionsDecoration {
        QString indice{};
        QWidget *suffixe = nullptr;
    };

    // The fields, in the order the screen was designed with. In Qt a line edit is at once the
    // text controller and the focus handle; the screen's widget tree owns and releases them.
    bool inscription;
    QPointer<compte::Saisie> nom;
    QPointer<compte::Saisie> tel;
    QPointer<compte::Saisie> code;
    QPointer<compte::Saisie> focusCode;
    QString pays = listePays.first();
    bool codeVisible = false;
    bool envoiEnCours = false;
    std::optional<QString> messageErreur;

    // Switches between sign-up (true) and log-in (false); nothing happens during a submission.
    void changerMode(bool mode);
    // Validates and submits the form; completes when the answer has been shown.
    QCoro::Task<void> valider();

    // Builds the whole screen for the present state.
    void reconstruire();

    // The build steps, each for the palette in force.
    void barreHaut(const Palette &palette);
    void carte(const Palette &palette);
    void onglets(const Palette &palette);
    void champ(const Palette &palette, ToucheAction action, const QStringList &indicesRemplissage,
               compte::Saisie *controleur, const QString &icone, const QString &indice, const QString &libelle,
               OptionsChamp options);
    compte::Decoration decoration(const Palette &palette, const QString &icone, OptionsDecoration options);
    void libelle(const Palette &palette, TexteSimple *etiquette, const QString &texte);
    void choixPays(const Palette &palette);

    // Places every widget for the present size; `animer` lets the card's height glide to its new
    // content instead of jumping.
    void disposer(bool animer);
    void lancerEntree();
    bool entreeLancee() const { return entreeFaite; }

private:
    friend class EcranCompte;
    void creer();
    void retirerFocus();
    void placerScene();
    void allerAuChampSuivant(QWidget *depuis);
    void appliquerTheme(const Palette &palette);

    EcranCompte &ecran;
    bool entreeFaite = false;
    const Palette *paletteTheme = nullptr;

    // Top bar.
    QWidget *barre = nullptr;
    LogoKorvaLune *logo = nullptr;
    compte::Marque *marque = nullptr;
    compte::BoutonTheme *boutonTheme = nullptr;
    // Scrolling area and card.
    QScrollArea *defilement = nullptr;
    compte::Scene *scene = nullptr;
    compte::Carte *carteCompte = nullptr;
    TexteSimple *pied = nullptr;
    compte::EntreeCarte *entree = nullptr;
    QVariantAnimation *animationEntree = nullptr;
    compte::Onglets *barreOnglets = nullptr;
    compte::Entete *entete = nullptr;
    compte::ChampEtiquete *champNom = nullptr;
    compte::ChampEtiquete *champTel = nullptr;
    compte::ChampEtiquete *champPays = nullptr;
    compte::ChampEtiquete *champCode = nullptr;
    compte::BlocTelPays *blocTelPays = nullptr;
    compte::ChoixPays *listeDeroulante = nullptr;
    compte::BoutonIcone *boutonCode = nullptr;
    compte::BoiteErreur *boiteErreur = nullptr;
    compte::BoutonEnvoi *boutonEnvoi = nullptr;
    compte::LigneIcone *ligneOffre = nullptr;
    compte::LigneBascule *ligneBascule = nullptr;
};

// The sign-up and log-in screen. The home creates it once and hands it new inputs with
// reconstruire(); its state (texts typed, mode, submission) survives every rebuild.
class EcranCompte : public QWidget {
    Q_OBJECT
public:
    EcranCompte(const Palette &palette, bool inscription, std::optional<QString> nomBoutique, Envoi envoyer,
                std::function<void()> basculerTheme, plateforme::Horloge &horloge, QWidget *parent = nullptr);
    ~EcranCompte() override;

    // New inputs, same state.
    void reconstruire(const Palette &palette, Envoi envoyer, std::function<void()> basculerTheme);

    const Palette &paletteEnVigueur() const { return *paletteCourante; }
    EcranCompteState &etat() { return *state; }
    const EcranCompteState &etat() const { return *state; }

    static constexpr int hauteurBarre = 60;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class EcranCompteState;

    const Palette *paletteCourante;
    bool inscriptionDemandee;
    std::optional<QString> nomBoutique;
    Envoi envoyer;
    std::function<void()> basculerTheme;
    plateforme::Horloge &horloge;
    QPixmap fond;                       // background and dot grid, redrawn only on resize or theme
    const Palette *paletteFond = nullptr;
    std::unique_ptr<EcranCompteState> state;
};

} // namespace korva
