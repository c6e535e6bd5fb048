/*
 * Builds two notice screens, one for a lost internet connection and one for an absent component,
 * on a single shared frame. Each screen turns its arguments into a Cadre::Entrees;
 * Cadre::appliquer pushes those values and the palette into the widgets of a ColonneCadre, and
 * Cadre::disposer then sizes that column inside a scroll area. Later changes go through
 * reconstruire, which refills the same widgets instead of creating new ones. Palettes are kept by
 * address, so a palette must outlive the screens that show it.
 */
#include "src/ecrans.h"
#include "src/composant_absent.h"

#include "apparence/couleurs.h"
#include "apparence/texte.h"
#include "apparence/typo.h"
#include "src/ecrans_elements.h"
#include "src/logo.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace korva {

// The small disc over the logo's bottom-right corner, holding the notice's icon.
class Pastille : public QWidget {
public:
    explicit Pastille(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(Cadre::taillePastille, Cadre::taillePastille);
        // The disc overlaps the logo, so mouse events pass through it to whatever lies underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("pastille"));
    }

    void definir(const Palette &palette, const QString &icone)
    {
        // Palettes are compared by address: editing the same Palette object in place would not
        // trigger a repaint here, while passing another object does.
        if (couleurs == &palette && glyphe == icone)
            return;
        couleurs = &palette;
        glyphe = icone;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Nothing is drawn until definir has supplied a palette.
        if (!couleurs)
            return;
        QPainter peintre(this);
        peintre.setRenderHint(QPainter::Antialiasing);
        // The 3 px ring in the background colour lies inside the 34 px disc and cuts it off
        // from the logo.
        constexpr qreal anneau = 3;
        // A pen straddles the path it strokes, so the path is inset by half the ring: for a 34 px
        // widget the ellipse is 31 px across, the ring's outer edge touches the widget's edge, and
        // 28 px of fill stay visible.
        const QRectF disque = QRectF(rect()).adjusted(anneau / 2, anneau / 2, -anneau / 2, -anneau / 2);
        peintre.setPen(QPen(QColor::fromRgba(couleurs->fond), anneau));
        peintre.setBrush(QColor::fromRgba(couleurs->surfaceDouce));
        peintre.drawEllipse(disque);
        peintre.setPen(accentVif(*couleurs));
        peintre.setFont(policeIcones(17));
        peintre.drawText(QRectF(rect()), Qt::AlignCenter, glyphe);
    }

private:
    const Palette *couleurs = nullptr;
    QString glyphe;
};

// The notice's column, laid out by hand so that every gap is exact, centred in whatever height
// the scroll area gives it.
class ColonneCadre : public QWidget {
public:
    explicit ColonneCadre(QWidget *parent) : QWidget(parent)
    {
        logo = new LogoKorvaLune(true, Cadre::tailleLogo, this);
        pastille = new Pastille(this);
        pastille->raise();
        titre = new TexteSimple(this);
        titre->setObjectName(QStringLiteral("titre"));
        explication = new TexteSimple(this);
        explication->setObjectName(QStringLiteral("explication"));
        bouton = new BoutonPrincipal(this);
        bouton->setObjectName(QStringLiteral("bouton"));
        roue = new Roue(22, 2.4, this);
        roue->setObjectName(QStringLiteral("roue"));
        note = new TexteSimple(this);
        note->setObjectName(QStringLiteral("note"));
    }

    // Leaves margeCote on both sides and stops growing at largeurMaximale; a window narrower than
    // the two margins gives 0 rather than a negative width.
    int largeurColonne(int largeur) const { return qMax(0, qMin(Cadre::largeurMaximale, largeur - 2 * Cadre::margeCote)); }

    // Must add up the same heights and gaps that disposer walks through, or the centring and the
    // scroll range go wrong. The action slot counts hauteurAction whether the button or the wheel
    // is showing, so swapping them does not move the texts above.
    qreal hauteurContenu(int largeur) const
    {
        const int l = largeurColonne(largeur);
        qreal h = Cadre::tailleLogo + ecartTitre + titre->hauteurPour(l) + ecartExplication
            + explication->hauteurPour(l) + ecartAction + hauteurAction;
        // isHidden, not isVisible: the latter is also false while the window itself has not been
        // shown, which would leave the note out of the first layout.
        if (!note->isHidden())
            h += ecartNote + note->hauteurPour(l);
        return h;
    }

    // Rounds the content up before adding both margins, so 400.3 px of content counts as 401 and
    // disposer still finds at least margeHaut above and below it.
    int hauteurPour(int largeur) const { return int(std::ceil(hauteurContenu(largeur))) + 2 * Cadre::margeHaut; }

    // Places everything for the column's current size. Texts, button label and note visibility
    // must be set beforehand, because the positions are derived from them.
    void disposer()
    {
        const int l = largeurColonne(width());
        const int x = (width() - l) / 2;
        const int milieu = width() / 2;
        // Centres the content, but never higher than margeHaut: 400 px of content in a 600 px
        // column starts at 100. Flooring gives the logo a whole pixel to start on.
        qreal y = std::floor(qMax<qreal>(Cadre::margeHaut, (height() - hauteurContenu(width())) / 2));

        logo->move(milieu - Cadre::tailleLogo / 2, int(y));
        // Offset that puts the disc's right and bottom edges debordPastille beyond the logo's. The
        // disc is the logo's sibling, not its child, so the logo's rectangle does not clip that
        // overhang.
        const int bord = Cadre::tailleLogo + Cadre::debordPastille - Cadre::taillePastille;
        pastille->move(logo->x() + bord, logo->y() + bord);
        y += Cadre::tailleLogo + ecartTitre;

        // Rounds only the geometry and keeps y exact, so rounding errors do not add up down the
        // column. A title 26.4 px high at y = 170 gets a 27 px box, and the explanation starts at
        // 170 + 26.4 + 12 = 208.4, drawn at 208.
        const auto placer = [&](TexteSimple *texte) {
            const qreal h = texte->hauteurPour(l);
            texte->setGeometry(x, int(std::round(y)), l, int(std::ceil(h)));
            y += h;
        };
        placer(titre);
        y += ecartExplication;
        placer(explication);
        y += ecartAction;

        const QSize b = bouton->sizeHint();
        bouton->setGeometry(milieu - b.width() / 2, int(std::round(y)), b.width(), hauteurAction);
        // The wheel shares the button's slot and is centred in its height: one 22 px high would
        // sit 13 px below the slot's top.
        roue->move(milieu - roue->width() / 2, int(std::round(y + (hauteurAction - roue->height()) / 2.0)));
        y += hauteurAction + ecartNote;
        placer(note);
    }

    LogoKorvaLune *logo;
    Pastille *pastille;
    TexteSimple *titre;
    TexteSimple *explication;
    BoutonPrincipal *bouton;
    Roue *roue;
    TexteSimple *note;

    static constexpr qreal ecartTitre = 30;
    static constexpr qreal ecartExplication = 12;
    static constexpr qreal ecartAction = 28;
    static constexpr int hauteurAction = 48;
    static constexpr qreal ecartNote = 14;

protected:
    void resizeEvent(QResizeEvent *) override { disposer(); }
};

// ---------------------------------------------------------------------------------------------
Cadre::Cadre(const Palette &palette, Entrees entrees, QWidget *parent)
    : QWidget(parent), couleurs(&palette), courantes(std::move(entrees))
{
    defilement = new QScrollArea(this);
    defilement->setFrameShape(QFrame::NoFrame);
    defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    defilement->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    defilement->setFocusPolicy(Qt::NoFocus);
    // The column is sized by Cadre::disposer; letting the scroll area resize it too would compete
    // with that.
    defilement->setWidgetResizable(false);
    // The background is ours: the scroll area and its viewport stay transparent.
    defilement->setAutoFillBackground(false);
    defilement->viewport()->setAutoFillBackground(false);
    colonne = new ColonneCadre(defilement);
    defilement->setWidget(colonne);
    colonne->setAutoFillBackground(false); // setWidget turned it on
    // The filters go in once colonne is set, since eventFilter and the disposer it calls both use
    // it.
    defilement->viewport()->installEventFilter(this);
    colonne->bouton->installEventFilter(this);

    auto *mise = new QVBoxLayout(this);
    mise->setContentsMargins(0, 0, 0, 0);
    mise->addWidget(defilement);

    // Connected once for the widget's lifetime: the action is looked up at each click, so
    // reconstruire can replace it without reconnecting. Nothing of this object is touched after
    // the call.
    QObject::connect(colonne->bouton, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may well rebuild this notice and replace it.
        const auto action = courantes.action;
        if (action)
            action();
    });
    appliquer();
}

Cadre::~Cadre() = default;

void Cadre::reconstruire(const Palette &palette, Entrees entrees)
{
    couleurs = &palette;
    courantes = std::move(entrees);
    appliquer();
    // The children are refreshed by appliquer, but the background is painted by this widget and
    // needs its own repaint.
    update();
}

// Sets contents and visibility first and lays out last, because the column's height depends on the
// wrapped texts and on whether the note is hidden.
void Cadre::appliquer()
{
    const Palette &p = *couleurs;
    colonne->logo->definir(p.clair, 1, 1, 1, 1);
    colonne->pastille->definir(p, courantes.icone);
    colonne->titre->definir(courantes.titre, policeTexte(22, 800, -0.3), couleur(p.texte), 0, Qt::AlignHCenter);
    colonne->explication->definir(courantes.explication, policeTexte(15), couleur(p.texteSecondaire), 1.5,
                                   Qt::AlignHCenter);

    // A missing label means work is in progress: the wheel takes the button's place, so exactly
    // one of the two is shown.
    const bool bouton = courantes.libelleBouton.has_value();
    colonne->bouton->definir(courantes.iconeBouton, courantes.libelleBouton.value_or(QString()),
                             QColor::fromRgba(p.primaire), QColor::fromRgba(p.surPrimaire));
    colonne->bouton->setVisible(bouton);
    colonne->roue->definirCouleur(accentVif(p));
    colonne->roue->setVisible(!bouton);

    colonne->note->definir(courantes.note.value_or(QString()), policeTexte(12.5), couleur(p.texteDiscret), 0,
                           Qt::AlignHCenter);
    colonne->note->setVisible(courantes.note.has_value());

    // A quiet scroll bar in the notice's own colours, rather than the platform's light one.
    if (couleursBarre != couleurs) {
        couleursBarre = couleurs;
        // QColor::name() yields #rrggbb, so any transparency in these palette colours is dropped.
        const auto nom = [](QRgb c) { return QColor::fromRgba(c).name(); };
        defilement->verticalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:vertical { background: transparent; width: 12px; margin: 4px 3px 4px 3px; }"
                           "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
                           "QScrollBar::handle:vertical:hover { background: %2; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                .arg(nom(p.bordure), nom(p.texteDiscret)));
    }
    disposer();
}

void Cadre::disposer()
{
    // Without a layout in the column, its size follows the viewport's width and the content's
    // height; the scroll bar appears when that height is more than the window can show.
    const QSize vue = defilement->viewport()->size();
    // A 600 px viewport with a column needing 520 gives 600 and no scrolling; one needing 700
    // gives 700, with 100 px to scroll. If the scroll bar then narrows the viewport, its Resize
    // event brings us back here to wrap the texts again.
    const QSize taille(vue.width(), qMax(vue.height(), colonne->hauteurPour(vue.width())));
    if (colonne->size() != taille)
        colonne->resize(taille);
    else
        colonne->disposer();
}

bool Cadre::eventFilter(QObject *objet, QEvent *event)
{
    if (objet == defilement->viewport() && event->type() == QEvent::Resize)
        disposer();
    // Tabbing to the button from outside the scroll area scrolls it into view as well; the
    // window gaining focus leaves the notice shown from its top.
    if (objet == colonne->bouton && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason raison = static_cast<QFocusEvent *>(event)->reason();
        if (raison == Qt::TabFocusReason || raison == Qt::BacktabFocusReason || raison == Qt::ShortcutFocusReason)
            defilement->ensureWidgetVisible(colonne->bouton, 0, Cadre::margeHaut);
    }
    // The events are only observed: they still reach the viewport and the button.
    return QWidget::eventFilter(objet, event);
}

void Cadre::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    peintre.fillRect(rect(), QColor::fromRgba(couleurs->fond));
}

// ---------------------------------------------------------------------------------------------
namespace {
// Makes the frame fill the whole screen widget, without margins, so that its background colour
// covers everything.
QWidget *remplir(QWidget *ecran, Cadre *cadre)
{
    auto *mise = new QVBoxLayout(ecran);
    mise->setContentsMargins(0, 0, 0, 0);
    mise->addWidget(cadre);
    return ecran;
}
} // namespace

// Called from the constructor's initialiser list while contenu is not yet set, so it must work
// from its arguments alone.
Cadre::Entrees EcranHorsLigne::entrees(bool rechargementEnCours, bool pageLente, bool relanceManuelle,
                                       std::function<void()> reessayer)
{
    Cadre::Entrees e;
    e.icone = icone::wifiBarre;
    e.iconeBouton = icone::actualiser;
    e.titre = QStringLiteral("Pas de connexion internet");
    e.explication = QStringLiteral(
        "Cette page a besoin d’internet. Votre boutique, elle, s’ouvre aussi sans réseau dès qu’elle a été "
        "ouverte une fois avec internet sur cet appareil. Vérifiez le Wi-Fi ou les données mobiles.");
    // While a reload runs there is no label, hence a wheel instead of the button; the action is
    // still stored but cannot be clicked.
    if (!rechargementEnCours)
        e.libelleBouton = QStringLiteral("Réessayer");
    e.action = std::move(reessayer);
    // The first true flag wins: a reload hides the slow-page message, which in turn hides the
    // manual-retry one. With pageLente and relanceManuelle both true and no reload, the note says
    // the page is still loading and the button stays available.
    if (rechargementEnCours)
        e.note = QStringLiteral("Nouvel essai…");
    else if (pageLente)
        e.note = QStringLiteral("La page continue de se charger…");
    else if (relanceManuelle)
        e.note = QStringLiteral("La page s’est arrêtée plusieurs fois de suite : réessayez quand vous voulez");
    else
        e.note = QStringLiteral("Nouvel essai automatique toutes les quelques secondes");
    return e;
}

EcranHorsLigne::EcranHorsLigne(bool rechargementEnCours, bool pageLente, bool relanceManuelle,
                               std::function<void()> reessayer, const Palette &palette, QWidget *parent)
    : QWidget(parent),
      contenu(new Cadre(palette, entrees(rechargementEnCours, pageLente, relanceManuelle, std::move(reessayer)), this))
{
    remplir(this, contenu);
}

void EcranHorsLigne::reconstruire(bool rechargementEnCours, bool pageLente, bool relanceManuelle,
                                  std::function<void()> reessayer, const Palette &palette)
{
    contenu->reconstruire(palette, entrees(rechargementEnCours, pageLente, relanceManuelle, std::move(reessayer)));
}

Cadre::Entrees EcranComposantAbsent::entrees(std::function<void()> installer, std::optional<QString> note)
{
    const NoticeComposant notice = noticeComposant();
    Cadre::Entrees e;
    e.icone = icone::puzzle;
    e.iconeBouton = icone::telecharger;
    e.titre = notice.titre;
    e.explication = notice.explication;
    e.libelleBouton = notice.libelleBouton;
    e.action = std::move(installer);
    // Passed on as it is: without a value the note is hidden and the column loses its height plus
    // the 14 px gap above it.
    e.note = std::move(note);
    return e;
}

EcranComposantAbsent::EcranComposantAbsent(std::function<void()> installer, const Palette &palette, QWidget *parent)
    : QWidget(parent), contenu(new Cadre(palette, entrees(std::move(installer)), this))
{
    remplir(this, contenu);
}

void EcranComposantAbsent::reconstruire(std::function<void()> installer, const Palette &palette,
                                        std::optional<QString> note)
{
    contenu->reconstruire(palette, entrees(std::move(installer), std::move(note)));
}

} // namespace korva
