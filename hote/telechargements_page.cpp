/*
 * Decides whether each download the page starts may be saved, watches the disk while it runs and
 * passes its progress and end to the panel. A download enters through demande, which gives back a
 * path or an empty answer, then goes through avance and ends in termine or arreter. One nobody
 * clicked for may be held for the user's answer, and retenu then keeps its end until that answer
 * comes. The map suivis holds the disk check state of downloads under way.
 */
#include "hote/telechargements_page.h"

#include "hote/permissions.h"
#include "hote/socle.h"
#include "plateforme/trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace hote {

namespace {

using plateforme::tracer;

// A download under way looks at its disk's free space again after this many more bytes.
constexpr qint64 pasControleDisque = qint64(4) << 20;

} // namespace

TelechargementsPage::TelechargementsPage(SocleHote &socle) : socle(socle), cadence(socle.horloge) {}

PanneauTelechargements &TelechargementsPage::panneauTelechargements()
{
    // Made at the first download that gets this far, with the window as parent; liste is a
    // QPointer, so it turns null if the panel is destroyed, hence the tests on it elsewhere.
    if (!liste) {
        liste = new PanneauTelechargements(socle.horloge, socle.options.dossierTelechargements,
                                           socle.options.delaiPanneauUs, socle.fenetre.get());
        FenetreHote *f = socle.fenetre.get();
        liste->surChangement = [f] { f->placerPanneau(); };
        liste->surFocusRendu = [f] { f->rendreFocus(); };
        socle.fenetre->poserPanneau(liste);
    }
    return *liste;
}

EspaceDisque TelechargementsPage::lireEspaceDisque()
{
    const OptionsHote &options = socle.options;
    return options.espaceDisque ? options.espaceDisque(options.dossierTelechargements)
                                : espaceDisque(options.dossierTelechargements);
}

AccordTelechargement TelechargementsPage::demande(quint32 numero, const QString &nomPropose, qint64 taille)
{
    // A page out of sight saves nothing unless the user just asked for it.
    if (socle.fin || !(socle.presence.siteAffiche() || socle.gestes.gesteRecent()))
        return {};
    // Unasked, the shown page saves files only once the user agreed, asked at its first try;
    // while the question is up or after a no, its tries go without a word.
    const bool voulu = socle.gestes.admettreTelechargement();
    // A recent gesture gets a hidden page past the first test, but not past this one unless
    // admettreTelechargement accepts the download.
    if (!voulu && !socle.presence.siteAffiche())
        return {};
    const QString origine = texteOrigine(socle.adresseService);
    bool demander = false;
    if (!voulu) {
        const auto accord = automatiques.find(origine);
        // With an answer on record, only a no stops here; with none, a question already up does.
        // What remains is either agreed or the first try, and only that one is held.
        if (accord != automatiques.end() ? !accord->second : questionPosee)
            return {};
        demander = accord == automatiques.end();
    }
    PanneauTelechargements &panneau = panneauTelechargements();
    if (!cadence.libre()) {
        static_assert(CadenceTelechargements::maximum == 20, "the refusal says twenty");
        panneau.refuser(numero, nomPropose, QStringLiteral("vingt téléchargements ont déjà commencé dans la minute"));
        return {};
    }
    if (!placeSuffisante(lireEspaceDisque(), taille)) {
        panneau.refuser(numero, nomPropose, QStringLiteral("il ne resterait pas assez de place sur le disque"));
        return {};
    }
    const QString chemin = panneau.commencer(numero, nomPropose, demander);
    if (chemin.isEmpty())
        return {};
    // Counted only once the panel gave a path, so refused tries don't use up the minute's
    // allowance.
    cadence.noter();
    // A known size was just checked, so the next look comes after 4 MiB; with an unknown one, -1
    // makes the first avance look at once.
    suivis[numero] = {taille >= 0 ? 0 : -1, taille};
    if (demander)
        demanderTelechargements(numero, origine);
    return {chemin, demander};
}

void TelechargementsPage::demanderTelechargements(quint32 numero, const QString &origine)
{
    questionPosee = true;
    // Set before the question is asked, so that an end reported meanwhile is kept by termine.
    retenu = TelechargementRetenu{numero, std::nullopt, QString()};
    tracer(QStringLiteral("question telechargements"));
    auto suite = [this, temoin = socle.vie.temoin(), origine](bool accorde) {
        if (!plateforme::vivant(temoin) || socle.fin)
            return;
        questionPosee = false;
        // Recorded even if the held download is gone by now, so the origin isn't asked about
        // again.
        automatiques[origine] = accorde;
        tracer(accorde ? QStringLiteral("telechargements automatiques accordes")
                       : QStringLiteral("telechargements automatiques refuses"));
        const std::optional<TelechargementRetenu> r = std::exchange(retenu, std::nullopt);
        if (!r || !liste || !liste->enCours(r->numero))
            return;
        if (accorde) {
            liste->reprendre(r->numero);
            // The exchange above emptied retenu, so termine now passes the kept end to the panel
            // instead of storing it again.
            if (r->reussi)
                termine(r->numero, *r->reussi, r->chemin);
            else if (socle.vue)
                socle.vue->poursuivreTelechargement(r->numero, true);
            return;
        }
        // Already all in: what the page saved unasked goes.
        if (r->reussi.value_or(false) && dansLeDossierTelechargements(r->chemin))
            QFile::remove(r->chemin);
        arreter(r->numero, QStringLiteral("vous avez refusé les téléchargements automatiques"));
    };
    socle.demanderAccord(questionTelechargements(socle.adresseService), suite);
}

void TelechargementsPage::arreter(quint32 numero, const QString &raison)
{
    suivis.erase(numero);
    if (liste)
        liste->arreter(numero, raison);
    if (socle.vue)
        socle.vue->poursuivreTelechargement(numero, false);
}

void TelechargementsPage::avance(quint32 numero, qint64 recus, qint64 total)
{
    if (socle.fin || !liste)
        return;
    liste->avancer(numero, recus, total);
    // The disk is looked at once the size is known (the engine often tells it only now), then
    // every few megabytes: whatever fills it meanwhile, this download stops before it leaves
    // less than the reserve.
    const auto suivi = suivis.find(numero);
    if (suivi == suivis.end())
        return;
    // A size that differs from the recorded one forces a look now, whatever the bytes received
    // since the last.
    const bool tailleApprise = total >= 0 && suivi->second.total != total;
    if (!tailleApprise && suivi->second.recus >= 0 && recus - suivi->second.recus < pasControleDisque)
        return;
    suivi->second = {recus, total};
    // Only the bytes still to come count: 10 MiB received of 50 asks room for 40. With an unknown
    // total it asks for 0, which tests the reserve alone. arreter erases the entry, so suivi must
    // not be used after it.
    if (!placeSuffisante(lireEspaceDisque(), total > recus ? total - recus : 0))
        arreter(numero, QStringLiteral("il ne resterait pas assez de place sur le disque"));
}

bool TelechargementsPage::dansLeDossierTelechargements(const QString &chemin) const
{
    const QFileInfo fichier(chemin);
    // Only a regular file directly in the folder passes, not a link or a file in a subfolder, as
    // the caller deletes it.
    return fichier.isFile() && !fichier.isSymLink()
        && QDir(fichier.absolutePath()) == QDir(QFileInfo(socle.options.dossierTelechargements).absoluteFilePath());
}

void TelechargementsPage::termine(quint32 numero, bool reussi, const QString &chemin)
{
    // The panel still shows it as under way, which the answer's enCours test relies on.
    if (retenu && retenu->numero == numero) {
        retenu->reussi = reussi;
        retenu->chemin = chemin;
        return;
    }
    suivis.erase(numero);
    if (!socle.fin && liste)
        liste->terminer(numero, reussi, chemin);
}

} // namespace hote
