/*
 * Shows the sign-up and log-in form and runs its submission. `EcranCompte` keeps the inputs given
 * by its owner and paints the background; `EcranCompteState` creates the child widgets once, then
 * refreshes them in place. Mode, country, code visibility and submission are fields of the state,
 * and after changing one its handlers call reconstruire(), which rewrites theme, bar and card and
 * ends in disposer() for the geometry. valider() is a coroutine: it checks the texts, locks the
 * form, awaits the owner's callback and shows the error that comes back. The state reads the
 * screen's private inputs, so these must be set before it is built.
 */
#include "src/compte.h"

#include "apparence/couleurs.h"
#include "apparence/texte.h"
#include "apparence/typo.h"
#include "src/compte_carte.h"
#include "src/compte_champs.h"
#include "src/compte_elements.h"
#include "src/decorations.h"
#include "src/logo.h"

#include <QAccessible>
#include <QApplication>
#include <QEasingCurve>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QVariantAnimation>

namespace korva {

using namespace compte;

namespace {

const QString texteOffre = QStringLiteral("Essai gratuit, sans engagement.");

} // namespace

// ----- EcranCompteState ---------------------------------------------------------------------

EcranCompteState::EcranCompteState(EcranCompte &ecranCompte)
    : inscription(ecranCompte.inscriptionDemandee), ecran(ecranCompte)
{
    // Labels and colours are not set here: they arrive with the first reconstruire(), called by
    // the screen's constructor.
    creer();
}

EcranCompteState::~EcranCompteState() = default;

void EcranCompteState::creer()
{
    // Widgets are created in reading order, which is also the keyboard's order.
    barre = new QWidget(&ecran);
    barre->setObjectName(QStringLiteral("barreHaut"));
    logo = new LogoKorvaLune(ecran.paletteEnVigueur().clair, 34, barre);
    marque = new Marque(barre);
    boutonTheme = new BoutonTheme(barre);
    connect(boutonTheme, &QAbstractButton::clicked, this, [this] {
        // The toggle stays live during a submission: the theme belongs to the whole program.
        if (ecran.basculerTheme)
            ecran.basculerTheme();
    });

    defilement = new QScrollArea(&ecran);
    defilement->setObjectName(QStringLiteral("defilement"));
    defilement->setFrameShape(QFrame::NoFrame);
    defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both bars off, the wheel and ensureWidgetVisible() still scroll, and the viewport keeps
    // the full width.
    defilement->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area leaves the scene's size alone; placerScene() passes it the space available.
    defilement->setWidgetResizable(false);
    // Otherwise the scroll area would be a Tab stop of its own.
    defilement->setFocusPolicy(Qt::NoFocus);
    defilement->viewport()->setAutoFillBackground(false);
    // No on-screen keyboard on the desktop, so a drag has no keyboard to dismiss.

    carteCompte = new Carte;
    // Card and footer are made without a parent and handed to the scene, which setWidget() in turn
    // gives to the scroll area.
    pied = new TexteSimple;
    pied->setObjectName(QStringLiteral("pied"));
    scene = new Scene(carteCompte, pied);
    defilement->setWidget(scene);
    // Must follow setWidget(), which turns auto-fill on; left on, the scene would cover the
    // background painted by the screen.
    scene->setAutoFillBackground(false);
    // Only the scene is placed again here: a full disposer() would set the card's height target
    // anew.
    carteCompte->surHauteur = [this] { placerScene(); };

    barreOnglets = new Onglets(carteCompte);
    connect(barreOnglets->inscription(), &QAbstractButton::clicked, this, [this] { changerMode(true); });
    connect(barreOnglets->connexion(), &QAbstractButton::clicked, this, [this] { changerMode(false); });
    entete = new Entete(carteCompte);
    // A fresh disposer() measures the card again with what the header then holds.
    entete->surFinFondu = [this] { disposer(true); };

    auto *cadreNom = new CadreSaisie;
    champNom = new ChampEtiquete(cadreNom, carteCompte);
    champNom->setObjectName(QStringLiteral("champNom"));
    nom = cadreNom->saisie();
    nom->setObjectName(QStringLiteral("nom"));
    // The remembered name is written once, here. champ() never touches the text of an input, so
    // what the user types survives every rebuild.
    nom->setText(ecran.nomBoutique.value_or(QString()));

    auto *cadreTel = new CadreSaisie;
    champTel = new ChampEtiquete(cadreTel);
    champTel->setObjectName(QStringLiteral("champTel"));
    tel = cadreTel->saisie();
    tel->setObjectName(QStringLiteral("tel"));
    listeDeroulante = new ChoixPays;
    listeDeroulante->setObjectName(QStringLiteral("pays"));
    listeDeroulante->addItems(listePays);
    listeDeroulante->suivant = [this] { allerAuChampSuivant(listeDeroulante); };
    // `activated` fires for a choice by the user only, so the setCurrentIndex() made in
    // choixPays() does not come back here and start another rebuild.
    connect(listeDeroulante, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= listeDeroulante->count())
            return; // a choice of none keeps the country
        pays = listeDeroulante->itemText(index);
        reconstruire();
    });
    champPays = new ChampEtiquete(listeDeroulante);
    champPays->setObjectName(QStringLiteral("champPays"));
    blocTelPays = new BlocTelPays(champTel, champPays, carteCompte);

    auto *cadreCode = new CadreSaisie;
    champCode = new ChampEtiquete(cadreCode, carteCompte);
    champCode->setObjectName(QStringLiteral("champCode"));
    code = cadreCode->saisie();
    code->setObjectName(QStringLiteral("code"));
    focusCode = code;
    boutonCode = new BoutonIcone(cadreCode);
    boutonCode->setObjectName(QStringLiteral("afficherCode"));
    connect(boutonCode, &QAbstractButton::clicked, this, [this] {
        if (envoiEnCours)
            return;
        // Only the flag changes here; the rebuild derives the echo mode, the icon and the button's
        // label from it.
        codeVisible = !codeVisible;
        reconstruire();
    });

    boiteErreur = new BoiteErreur(carteCompte);
    boutonEnvoi = new BoutonEnvoi(carteCompte);
    connect(boutonEnvoi, &QAbstractButton::clicked, this, [this] { valider(); });
    ligneOffre = new LigneIcone(carteCompte);
    ligneOffre->setObjectName(QStringLiteral("ligneOffre"));
    ligneBascule = new LigneBascule(carteCompte);
    // `inscription` is read at the moment of the click, so the one link switches in both
    // directions.
    connect(ligneBascule->lien(), &QAbstractButton::clicked, this, [this] { changerMode(!inscription); });

    // Ten widgets give nine links, each tying a widget to the one before it. The chain is made
    // last because setTabOrder() needs both widgets in the same window. In log-in mode Tab passes
    // over the phone and country inputs, as they are hidden.
    QWidget *ordre[] = {boutonTheme, barreOnglets->inscription(), barreOnglets->connexion(), nom, tel,
                        listeDeroulante, code, boutonCode, boutonEnvoi, ligneBascule->lien()};
    for (std::size_t i = 1; i < std::size(ordre); ++i)
        QWidget::setTabOrder(ordre[i - 1], ordre[i]);

    // Created idle, running from 0 to 1 in 520 ms; lancerEntree() hands it to the scene on the
    // first show.
    animationEntree = new QVariantAnimation(&ecran);
    animationEntree->setObjectName(QStringLiteral("entree"));
    animationEntree->setDuration(520);
    animationEntree->setStartValue(0.0);
    animationEntree->setEndValue(1.0);
    animationEntree->setEasingCurve(QEasingCurve::OutCubic);
}

// Refreshes the existing widgets instead of making new ones, which is why typed texts outlive a
// change of mode or theme. Contents come first and disposer() last, because it measures the card's
// natural height from them.
void EcranCompteState::reconstruire()
{
    const Palette &palette = ecran.paletteEnVigueur();
    appliquerTheme(palette);
    barreHaut(palette);
    carte(palette);
    // The year is read again at every build, so a screen left open over New Year follows.
    pied->definir(QStringLiteral("© %1 KorvaLune").arg(ecran.horloge.annee()), policeTexte(12.5),
                  couleur(palette.texteDiscret), 0, Qt::AlignCenter);
    scene->definir(palette);
    disposer(true);
}

void EcranCompteState::appliquerTheme(const Palette &palette)
{
    // Themes are told apart by address, not by content: a `Palette` modified in place would not be
    // picked up here.
    if (paletteTheme == &palette)
        return;
    paletteTheme = &palette;
    // The screen's own theme: colours this screen does not name come from here.
    QPalette theme;
    // QPalette::All covers the active, inactive and disabled groups at once, so the disabled
    // colours must be set after these calls or they would be overwritten.
    const auto poser = [&theme](QPalette::ColorRole role, QColor valeur) {
        theme.setColor(QPalette::All, role, valeur);
    };
    poser(QPalette::Window, couleur(palette.fond));
    poser(QPalette::WindowText, couleur(palette.texte));
    poser(QPalette::Base, couleur(palette.champ));
    poser(QPalette::AlternateBase, couleur(palette.surfaceDouce));
    poser(QPalette::Text, couleur(palette.texte));
    poser(QPalette::PlaceholderText, couleur(palette.texteDiscret));
    poser(QPalette::Button, couleur(palette.carte));
    poser(QPalette::ButtonText, couleur(palette.texte));
    poser(QPalette::BrightText, couleur(palette.surPrimaire));
    // Selected text keeps the ordinary text colour, hence a highlight at 0.3 opacity rather than a
    // solid one.
    poser(QPalette::Highlight, avecOpacite(palette.primaire, 0.3));
    poser(QPalette::HighlightedText, couleur(palette.texte));
    poser(QPalette::Light, couleur(palette.carte));
    poser(QPalette::Midlight, couleur(palette.surfaceDouce));
    poser(QPalette::Mid, couleur(palette.bordure));
    poser(QPalette::Dark, couleur(palette.bordure));
    poser(QPalette::Shadow, ombre(palette));
    poser(QPalette::Link, couleur(palette.accentTexte));
    poser(QPalette::ToolTipBase, couleur(palette.carte));
    poser(QPalette::ToolTipText, couleur(palette.texte));
    // The inputs are disabled while a submission runs, so this fainter text is what the user sees
    // during the wait.
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        theme.setColor(QPalette::Disabled, role, avecOpacite(palette.texte, 0.6));
    theme.setColor(QPalette::Disabled, QPalette::PlaceholderText, avecOpacite(palette.texteDiscret, 0.6));
    // Set on the screen, the palette is passed down by Qt to children that have no colours of
    // their own for these roles.
    ecran.setPalette(theme);
}

void EcranCompteState::barreHaut(const Palette &palette)
{
    logo->definir(palette.clair, 1, 1, 1, 1);
    marque->definir(palette);
    boutonTheme->definir(palette);
}

// Fills the card according to `inscription`, `codeVisible`, `envoiEnCours` and `messageErreur`.
// Nothing is remembered from the previous pass, so each property that depends on one of them has
// to be written in both cases.
void EcranCompteState::carte(const Palette &palette)
{
    carteCompte->definir(palette);
    onglets(palette);
    entete->definir(inscription ? QStringLiteral("Créer ma boutique") : QStringLiteral("Bon retour"),
                    inscription ? QStringLiteral("Prêt en 1 minute. Aucune carte bancaire.")
                                : QStringLiteral("Entrez le nom de votre boutique et votre code d’accès."),
                    palette);

    champ(palette, ToucheAction::suivant, {QStringLiteral("username")}, nom, icone::boutique,
          QStringLiteral("Ex : Boutique Awa"), QStringLiteral("Nom de la boutique"),
          {.majuscules = Majuscules::mots});

    // Hidden, not cleared: a number typed before a switch to log-in is still there on the way
    // back, and valider() leaves it out of the form meanwhile.
    blocTelPays->setVisible(inscription);
    if (inscription) {
        champ(palette, ToucheAction::suivant, {QStringLiteral("telephoneNumber")}, tel, icone::telephone,
              QStringLiteral("07 00 00 00 00"), QStringLiteral("Téléphone WhatsApp"),
              {.aide = QStringLiteral("Vos clients vous joindront sur ce numéro."), .clavier = Clavier::telephone});
        choixPays(palette);
    }

    // Icon and label tell what a click would do: while the code is visible, the barred eye offers
    // to hide it.
    boutonCode->definir(codeVisible ? icone::oeilBarre : icone::oeil,
                        codeVisible ? QStringLiteral("Cacher le code") : QStringLiteral("Afficher le code"),
                        couleur(palette.texteDiscret), accentVif(palette));
    boutonCode->setEnabled(!envoiEnCours);
    // With `termine`, Enter in this input submits the form instead of moving on. The fill hint
    // changes with the mode, so a new code is told apart from an existing one.
    champ(palette, ToucheAction::termine,
          {inscription ? QStringLiteral("newPassword") : QStringLiteral("password")}, code, icone::cadenas,
          QStringLiteral("••••"), QStringLiteral("Code d’accès"),
          {.aide = inscription ? std::optional(QStringLiteral("4 caractères minimum. Gardez-le secret."))
                               : std::nullopt,
           .cache = !codeVisible,
           .focus = focusCode,
           .suffixe = boutonCode,
           .valider = [this] { valider(); }});

    // Without an error the box is merely hidden; `messageErreur` may be dereferenced only after
    // the test below.
    boiteErreur->setVisible(messageErreur.has_value());
    if (messageErreur)
        boiteErreur->definir(*messageErreur, palette);

    boutonEnvoi->definir(inscription ? QStringLiteral("Créer ma boutique") : QStringLiteral("Ouvrir ma boutique"),
                         envoiEnCours, palette);

    ligneOffre->setVisible(inscription);
    ligneOffre->definir(icone::cadeau, texteOffre, policeTexte(13.5, 600), couleur(palette.succes), 17);

    ligneBascule->definir(inscription ? QStringLiteral("Déjà une boutique ?") : QStringLiteral("Pas encore de boutique ?"),
                          inscription ? QStringLiteral("Se connecter") : QStringLiteral("Créer un compte"), palette);
    ligneBascule->lien()->setEnabled(!envoiEnCours);

    // The list is the same in both modes and keeps the hidden widgets in. Only the number beside
    // the submit button varies: 14 with an error showing, 20 without.
    carteCompte->definirElements({{barreOnglets, 0},
                                  {entete, 18},
                                  {champNom, 18},
                                  {blocTelPays, 16},
                                  {champCode, 16},
                                  {boiteErreur, 16},
                                  {boutonEnvoi, messageErreur ? 14 : 20},
                                  {ligneOffre, 14},
                                  {ligneBascule, 18}});
}

void EcranCompteState::onglets(const Palette &palette)
{
    barreOnglets->definir(palette);
    // `valeur` is the mode a tab stands for. In log-in mode `inscription` is false, so the first
    // tab compares true with false and is unselected, while the second compares false with false
    // and is selected.
    const auto onglet = [&](Onglet *cible, const QString &libelleOnglet, bool valeur) {
        cible->definir(libelleOnglet, valeur == inscription, palette);
        cible->setEnabled(!envoiEnCours);
    };
    onglet(barreOnglets->inscription(), QStringLiteral("Créer un compte"), true);
    onglet(barreOnglets->connexion(), QStringLiteral("Se connecter"), false);
}

// Configures one text input in place; name, phone and code all pass through here, the country
// through choixPays(). An option the caller omits takes its default: no help line, readable text,
// no suffix.
void EcranCompteState::champ(const Palette &palette, ToucheAction action, const QStringList &indicesRemplissage,
                             Saisie *controleur, const QString &icone, const QString &indice, const QString &texteLibelle,
                             OptionsChamp options)
{
    // The frame and the labelled field are found by climbing two parents. The casts are unchecked,
    // so `controleur` must sit directly in a `CadreSaisie`, itself directly in a `ChampEtiquete`.
    auto *cadre = static_cast<CadreSaisie *>(controleur->parentWidget());
    auto *etiquete = static_cast<ChampEtiquete *>(cadre->parentWidget());
    libelle(palette, etiquete->libelle(), texteLibelle);
    etiquete->libelle()->setBuddy(controleur); // the label names the input for screen readers too
    controleur->setAccessibleName(texteLibelle);
    // Written even when there is no help, otherwise the sign-up description of the code would
    // linger after a switch to log-in.
    controleur->setAccessibleDescription(options.aide.value_or(QString()));
    if (options.aide) {
        etiquete->aide()->definir(*options.aide, policeTexte(12.5), couleur(palette.texteDiscret));
        etiquete->aide()->show();
    } else {
        etiquete->aide()->hide();
    }
    // In Qt the line edit is its own focus handle; `focus` names it for the code input.
    Q_ASSERT(!options.focus || options.focus == controleur);
    cadre->definir(decoration(palette, icone, {.indice = indice, .suffixe = options.suffixe}));
    controleur->definirCurseur(accentVif(palette));

    // Keyboard kinds, capitals and suggestions become input method hints. Qt has no hint that
    // capitalises each word, so the shop name only leaves automatic capitals on.
    controleur->setEchoMode(options.cache ? QLineEdit::Password : QLineEdit::Normal);
    // Built from scratch on each pass, so a hint that no longer applies disappears, such as
    // ImhHiddenText once the code is shown.
    Qt::InputMethodHints indices = Qt::ImhNoPredictiveText;
    if (options.cache)
        indices |= Qt::ImhHiddenText | Qt::ImhSensitiveData;
    // Only the shop name asks for capitals; the phone and the code both receive this hint.
    if (!options.majuscules)
        indices |= Qt::ImhNoAutoUppercase;
    if (options.clavier == Clavier::telephone)
        indices |= Qt::ImhDialableCharactersOnly;
    // Has to come after setEchoMode(), which adjusts several of these hints itself and would
    // otherwise have the last word.
    controleur->setInputMethodHints(indices);
    controleur->definirToucheAction(action == ToucheAction::suivant ? Qt::EnterKeyNext : Qt::EnterKeyDone);
    // The desktop has no autofill service: the hints are kept on the input and the inputs of the
    // card make up the one group there is.
    controleur->definirIndicesRemplissage(indicesRemplissage);
    // The handler is assigned, not connected: each rebuild replaces the previous one, where
    // repeated connections would run it several times per key press.
    if (action == ToucheAction::suivant)
        controleur->surEntree = [this, controleur] { allerAuChampSuivant(controleur); };
    else
        controleur->surEntree = options.valider;
    controleur->setEnabled(!envoiEnCours);
    // Laid out last, once the label, help line and frame have their new content.
    etiquete->disposer();
}

// Shared by champ() and choixPays(), so the country list wears the same frame colours as the text
// inputs.
Decoration EcranCompteState::decoration(const Palette &palette, const QString &icone, OptionsDecoration options)
{
    return {.icone = icone,
            .indice = options.indice,
            .fond = couleur(palette.champ),
            .bordure = couleur(palette.bordure),
            .bordureFocus = accentVif(palette),
            .encreIcone = couleur(palette.texteDiscret),
            .suffixe = options.suffixe};
}

void EcranCompteState::libelle(const Palette &palette, TexteSimple *etiquette, const QString &texte)
{
    etiquette->definir(texte, policeTexte(13.5, 600), couleur(palette.texteSecondaire));
}

void EcranCompteState::choixPays(const Palette &palette)
{
    const QString texteLibelle = QStringLiteral("Pays de la boutique");
    libelle(palette, champPays->libelle(), texteLibelle);
    champPays->libelle()->setBuddy(listeDeroulante);
    listeDeroulante->setAccessibleName(texteLibelle);
    // The `pays` field decides and the list follows. findText() returns -1 for a text that is not
    // offered, and the current row then stays as it is.
    const int index = listeDeroulante->findText(pays, Qt::MatchExactly);
    if (index >= 0)
        listeDeroulante->setCurrentIndex(index);
    listeDeroulante->definir(decoration(palette, icone::globe, {}), couleur(palette.texte), couleur(palette.carte),
                             couleur(palette.texte), couleur(palette.primaire), couleur(palette.surPrimaire));
    listeDeroulante->setEnabled(!envoiEnCours);
    champPays->disposer();
}

// Sets the geometry from the outside in: bar, scroll area, card, then scene. Called after each
// rebuild, on each resize and when the entrance starts.
void EcranCompteState::disposer(bool animer)
{
    const int largeur = ecran.width();
    const int hauteur = ecran.height();
    barre->setGeometry(0, 0, largeur, EcranCompte::hauteurBarre);
    // At a width of 400 the margin is 16, so the logo starts at 16 and the brand at 16 + 34 + 10 =
    // 60. From 520 upwards the margin is 24 and the brand starts at 68.
    const int marge = largeur < 520 ? 16 : 24;
    const int milieu = EcranCompte::hauteurBarre / 2;
    logo->setGeometry(marge, milieu - 17, 34, 34);
    const QSize mot = marque->sizeHint();
    marque->setGeometry(marge + 34 + 10, milieu - mot.height() / 2, mot.width(), mot.height());
    boutonTheme->move(largeur - marge - BoutonTheme::cote, milieu - BoutonTheme::cote / 2);

    // A screen lower than the bar would give a negative height, hence the floor of 0.
    defilement->setGeometry(0, EcranCompte::hauteurBarre, largeur, std::max(0, hauteur - EcranCompte::hauteurBarre));
    // The card leaves 16 on each side and stops at 500: a screen 400 wide gives 368, one 800 wide
    // gives 500. The floor of 1 keeps the width positive on a screen narrower than 33.
    const int largeurCarte = std::max(1, std::min(500, largeur - 2 * 16));
    // The natural height is asked for at this width, so the width must be settled first.
    carteCompte->viser(carteCompte->hauteurNaturelle(largeurCarte), animer);
    placerScene();
    scene->rephotographier(); // only while the entrance paints pictures of the card
}

void EcranCompteState::placerScene()
{
    // The viewport has no frame and no scroll bar, so it is the scroll area's own size, even
    // before a hidden scroll area has laid itself out.
    scene->placer(defilement->geometry().size());
}

void EcranCompteState::lancerEntree()
{
    // Raised before anything else, so that a later showEvent() does not start the entrance again.
    entreeFaite = true;
    // No glide here: the card's height must not be moving while the entrance plays.
    disposer(false);
    scene->commencerEntree(animationEntree);
}

// Clears the focus only when it lies inside the card; the theme button, or another window, keeps
// it.
void EcranCompteState::retirerFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && carteCompte->isAncestorOf(focus))
        focus->clearFocus();
}

// The order is rebuilt at each call because it depends on the mode: after the name comes the phone
// in sign-up, but the code in log-in. The code is last, and a widget outside the list gives -1; in
// both cases nothing moves.
void EcranCompteState::allerAuChampSuivant(QWidget *depuis)
{
    QList<QWidget *> ordre{nom};
    if (inscription)
        ordre << tel << listeDeroulante;
    ordre << code;
    const qsizetype i = ordre.indexOf(depuis);
    if (i < 0 || i + 1 >= ordre.size())
        return;
    QWidget *suivant = ordre[i + 1];
    // With the Tab reason a line edit selects its text, as it does when reached with the Tab key.
    suivant->setFocus(Qt::TabFocusReason);
    // Bring the whole field into view, label and help line included, not just its caret.
    QWidget *champEntier = suivant;
    // Climbs to the enclosing `ChampEtiquete`. If none is found the pointer ends null, and the
    // input itself is scrolled to, with 16 pixels spare above and below.
    while (champEntier && !qobject_cast<ChampEtiquete *>(champEntier))
        champEntier = champEntier->parentWidget();
    defilement->ensureWidgetVisible(champEntier ? champEntier : suivant, 0, 16);
}

void EcranCompteState::changerMode(bool mode)
{
    // A click on the tab already active ends here too, so it does not wipe an error on display.
    if (envoiEnCours || mode == inscription)
        return;
    inscription = mode;
    // The error spoke of the form as it was in the mode being left.
    messageErreur.reset();
    reconstruire();
}

// A QCoro task starts at once, so the checks and the locked look are done within the click or key
// press itself. The handlers drop the returned task, and the coroutine carries on without it.
QCoro::Task<void> EcranCompteState::valider()
{
    // Stops a second submission while one is pending, whichever of the button or the Enter key
    // asks for it.
    if (envoiEnCours)
        co_return;
    // Done before the rebuild below disables the inputs, so that Qt does not pass the focus on to
    // a neighbour.
    retirerFocus();
    // The trimmed copies are what is checked and sent, while the inputs keep the text as typed. A
    // name made only of spaces therefore counts as empty.
    const QString texteNom = nom->text().trimmed();
    const QString texteCode = code->text().trimmed();
    const QString texteTel = tel->text().trimmed();

    // The first rule broken gives the message. The length is checked in sign-up only: a code of
    // "123" is refused there but is sent on in log-in.
    std::optional<QString> echec;
    if (texteNom.isEmpty() || texteCode.isEmpty())
        echec = QStringLiteral("Remplissez le nom de la boutique et le code d’accès.");
    else if (inscription && texteTel.isEmpty())
        echec = QStringLiteral("Le numéro WhatsApp est obligatoire.");
    else if (inscription && texteCode.size() < 4)
        echec = QStringLiteral("Le code d’accès doit avoir au moins 4 caractères.");
    if (echec) {
        messageErreur = echec;
        reconstruire();
        // Announced after the rebuild, when the box is visible and holds the new message for the
        // screen reader.
        QAccessibleEvent alerte(boiteErreur->texte(), QAccessible::Alert);
        QAccessible::updateAccessibility(&alerte);
        co_return;
    }

    // The callback is copied into this frame: a rebuild may hand the screen a new one while the
    // answer is awaited, and the old one must live until then.
    Envoi envoi = ecran.envoyer;
    // Without a callback the form stays editable, as the lock is set further down.
    if (!envoi)
        co_return;
    // Locked and redrawn before the await, because the event loop goes on delivering clicks and
    // keys until the answer comes.
    envoiEnCours = true;
    messageErreur.reset();
    reconstruire();

    QVariantMap formulaire;
    formulaire.insert(QStringLiteral("nom"), texteNom);
    formulaire.insert(QStringLiteral("code"), texteCode);
    // `inscription` cannot change through changerMode() before the answer, so the form and the
    // mode sent with it agree.
    if (inscription) {
        formulaire.insert(QStringLiteral("tel"), texteTel);
        formulaire.insert(QStringLiteral("pays"), pays);
    }
    // The state dies with its screen, so after the await this pointer must be tested before any
    // field is touched.
    QPointer<EcranCompte> ecranVivant(&ecran);
    const std::optional<QString> reponse = co_await envoi(inscription, formulaire);
    if (!ecranVivant)
        co_return; // the screen was removed meanwhile: the answer has nowhere to go

    // On success the platform's autofill would be told to save the form; the desktop has none.
    envoiEnCours = !reponse.has_value();
    // An error is shown and unlocks the form. No value means success and leaves `envoiEnCours`
    // true, so the form stays locked and cannot be sent twice.
    messageErreur = reponse;
    reconstruire();
    if (messageErreur) {
        QAccessibleEvent alerte(boiteErreur->texte(), QAccessible::Alert);
        QAccessible::updateAccessibility(&alerte);
    }
}

// ----- EcranCompte --------------------------------------------------------------------------

EcranCompte::EcranCompte(const Palette &palette, bool inscription, std::optional<QString> nomBoutiqueRetenu,
                         Envoi envoi, std::function<void()> bascule, plateforme::Horloge &horlogeProgramme,
                         QWidget *parent)
    : QWidget(parent), paletteCourante(&palette), inscriptionDemandee(inscription),
      nomBoutique(std::move(nomBoutiqueRetenu)), envoyer(std::move(envoi)), basculerTheme(std::move(bascule)),
      horloge(horlogeProgramme)
{
    setObjectName(QStringLiteral("ecranCompte"));
    // Qt then skips erasing the background, which obliges paintEvent() to cover the whole exposed
    // area; the pixmap does so.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Built after the members above, since its constructor reads the mode, the shop name and the
    // palette from this object.
    state = std::make_unique<EcranCompteState>(*this);
    state->reconstruire();
}

EcranCompte::~EcranCompte()
{
    // The state goes first, so no callback of a dying child reaches it.
    state.reset();
}

void EcranCompte::reconstruire(const Palette &palette, Envoi envoi, std::function<void()> bascule)
{
    // Only the address is kept: the palette must outlive its use here, up to the next call or the
    // end of the screen.
    paletteCourante = &palette;
    envoyer = std::move(envoi);
    basculerTheme = std::move(bascule);
    state->reconstruire();
    // The background needs repainting only if it was drawn with another theme; paintEvent() makes
    // the same comparison and renews the pixmap.
    if (paletteFond != paletteCourante)
        update();
}

void EcranCompte::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is measured in device pixels: 800 x 600 at a ratio of 1.5 gives 1200 x 900. A
    // resize, a theme change or a screen of another density therefore renews it.
    if (paletteFond != paletteCourante || fond.size() != size() * ratio) {
        fond = QPixmap(size() * ratio);
        // Set before the painter opens, so that drawing is done in logical points.
        fond.setDevicePixelRatio(ratio);
        QPainter peintre(&fond);
        PeintrePoints{1.0, paletteCourante}.paintSurFond(peintre, QSizeF(size()));
        paletteFond = paletteCourante;
    }
    QPainter p(this);
    const QRect zone = event->rect();
    // Copies the exposed area only. The target is in logical points and the source in device
    // pixels: at a ratio of 2, the area at (10, 20) sized 100 x 50 is read from (20, 40) sized 200
    // x 100.
    p.drawPixmap(zone, fond, QRectF(QPointF(zone.topLeft()) * ratio, QSizeF(zone.size()) * ratio).toRect());
}

// The card takes its new height at once, so it keeps up with a window being dragged.
void EcranCompte::resizeEvent(QResizeEvent *) { state->disposer(false); }

void EcranCompte::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The entrance belongs to the first show; a screen hidden and shown again appears as it was.
    if (!state->entreeLancee())
        state->lancerEntree();
}

} // namespace korva
