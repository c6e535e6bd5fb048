/*
 * Names, places and shows downloads. commencer() turns a proposed name into a free path in the
 * folder, or records a refusal, and adds or reuses a row; reprendre(), avancer(), arreter() and
 * terminer() then find that row by number and act only while it is under way. Each of them redraws
 * the row with mettreAJour(), and a start, refusal or end also goes through apresChangement(),
 * which shows the panel and starts the hiding countdown once nothing is running. The disk space
 * and start rate checks stand apart from the panel.
 */
#include "hote/telechargements.h"

#include "apparence/couleurs.h"
#include "apparence/palette.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace hote {

namespace {

constexpr int octetsMaximum = 200; // a file name is 255 bytes at most; room is left for " (12)"
// Counted in UTF-16 units with the dot: ".csv" is 4.
constexpr int extensionMaximum = 12;
// A target for clearing finished rows, not a limit on running ones.
constexpr int lignesMaximum = 4;
const QString nomDeSecours = QStringLiteral("telechargement");

// "ventes.csv" → {"ventes", ".csv"}; a name with no real extension keeps it all as its base.
std::pair<QString, QString> separer(const QString &nom)
{
    const qsizetype point = nom.lastIndexOf(QLatin1Char('.'));
    // No dot, or only a leading one, means no extension. Neither does a long tail: in "ventes.2024
    // version finale" it takes 20 units, over 12, so the whole name is the base.
    if (point <= 0 || nom.size() - point > extensionMaximum)
        return {nom, QString()};
    return {nom.left(point), nom.mid(point)};
}

QString entreGuillemets(const QString &nom)
{
    // French quotes hold their text with no-break spaces.
    return QStringLiteral("«\u00A0%1\u00A0»").arg(nom);
}

QString refus(const QString &nom, const QString &raison)
{
    // Both texts go in with a single arg() call, so a "%2" inside the name stays as text.
    return QStringLiteral("%1 n’est pas téléchargé\u00A0: %2.").arg(entreGuillemets(nom), raison);
}

// "12 Ko", "3,4 Mo": the units French speakers read.
QString tailleLisible(qint64 octets)
{
    const QLocale francais(QLocale::French);
    // Rounded to the nearest Ko and never below 1: 1536 bytes gives (1536 + 512) / 1024 = 2, and 0
    // bytes still reads as 1.
    if (octets < 1024 * 1024)
        return QStringLiteral("%1\u00A0Ko").arg(std::max<qint64>(1, (octets + 512) / 1024));
    return QStringLiteral("%1\u00A0Mo").arg(francais.toString(double(octets) / (1024.0 * 1024.0), 'f', 1));
}

// exists() follows links and says no for one whose target is missing, hence the separate link
// test. `reserves` holds paths promised to other downloads, whether or not a file is there yet.
bool pris(const QString &chemin, const QSet<QString> &reserves)
{
    const QFileInfo info(chemin);
    return reserves.contains(chemin) || info.exists() || info.isSymLink();
}

} // namespace

// Turns a proposed name into a bare file name: folders cut off, characters filtered, ends trimmed,
// then the length limited. An input with nothing left after that gets the fallback name.
QString nomDeFichierSur(const QString &propose)
{
    QString nom = propose;
    // Both separators count on every platform: "..\docs/ventes.csv" becomes "ventes.csv".
    const qsizetype separateur = std::max(nom.lastIndexOf(QLatin1Char('/')), nom.lastIndexOf(QLatin1Char('\\')));
    if (separateur >= 0)
        nom = nom.mid(separateur + 1);
    QString propre;
    propre.reserve(nom.size());
    for (qsizetype i = 0; i < nom.size(); ++i) {
        const QChar c = nom.at(i);
        // A valid surrogate pair is copied whole and the index moves past its second half, so only
        // unpaired halves reach the test below.
        if (c.isHighSurrogate() && i + 1 < nom.size() && nom.at(i + 1).isLowSurrogate()) {
            propre += c;
            propre += nom.at(++i);
            continue;
        }
        // Control characters, direction overrides that disguise an extension, broken pairs.
        if (c.isSurrogate() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        // Characters that some file systems refuse become underscores: "12:30" gives "12_30".
        propre += QStringLiteral("<>:\"|?*").contains(c) ? QChar(u'_') : c;
    }
    // Trimming has to come after the filter, since dropping a control character can leave a dot or
    // a space at either end.
    nom = propre.trimmed();
    // A leading dot hides the file; trailing dots and spaces are dropped by some systems.
    while (!nom.isEmpty() && (nom.front() == u'.' || nom.front().isSpace()))
        nom.remove(0, 1);
    while (!nom.isEmpty() && (nom.back() == u'.' || nom.back().isSpace()))
        nom.chop(1);
    if (nom.isEmpty())
        return nomDeSecours;
    // Only the base is shortened, so the file keeps its type. The limit is in UTF-8 bytes: 150 "é"
    // with ".pdf" make 304 bytes, and the base is cut to 98 "é", 196 + 4 = 200. A surrogate pair
    // is removed as one.
    auto [base, extension] = separer(nom);
    while (!base.isEmpty() && (base + extension).toUtf8().size() > octetsMaximum)
        base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
    // The cut may have left a space just before the extension.
    base = base.trimmed();
    return base.isEmpty() ? nomDeSecours + extension : base + extension;
}

// Gives the name itself if it is free, else the first free numbered form: with "ventes.csv" and
// "ventes (1).csv" taken, "ventes (2).csv". An empty result means every number up to the maximum
// is taken. Nothing is created here, so callers pass the paths already promised in `reserves`.
QString cheminLibre(const QString &dossier, const QString &nom, const QSet<QString> &reserves)
{
    const QDir d(dossier);
    QString chemin = d.absoluteFilePath(nom);
    if (!pris(chemin, reserves))
        return chemin;
    const auto [base, extension] = separer(nom);
    for (int n = 1; n <= numerotationMaximum; ++n) {
        chemin = d.absoluteFilePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension));
        if (!pris(chemin, reserves))
            return chemin;
    }
    return QString();
}

EspaceDisque espaceDisque(const QString &dossier)
{
    // The folder is made at the first download: until then its parent's disk is the one.
    QDir d(dossier.isEmpty() ? QDir::homePath() : dossier);
    while (!d.exists() && !d.isRoot() && d.cdUp()) {
    }
    const QStorageInfo disque(d.absolutePath());
    if (!disque.isValid() || !disque.isReady())
        return {};
    // The space available to this user, which can be less than all the free space on the disk.
    return {disque.bytesAvailable(), disque.bytesTotal()};
}

qint64 reserveDisque(const EspaceDisque &espace)
{
    // The larger of a fixed minimum and a percentage of the disk. Dividing before multiplying
    // keeps the product from overflowing and ignores at most 99 bytes of the total. A negative
    // total counts as zero.
    return std::max(reserveDisqueMinimum, std::max<qint64>(espace.total, 0) / 100 * reserveDisquePourcent);
}

bool placeSuffisante(const EspaceDisque &espace, qint64 aEcrire)
{
    // A disk that could not be measured does not block the download.
    if (espace.libre < 0 || espace.total <= 0)
        return true;
    // The reserve must remain after the write, and exactly the reserve is enough. An unknown size,
    // given as a negative number, counts as nothing to write.
    return espace.libre - std::max<qint64>(aEcrire, 0) >= reserveDisque(espace);
}

// A sliding window over past starts. With a maximum of 2 and a window of 1000, starts at 0 and 400
// leave no room at 999; at 1000 the first expires and one more may start. This only asks: the
// start counts once noter() is called.
bool CadenceTelechargements::libre()
{
    const qint64 maintenant = horloge.maintenant();
    // Starts are appended in clock order, so the expired ones are all at the front.
    while (!debuts.empty() && maintenant - debuts.front() >= fenetreUs)
        debuts.pop_front();
    return int(debuts.size()) < maximum;
}

void CadenceTelechargements::noter() { debuts.push_back(horloge.maintenant()); }

bool documentOuvrable(const QString &chemin)
{
    // What the desktop opens these with shows them; it never runs them.
    static const QStringList documents = {
        QStringLiteral("pdf"), QStringLiteral("csv"),  QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ods"),
        QStringLiteral("odt"), QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("txt"), QStringLiteral("png"),
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
    };
    // Only the part after the last dot counts: "ventes.csv.sh" is judged as "sh" and is not
    // opened.
    const QString extension = QFileInfo(chemin).suffix();
    return !extension.isEmpty() && documents.contains(extension, Qt::CaseInsensitive);
}

// One download: its state and the widgets showing it. `widget` is a child of the panel and the
// parent of the label, bar and buttons, so deleting it removes them too.
struct PanneauTelechargements::Ligne {
    quint32 numero = 0;
    QString nom;
    // Empty when the download was refused before getting a place.
    QString chemin;
    Etat etat = Etat::enCours;
    bool retenu = false; // waits for the user's answer
    QString raison; // why it was refused, said in place of the plain failure
    qint64 recus = 0;
    // Zero or less means the size is unknown.
    qint64 total = -1;
    QWidget *widget = nullptr;
    QLabel *texte = nullptr;
    QProgressBar *barre = nullptr;
    QPushButton *ouvrir = nullptr;
    QPushButton *dossier = nullptr;
};

PanneauTelechargements::PanneauTelechargements(plateforme::Horloge &horloge, QString dossier, qint64 delaiMasquageUs,
                                               QWidget *parent)
    : QFrame(parent), horloge(horloge), dossier(std::move(dossier)), delaiMasquageUs(delaiMasquageUs)
{
    setObjectName(QStringLiteral("panneauTelechargements"));
    // A dark floating card, read the same over a light or a dark page, like the program's messages.
    setAttribute(Qt::WA_StyledBackground);
    const korva::CouleursFlottantes &c = korva::couleursFlottantes;
    const auto css = korva::pourFeuilleDeStyle;
    setStyleSheet(
        QStringLiteral(
            "#panneauTelechargements{background:%1;border:1px solid %2;border-radius:12px;}"
            "#panneauTelechargements QLabel{color:%3;}"
            "#panneauTelechargements QPushButton{color:%3;background:%4;border:1px solid transparent;"
            "border-radius:8px;padding:5px 12px;}"
            "#panneauTelechargements QPushButton:hover{background:%5;}"
            "#panneauTelechargements QPushButton:focus,#panneauTelechargements QToolButton:focus{border:1px solid %6;}"
            "#panneauTelechargements QToolButton{color:%3;background:transparent;border:1px solid transparent;"
            "border-radius:6px;padding:2px 6px;}")
            .arg(css(c.fond), css(c.bordure), css(c.texte), css(c.bouton), css(c.boutonSurvol), css(c.focus)));
    setAccessibleName(QStringLiteral("Téléchargements"));
    auto *rangee = new QHBoxLayout(this);
    rangee->setContentsMargins(12, 8, 8, 8);
    colonne = new QVBoxLayout;
    colonne->setSpacing(8);
    rangee->addLayout(colonne, 1);
    fermer = new QToolButton(this);
    fermer->setText(QStringLiteral("×"));
    fermer->setToolTip(QStringLiteral("Fermer"));
    fermer->setAccessibleName(QStringLiteral("Fermer"));
    fermer->setAutoRaise(true);
    fermer->setFocusPolicy(Qt::TabFocus);
    rangee->addWidget(fermer, 0, Qt::AlignTop);
    QObject::connect(fermer, &QToolButton::clicked, this, [this] { masquer(); });
    // Hidden until the first download or refusal; apresChangement() shows it.
    hide();
}

// Defined here because destroying the rows needs the complete Ligne type.
PanneauTelechargements::~PanneauTelechargements() = default;

PanneauTelechargements::Ligne *PanneauTelechargements::trouver(quint32 numero)
{
    // Shares the const search. Dropping const is legitimate, as this overload is called on a
    // non-const panel.
    return const_cast<Ligne *>(std::as_const(*this).trouver(numero));
}

const PanneauTelechargements::Ligne *PanneauTelechargements::trouver(quint32 numero) const
{
    for (const auto &ligne : lignes)
        if (ligne->numero == numero)
            return ligne.get();
    return nullptr;
}

bool PanneauTelechargements::enCours(quint32 numero) const
{
    const Ligne *ligne = trouver(numero);
    return ligne && ligne->etat == Etat::enCours;
}

// Does not look for a row with the same number: callers try trouver() first. The reference stays
// valid when other rows are added or removed, because each row has its own heap allocation.
PanneauTelechargements::Ligne &PanneauTelechargements::ajouter(quint32 numero, const QString &nom)
{
    // The oldest finished rows make room; rows still under way always stay.
    for (auto it = lignes.begin(); int(lignes.size()) >= lignesMaximum && it != lignes.end();) {
        if ((*it)->etat != Etat::enCours) {
            // The widget goes before its row, since its buttons' handlers hold a raw pointer to
            // that row.
            delete (*it)->widget;
            it = lignes.erase(it);
        } else {
            ++it;
        }
    }
    auto ligne = std::make_unique<Ligne>();
    ligne->numero = numero;
    ligne->nom = nom;
    ligne->widget = new QWidget(this);
    auto *rangee = new QHBoxLayout(ligne->widget);
    rangee->setContentsMargins(0, 0, 0, 0);
    auto *texteEtBarre = new QVBoxLayout;
    ligne->texte = new QLabel(ligne->widget);
    ligne->texte->setTextFormat(Qt::PlainText); // the name comes from the server
    ligne->texte->setWordWrap(true);
    ligne->barre = new QProgressBar(ligne->widget);
    ligne->barre->setTextVisible(false);
    ligne->barre->setMaximumHeight(6);
    texteEtBarre->addWidget(ligne->texte);
    texteEtBarre->addWidget(ligne->barre);
    rangee->addLayout(texteEtBarre, 1);
    ligne->ouvrir = new QPushButton(QStringLiteral("Ouvrir"), ligne->widget);
    ligne->dossier = new QPushButton(QStringLiteral("Ouvrir le dossier"), ligne->widget);
    // Reachable with Tab, but a click leaves the focus where the user was typing.
    ligne->ouvrir->setFocusPolicy(Qt::TabFocus);
    ligne->dossier->setFocusPolicy(Qt::TabFocus);
    rangee->addWidget(ligne->ouvrir);
    rangee->addWidget(ligne->dossier);
    Ligne *l = ligne.get();
    // State and path are read at the click, not when the button is made: terminer() may have
    // changed the path since.
    QObject::connect(ligne->ouvrir, &QPushButton::clicked, this, [l] {
        if (l->etat == Etat::termine && documentOuvrable(l->chemin))
            QDesktopServices::openUrl(QUrl::fromLocalFile(l->chemin));
    });
    QObject::connect(ligne->dossier, &QPushButton::clicked, this,
                     [l] { QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(l->chemin).absolutePath())); });
    colonne->addWidget(ligne->widget);
    lignes.push_back(std::move(ligne));
    return *l;
}

// Returns the path to write to, or an empty string when the download must not go ahead. A refused
// download still gets a row, so the user sees why.
QString PanneauTelechargements::commencer(quint32 numero, const QString &nomPropose, bool retenu)
{
    const QString nom = nomDeFichierSur(nomPropose);
    Ligne &ligne = trouver(numero) ? *trouver(numero) : ajouter(numero, nom);
    QSet<QString> reserves;
    int enCours = 0;
    for (const auto &autre : lignes) {
        // The row itself is left out: a new one already counts as under way by default and would
        // otherwise use up one of the places.
        if (autre->etat == Etat::enCours && autre.get() != &ligne) {
            reserves.insert(autre->chemin);
            ++enCours;
        }
    }
    ligne.nom = nom;
    ligne.chemin.clear();
    ligne.raison.clear();
    ligne.retenu = retenu;
    // Failed until a path is found. If the folder is missing or cannot be made, the row stays so
    // with no reason, and the plain failure sentence is shown.
    ligne.etat = Etat::echoue;
    static_assert(telechargementsSimultanesMaximum == 3, "the refusal says three");
    if (enCours >= telechargementsSimultanesMaximum) {
        ligne.raison = refus(nom, QStringLiteral("trois téléchargements sont déjà en cours"));
    } else if (!dossier.isEmpty() && QDir().mkpath(dossier)) {
        ligne.chemin = cheminLibre(dossier, nom, reserves);
        if (ligne.chemin.isEmpty()) {
            ligne.raison = refus(nom, QStringLiteral("trop de fichiers portent déjà ce nom"));
        } else {
            // The row shows the name really used, with its number if one was added.
            ligne.nom = QFileInfo(ligne.chemin).fileName();
            ligne.etat = Etat::enCours;
        }
    }
    mettreAJour(ligne);
    apresChangement();
    return ligne.chemin;
}

// Refuses whatever state the row is in, even one already under way.
void PanneauTelechargements::refuser(quint32 numero, const QString &nomPropose, const QString &raison)
{
    const QString nom = nomDeFichierSur(nomPropose);
    Ligne &ligne = trouver(numero) ? *trouver(numero) : ajouter(numero, nom);
    ligne.nom = nom;
    ligne.chemin.clear();
    ligne.retenu = false;
    ligne.etat = Etat::echoue;
    ligne.raison = refus(nom, raison);
    mettreAJour(ligne);
    apresChangement();
}

void PanneauTelechargements::reprendre(quint32 numero)
{
    Ligne *ligne = trouver(numero);
    // The exchange clears the waiting flag and tells whether it was set, so a second call does
    // nothing.
    if (!ligne || ligne->etat != Etat::enCours || !std::exchange(ligne->retenu, false))
        return;
    mettreAJour(*ligne);
}

// Once stopped, the row ignores later avancer() and terminer() calls, so this reason stays on
// screen.
void PanneauTelechargements::arreter(quint32 numero, const QString &raison)
{
    Ligne *ligne = trouver(numero);
    if (!ligne || ligne->etat != Etat::enCours)
        return;
    ligne->etat = Etat::echoue;
    ligne->retenu = false;
    ligne->raison = QStringLiteral("Le téléchargement de %1 est arrêté\u00A0: %2.").arg(entreGuillemets(ligne->nom), raison);
    mettreAJour(*ligne);
    apresChangement();
}

// Redraws the row without apresChangement(): progress does not bring back a panel the user has
// closed.
void PanneauTelechargements::avancer(quint32 numero, qint64 recus, qint64 total)
{
    Ligne *ligne = trouver(numero);
    if (!ligne || ligne->etat != Etat::enCours)
        return;
    ligne->recus = recus;
    ligne->total = total;
    mettreAJour(*ligne);
}

void PanneauTelechargements::terminer(quint32 numero, bool reussi, const QString &chemin)
{
    Ligne *ligne = trouver(numero);
    if (!ligne || ligne->etat != Etat::enCours)
        return;
    ligne->etat = reussi ? Etat::termine : Etat::echoue;
    // The path reported at the end replaces the planned one, and the name and the open button
    // follow it.
    if (reussi && !chemin.isEmpty()) {
        ligne->chemin = chemin;
        ligne->nom = QFileInfo(chemin).fileName();
    }
    mettreAJour(*ligne);
    apresChangement();
}

void PanneauTelechargements::mettreAJour(Ligne &ligne)
{
    const QString nom = entreGuillemets(ligne.nom);
    switch (ligne.etat) {
    case Etat::enCours:
        if (ligne.retenu) {
            ligne.texte->setText(QStringLiteral("%1 attend votre réponse…").arg(nom));
            ligne.barre->setRange(0, 0);
        } else if (ligne.total > 0) {
            // Rounded down: 1536 of 4096 bytes is 37. The clamp covers more bytes received than
            // announced.
            const int pourcent = int(std::clamp<qint64>(ligne.recus * 100 / ligne.total, 0, 100));
            ligne.texte->setText(QStringLiteral("Téléchargement de %1… %2\u00A0%").arg(nom).arg(pourcent));
            ligne.barre->setRange(0, 100);
            ligne.barre->setValue(pourcent);
        } else {
            const QString taille = ligne.recus > 0 ? QStringLiteral(" ") + tailleLisible(ligne.recus) : QString();
            ligne.texte->setText(QStringLiteral("Téléchargement de %1…%2").arg(nom, taille));
            ligne.barre->setRange(0, 0); // size unknown: the bar only says it is busy
        }
        break;
    case Etat::termine:
        ligne.texte->setText(QStringLiteral("%1 est téléchargé.").arg(nom));
        break;
    case Etat::echoue:
        ligne.texte->setText(ligne.raison.isEmpty() ? QStringLiteral("Le téléchargement de %1 a échoué.").arg(nom)
                                                    : ligne.raison);
        break;
    }
    ligne.barre->setVisible(ligne.etat == Etat::enCours);
    // A finished file of another type offers only its folder.
    ligne.ouvrir->setVisible(ligne.etat == Etat::termine && documentOuvrable(ligne.chemin));
    ligne.dossier->setVisible(ligne.etat == Etat::termine);
}

void PanneauTelechargements::apresChangement()
{
    // Each change cancels the countdown, and a new one starts only if nothing is under way: the
    // panel stays up for the full delay after the last end or refusal.
    masquage.reset();
    const bool enCours = std::any_of(lignes.begin(), lignes.end(), [](const auto &l) { return l->etat == Etat::enCours; });
    if (!enCours)
        masquage = horloge.unique(delaiMasquageUs, [this] { masquer(); });
    show();
    raise();
    if (surChangement)
        surChangement();
}

void PanneauTelechargements::masquer()
{
    masquage.reset();
    // Read first, because deleting the rows or hiding the panel can itself take the focus away.
    const bool avaitLeFocus = QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget());
    // Finished rows go with the panel; a download still under way shows it again when it ends.
    for (auto it = lignes.begin(); it != lignes.end();) {
        if ((*it)->etat != Etat::enCours) {
            delete (*it)->widget;
            it = lignes.erase(it);
        } else {
            ++it;
        }
    }
    hide();
    if (avaitLeFocus && surFocusRendu)
        surFocusRendu();
    if (surChangement)
        surChangement();
}

// These take a position in the list, not a download number, and positions shift when finished rows
// are removed. at() throws for a position out of range, a negative one included.
PanneauTelechargements::Etat PanneauTelechargements::etat(int ligne) const { return lignes.at(std::size_t(ligne))->etat; }
QString PanneauTelechargements::texte(int ligne) const { return lignes.at(std::size_t(ligne))->texte->text(); }
QString PanneauTelechargements::chemin(int ligne) const { return lignes.at(std::size_t(ligne))->chemin; }
QPushButton *PanneauTelechargements::boutonOuvrir(int ligne) const { return lignes.at(std::size_t(ligne))->ouvrir; }
QPushButton *PanneauTelechargements::boutonDossier(int ligne) const { return lignes.at(std::size_t(ligne))->dossier; }

} // namespace hote
