#include "src/accueil_vue.h"

#include "apparence/typo.h"
#include "contrat/canal_fenetre.h"
#include "plateforme/courbes.h"
#include "plateforme/trace.h"
#include "src/composant_absent.h"
#include "src/compte.h"
#include "src/ecrans.h"
#include "src/ouverture.h"
#include "src/preferences.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>
#include <cstdio>

namespace korva {

namespace {

const QString texteConnexionLente = QStringLiteral("Connexion lente… on continue d’essayer");
const QString texteOuvertureBoutique = QStringLiteral("Ouverture de votre boutique…");

QString cleDe(Ecran e)
{
    switch (e) {
    case Ecran::compte:
        return QStringLiteral("compte");
    case Ecran::ouvertureBoutique:
        return QStringLiteral("ouvertureBoutique");
    case Ecran::horsLigne:
        return QStringLiteral("horsLigne");
    case Ecran::composantAbsent:
        return QStringLiteral("composantAbsent");
    case Ecran::ouverture:
    case Ecran::boutique:
        break;
    }
    return {};
}

using plateforme::tracer;

QString nomTrace(Ecran e)
{
    switch (e) {
    case Ecran::ouverture:
        return QStringLiteral("ouverture");
    case Ecran::boutique:
        return QStringLiteral("boutique");
    default:
        return cleDe(e);
    }
}

// The account screen's failure message is the program's or the server's text, never the form's.
QCoro::Task<std::optional<QString>> envoyerEtTracer(AccueilState *s, bool inscription, QVariantMap formulaire)
{
    std::optional<QString> reponse = co_await s->envoyerCompte(inscription, std::move(formulaire));
    if (reponse)
        tracer(QStringLiteral("erreur-compte ") + *reponse);
    co_return reponse;
}

Envoi envoiDe(AccueilState *s)
{
    return [s](bool inscription, QVariantMap formulaire) { return envoyerEtTracer(s, inscription, std::move(formulaire)); };
}

} // namespace

StyleBarres styleBarres(QRgb haut, QRgb bas) { return {fondClair(haut), fondClair(bas)}; }

Voile::Voile(QPixmap image, QWidget *parent) : QWidget(parent), image(std::move(image))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void Voile::regler(qreal opacite)
{
    if (opacite == niveau)
        return;
    niveau = opacite;
    update();
}

void Voile::paintEvent(QPaintEvent *)
{
    if (niveau <= 0)
        return;
    QPainter p(this);
    p.setOpacity(niveau);
    p.drawPixmap(rect(), image);
}

const QString Accueil::texteQuitter = QStringLiteral("Appuyez encore sur Retour pour quitter KorvaLune");

Accueil::Accueil(plateforme::Canal &canal, QWidget *parent)
    : QWidget(parent), quitter([] { QCoreApplication::quit(); }), state(std::make_unique<AccueilState>(canal))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click on bare ground takes the focus off a field; Tab only stops on the screens' controls.
    setFocusPolicy(Qt::ClickFocus);
    state->reconstruire = [this] { planifierConstruction(); };

    message = new QLabel(this);
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(Qt::AlignCenter);
    message->setFont(policeTexte(14, 500));
    message->setStyleSheet(QStringLiteral("QLabel{background:rgba(15,30,58,235);color:white;border-radius:10px;padding:12px 18px;}"));
    message->setAttribute(Qt::WA_TransparentForMouseEvents);
    message->hide();

    // The overlay is created with the home, so its intro runs from the home's creation.
    ouverture = new Ouverture(state->palette(), false, false, std::nullopt, this);
    ouverture->setAttribute(Qt::WA_TransparentForMouseEvents);
    ouverture->setGeometry(rect());
    ouverture->show();
    qApp->installEventFilter(this);
    construire();
}

Accueil::~Accueil()
{
    qApp->removeEventFilter(this);
    // The screens hold callbacks into the state: they go before it.
    delete sortant;
    delete ecran;
    delete voileFondu;
    delete ouverture;
    state->dispose();
}

bool Accueil::fonduEnCours() const { return sortant != nullptr; }

void Accueil::planifierConstruction()
{
    // The rebuild happens at the next frame, after the update step that asked for it has ended.
    if (constructionPrevue)
        return;
    constructionPrevue = true;
    QTimer::singleShot(0, this, [this] {
        constructionPrevue = false;
        construire();
    });
}

void Accueil::construire()
{
    update(); // the background follows the palette
    construireEcran();
    construireOuverture();
    // Bottom to top: the screen, the outgoing picture, the opening overlay, the floating message.
    for (QWidget *w : {static_cast<QWidget *>(sortant.data()), static_cast<QWidget *>(ouverture.data()),
                       static_cast<QWidget *>(voileFondu.data()), static_cast<QWidget *>(message)})
        if (w)
            w->raise();
}

QWidget *Accueil::creerEcran(Ecran e)
{
    const Palette &palette = state->palette();
    AccueilState *s = state.get();
    switch (e) {
    case Ecran::compte: {
        if (EcranCompte *garde = std::exchange(compteGarde, nullptr)) {
            // The form the user left for a notice, with all they typed and chose.
            tracer(garde->etat().inscription ? QStringLiteral("mode inscription") : QStringLiteral("mode connexion"));
            garde->reconstruire(palette, envoiDe(s), [s] { s->basculerTheme(); });
            return garde;
        }
        const auto nom = Preferences::lire(contrat::cle::derniereBoutique);
        tracer(nom ? QStringLiteral("mode connexion") : QStringLiteral("mode inscription"));
        return new EcranCompte(palette, !nom.has_value(), nom, envoiDe(s), [s] { s->basculerTheme(); }, s->horloge(),
                               this);
    }
    case Ecran::ouvertureBoutique:
        return new Ouverture(palette, true, true, texteOuvertureBoutique, this);
    case Ecran::horsLigne:
        return new EcranHorsLigne(s->site->rechargement, s->site->enEchec && !s->site->reseauAbsent,
                                  s->site->relanceManuelle,
                                  [s] { s->site->recharger(); }, palette, this);
    case Ecran::composantAbsent:
        return new EcranComposantAbsent([this] { reparerComposant(); }, palette, this);
    case Ecran::ouverture:
    case Ecran::boutique:
        break;
    }
    return nullptr;
}

void Accueil::reparerComposant()
{
    [](QPointer<Accueil> accueil, SiteWindows &site) -> QCoro::Task<void> {
        const NoticeComposant notice = noticeComposant();
        QVariant reponse;
        try {
            reponse = co_await site.demanderAuHote(notice.methode, notice.argument);
        } catch (const plateforme::ErreurAppel &) {
            // The host could not: nothing more to say.
        } catch (const plateforme::ErreurSansGestionnaire &) {
            // A host without the method has nothing to say either.
        }
        // The home may be gone by now, and its page model with it.
        if (!accueil)
            co_return;
        accueil->noteComposant = noteApresReparation(reponse);
        accueil->planifierConstruction();
    }(this, *state->site);
}

void Accueil::actualiserEcran(Ecran e)
{
    const Palette &palette = state->palette();
    AccueilState *s = state.get();
    if (auto *compte = qobject_cast<EcranCompte *>(ecran.data()))
        compte->reconstruire(palette, envoiDe(s), [s] { s->basculerTheme(); });
    else if (auto *attente = qobject_cast<Ouverture *>(ecran.data()))
        attente->reconstruire(palette, true, texteOuvertureBoutique);
    else if (auto *horsLigne = qobject_cast<EcranHorsLigne *>(ecran.data()))
        horsLigne->reconstruire(s->site->rechargement, s->site->enEchec && !s->site->reseauAbsent,
                                s->site->relanceManuelle,
                                [s] { s->site->recharger(); }, palette);
    else if (auto *absent = qobject_cast<EcranComposantAbsent *>(ecran.data()))
        absent->reconstruire([this] { reparerComposant(); }, palette, noteComposant);
    Q_UNUSED(e);
}

void Accueil::construireEcran()
{
    const Ecran e = state->ecran();
    if (ecranTrace != e) {
        ecranTrace = e;
        tracer(QStringLiteral("ecran ") + nomTrace(e));
    }
    const QString nouvelle = cleDe(e);
    if (nouvelle.isEmpty()) {
        // No screen of our own: the layer goes at once, without a fade; the shop is shown, so a
        // form kept for later is done with.
        delete sortant;
        delete ecran;
        delete compteGarde;
        cle.clear();
        return;
    }
    if (ecran && nouvelle == cle) {
        actualiserEcran(e);
        return;
    }
    const bool avecFondu = ecran != nullptr;
    QPixmap image;
    if (avecFondu)
        image = ecran->grab();
    const bool focaliser = ecran && ecran->isAncestorOf(QApplication::focusWidget());
    if (auto *compte = qobject_cast<EcranCompte *>(ecran.data()); compte && e != Ecran::ouvertureBoutique) {
        // A fault's notice takes the form's place for a while: the form waits, hidden, as it is.
        delete compteGarde;
        compteGarde = compte;
        compte->hide();
        ecran = nullptr;
    }
    delete ecran;
    delete sortant;
    cle = nouvelle;
    ecran = creerEcran(e);
    ecran->setGeometry(rect());
    ecran->show();
    ecran->lower();
    if (focaliser || !QApplication::focusWidget())
        ecran->setFocus();
    if (!avecFondu)
        return;
    // The outgoing picture over the live incoming screen, from opaque to transparent: both
    // screens are opaque, so this is the linear cross-fade of the two.
    sortant = new Voile(image, this);
    sortant->setGeometry(rect());
    sortant->show();
    animationSortant = new QVariantAnimation(sortant);
    animationSortant->setDuration(dureeFonduMs);
    animationSortant->setStartValue(1.0);
    animationSortant->setEndValue(0.0);
    QPointer<Voile> voile = sortant;
    connect(animationSortant, &QVariantAnimation::valueChanged, sortant, [voile](const QVariant &v) {
        if (voile)
            voile->regler(v.toReal());
    });
    connect(animationSortant, &QVariantAnimation::finished, sortant, [voile] {
        if (voile)
            voile->deleteLater();
    });
    animationSortant->start();
}

void Accueil::construireOuverture()
{
    if (state->ouvertureFinie) {
        delete ouverture;
        delete voileFondu;
        return;
    }
    if (!ouverture)
        return;
    const Site &site = *state->site;
    const bool enAttente = !state->introTerminee ? false : (!site.pagePrete ? true : !state->phaseConnue());
    std::optional<QString> texte;
    if (state->attenteLongue && !site.pagePrete)
        texte = texteConnexionLente;
    ouverture->reconstruire(state->palette(), enAttente, texte);
    if (state->fonduLance && !voileFondu) {
        // From now on the overlay lets pointer input through and fades out along ease-out.
        voileFondu = new Voile(ouverture->grab(), this);
        voileFondu->setGeometry(rect());
        voileFondu->show();
        ouverture->hide();
        animationOuverture = new QVariantAnimation(voileFondu);
        animationOuverture->setDuration(dureeFonduMs);
        animationOuverture->setStartValue(1.0);
        animationOuverture->setEndValue(0.0);
        QEasingCurve courbe;
        courbe.setCustomType(plateforme::courbes::easeOut);
        animationOuverture->setEasingCurve(courbe);
        QPointer<Voile> voile = voileFondu;
        connect(animationOuverture, &QVariantAnimation::valueChanged, voileFondu, [voile](const QVariant &v) {
            if (voile)
                voile->regler(v.toReal());
        });
        animationOuverture->start();
    }
}

void Accueil::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(state->palette().fond));
}

void Accueil::noterPremiereImage()
{
    premiereImage = true;
    auto temoin = vie.temoin();
    QTimer::singleShot(0, this, [this, temoin] {
        if (plateforme::vivant(temoin))
            state->apresPremiereImage();
    });
}

void Accueil::resizeEvent(QResizeEvent *)
{
    for (QWidget *w : {static_cast<QWidget *>(ecran.data()), static_cast<QWidget *>(sortant.data()),
                       static_cast<QWidget *>(ouverture.data()), static_cast<QWidget *>(voileFondu.data())})
        if (w)
            w->setGeometry(rect());
    if (message->isVisible())
        montrerMessage(message->text());
}

bool Accueil::estDescendant(QObject *objet) const
{
    for (QObject *o = objet; o; o = o->parent())
        if (o == this)
            return true;
    return false;
}

bool Accueil::eventFilter(QObject *cible, QEvent *evenement)
{
    // The opaque opening overlay spares the home its own paint in the first frame: a paint
    // anywhere in the home marks that frame.
    if (!premiereImage && evenement->type() == QEvent::Paint && cible->isWidgetType() && estDescendant(cible))
        noterPremiereImage();
    // Back belongs to our screens only; over the shop the web view has the keys and the page
    // keeps its own history.
    bool arriere = false;
    if (evenement->type() == QEvent::KeyPress) {
        auto *touche = static_cast<QKeyEvent *>(evenement);
        arriere = touche->key() == Qt::Key_Back ||
                  (touche->key() == Qt::Key_Left && touche->modifiers() == Qt::AltModifier);
    } else if (evenement->type() == QEvent::MouseButtonPress) {
        arriere = static_cast<QMouseEvent *>(evenement)->button() == Qt::BackButton;
    }
    if (arriere && cible->isWidgetType() && estDescendant(cible) && isVisible()) {
        retour();
        return true;
    }
    return QWidget::eventFilter(cible, evenement);
}

QCoro::Task<void> Accueil::retour()
{
    auto temoin = vie.temoin();
    const Ecran e = state->ecran();
    if (e == Ecran::boutique || e == Ecran::horsLigne) {
        const bool recule = co_await state->site->reculer();
        if (!plateforme::vivant(temoin) || recule)
            co_return;
    }
    const qint64 maintenant = state->horloge().maintenant();
    if (!state->dernierRetour || maintenant - *state->dernierRetour >= 2'000'000) {
        state->dernierRetour = maintenant;
        if (state->monte())
            montrerMessage(texteQuitter);
        co_return;
    }
    quitter();
}

void Accueil::montrerMessage(const QString &texte)
{
    message->setText(texte);
    message->adjustSize();
    const QSize taille = message->sizeHint();
    message->setGeometry((width() - taille.width()) / 2, height() - taille.height() - 24, taille.width(), taille.height());
    message->show();
    message->raise();
    auto temoin = vie.temoin();
    minuterieMessage = state->horloge().unique(plateforme::secondes(2), [this, temoin] {
        if (plateforme::vivant(temoin))
            message->hide();
    });
}

} // namespace korva
