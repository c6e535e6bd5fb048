#!/usr/bin/env python3
# Puts one fault at a time into the host's rules (an answer inverted, a bound moved by one),
# rebuilds the host's unit tests and runs them: every fault must make some test fail.
# Usage: scripts/fautes-hote.py [build folder] [name filter]. Leaves the sources as it found them.
import subprocess, sys, os
racine = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(racine, 'build')
filtre = sys.argv[2] if len(sys.argv) > 2 else ''
M = [
 ('perm-origine', 'hote/permissions.cpp', 'if (!memeOrigine(service, origine))', 'if (memeOrigine(service, origine))'),
 ('perm-notif', 'hote/permissions.cpp', 'if (permission == Permission::notifications)\n        return DecisionPermission::accordee;', 'if (permission == Permission::notifications)\n        return DecisionPermission::refusee;'),
 ('perm-inconnue', 'hote/permissions.cpp', 'if (demandes.isEmpty())\n        return DecisionPermission::refusee;', 'if (demandes.isEmpty())\n        return DecisionPermission::accordee;'),
 ('perm-refus-retenu', 'hote/permissions.cpp', 'if (reponse == QJsonValue(false))\n            return DecisionPermission::refusee;', 'if (reponse == QJsonValue(false))\n            return DecisionPermission::accordee;'),
 ('perm-demander', 'hote/permissions.cpp', 'return toutesAccordees ? DecisionPermission::accordee : DecisionPermission::demander;', 'return toutesAccordees ? DecisionPermission::demander : DecisionPermission::accordee;'),
 ('perm-longueur', 'hote/permissions.cpp', 'cle.size() > longueurOrigineMaximale', 'cle.size() >= longueurOrigineMaximale'),
 ('perm-nombre', 'hote/permissions.cpp', 'toutes.size() >= originesRetenuesMaximum', 'toutes.size() > originesRetenuesMaximum'),
 ('perm-defaut', 'hote/permissions.cpp', 'refuser->setDefault(true);', 'autoriser->setDefault(true);'),
 ('perm-retenir-inverse', 'hote/permissions.cpp', 'retenues.insert(appareil, accordee);', 'retenues.insert(appareil, !accordee);'),
 ('hote-perm-reponse', 'hote/acces_page.cpp', 'reponse(decision == DecisionPermission::accordee);', 'reponse(decision == DecisionPermission::refusee);'),
 ('hote-perm-inverse', 'hote/acces_page.cpp', 'r(accordee && !socle.fin);', 'r(!accordee && !socle.fin);'),
 ('raccourcis-carte', 'hote/hote.cpp', 'socle.presence.siteAffiche() && socle.vue != nullptr && dialogues.vide()', 'socle.presence.siteAffiche() && socle.vue != nullptr'),
 ('raccourcis-ecrans', 'hote/hote.cpp', 'socle.presence.siteAffiche() && socle.vue != nullptr && dialogues.vide()', 'socle.vue != nullptr && dialogues.vide()'),
 ('premiere-image-une-fois', 'hote/fenetre.cpp', 'if (!premiereImage && evenement->type() == QEvent::Expose', 'if (evenement->type() == QEvent::Expose'),
 ('premiere-image-exposee', 'hote/fenetre.cpp', 'objet == windowHandle() && windowHandle()->isExposed()) {', 'objet == windowHandle()) {'),
 ('premiere-image-secours', 'hote/demarrage.cpp', 'secoursPremiereImage = socle.horloge.unique(3\'000\'000,', 'secoursPremiereImage = socle.horloge.unique(3\'000\'001,'),
 ('premiere-image-attendue', 'hote/demarrage.cpp', 'if (socle.fenetre->premiereImageFaite()) {', 'if (true) {'),
 ('telechargements-lignes', 'hote/telechargements.cpp', 'int(lignes.size()) >= lignesMaximum', 'int(lignes.size()) > lignesMaximum'),
 ('telechargements-simultanes', 'hote/telechargements.cpp', 'if (enCours >= telechargementsSimultanesMaximum) {', 'if (enCours > telechargementsSimultanesMaximum) {'),
 ('telechargements-numero', 'hote/telechargements.cpp', 'for (int n = 1; n <= numerotationMaximum; ++n) {', 'for (int n = 1; n < numerotationMaximum; ++n) {'),
 ('requete-compte-ailleurs', 'hote/requetes.h', 'return !cheminDeCompte(adresse) && !compteEnRoute;', 'return !compteEnRoute;'),
 ('requete-en-route', 'hote/requetes.h', 'return !cheminDeCompte(adresse) && !compteEnRoute;', 'return !cheminDeCompte(adresse);'),
 ('requete-sans-corps', 'hote/requetes.h', 'return methode == "GET" || methode == "HEAD" || methode == "OPTIONS";', 'return methode == "GET" || methode == "HEAD" || methode == "OPTIONS" || methode == "POST";'),
 ('rendu-maximum', 'hote/chargement_page.cpp', 'rendusMortsDeSuite >= rendusMortsMaximum)\n        argument', 'rendusMortsDeSuite > rendusMortsMaximum)\n        argument'),
 ('rendu-delai', 'hote/chargement_page.cpp', 'premierUs << std::min(morts - 1, 3)', 'premierUs << std::min(morts - 1, 2)'),
 ('rendu-stabilite', 'hote/chargement_page.cpp', "constexpr qint64 delaiStabiliteUs = 30'000'000;", "constexpr qint64 delaiStabiliteUs = 29'000'000;"),
 ('theme-premiere-image', 'hote/couleur_titre.cpp', 'changer(couleurDeTitre(socle.themeClair()));', 'changer(couleurDeTitre(false));'),
 ('theme-defaut', 'contrat/canal_fenetre.h', 'inline constexpr bool clairParDefaut = true;', 'inline constexpr bool clairParDefaut = false;'),
 ('impression-geste', 'hote/garde_dialogues.cpp', '(!gesteRecent && !sansQuestion)', '(false && !sansQuestion)'),
 ('impression-seconde', 'hote/garde_dialogues.cpp', 'maintenant - derniere < intervalleUs', 'maintenant - derniere < intervalleUs - 1'),
 ('impression-retenu-ignore', 'hote/impression/impressions.cpp', 'garde.decider(gesteRecent, retenu && retenu->sansQuestion)', 'garde.decider(gesteRecent, false)'),
 ('impression-retenu-cadence', 'hote/garde_dialogues.cpp', 'if (maintenant - derniere < intervalleUs || (!gesteRecent && !sansQuestion))', 'if ((maintenant - derniere < intervalleUs && !sansQuestion) || (!gesteRecent && !sansQuestion))'),
 ('impression-copies', 'hote/impression/choix.cpp', 'n > copiesMaximum)', 'n > copiesMaximum + 1)'),
 ('impression-nom', 'hote/impression/choix.cpp', 'if (texte.size() > maximum)', 'if (texte.size() > maximum + 1)'),
 ('recherche-ecrans', 'hote/hote.cpp', 'recherche.activer(actifs);', 'recherche.activer(socle.vue != nullptr);'),
 ('recherche-f3-fermee', 'hote/recherche_page.cpp', 'suivant->setEnabled(false);\n    precedent->setEnabled(false);', ''),
 ('recherche-arret', 'hote/recherche_page.cpp', 'socle.vue->arreterRecherche();', ';'),
 ('recherche-document', 'hote/hote.cpp', 'recherche.fermer();\n        chargement.commence();', 'chargement.commence();'),
 ('recherche-couverte', 'hote/hote.cpp', 'if (!visible)\n            recherche.fermer();', 'if (false)\n            recherche.fermer();'),
 ('impression-suivi-duree', 'hote/impression/impressions.h', 'dureeSuiviUs = 30\'000\'000;', 'dureeSuiviUs = 31\'000\'000;'),
 ('impression-suivi-intervalle', 'hote/impression/impressions.h', 'intervalleSuiviUs = 1\'000\'000;', 'intervalleSuiviUs = 999\'999;'),
 ('impression-suivi-arrete', 'hote/impression/travail.cpp', 'case travailArrete:\n        return {Issue::refuse,', 'case travailArrete:\n        return {Issue::fini,'),
 ('impression-suivi-imprimante-arretee', 'hote/impression/travail.cpp', 'if (faits.etatImprimante == imprimanteArretee)', 'if (false)'),
 ('impression-suivi-dernier', 'hote/impression/travail.cpp', 'if (dernier && enErreur(faits.raisonsImprimante))', 'if (enErreur(faits.raisonsImprimante))'),
 ('impression-suivi-avertissement', 'hote/impression/travail.cpp', 'r.endsWith(QLatin1String("-warning")) ||', ''),
 ('impression-suivi-oublie', 'hote/impression/travail.cpp', 'if (!faits.imprimanteConnue)\n            return {Issue::refuse,', 'if (faits.imprimanteConnue)\n            return {Issue::refuse,'),
 ('impression-suivi-message', 'hote/impression/travail.cpp', 'constexpr qsizetype longueurMessageMaximale = 120;', 'constexpr qsizetype longueurMessageMaximale = 1200;'),
 ('impression-suivi-retirer', 'hote/impression/impressions.cpp', 'if (constat.retirer) {', 'if (false) {'),
 ('impression-suivi-garder', 'hote/impression/impressions.cpp', 'suivi->document = std::exchange(document, QString());', 'QFile::remove(document);\n            suivi->document = std::exchange(document, QString());'),
 ('impression-suivi-meme-document', 'hote/impression/impressions.cpp', 'if (!document.isEmpty())\n        return envoyer(choix, cible, sansCarte);', 'if (false)\n        return envoyer(choix, cible, sansCarte);'),
 ('impression-suivi-attendre', 'hote/impression/impressions.cpp', 'if (!occupe) {\n        occupe = true;\n        terminer();', 'if (true) {\n        occupe = true;\n        terminer();'),
 ('impression-suivi-fermer', 'hote/impression/impressions.cpp', 'dossierDocuments = std::move(dossier);', 'dossier->setAutoRemove(false);\n        dossierDocuments = std::move(dossier);'),
 ('impression-pdf-garde', 'hote/impression/impressions.cpp', 'if (chemin.isEmpty() || !QFile::copy(document, chemin))\n            return demander(echec);', 'if (chemin.isEmpty() || !QFile::copy(document, chemin))\n            return terminer();'),
 ('impression-surgissante-fenetre', 'hote/impression/impressions.cpp', 'QWidget *parent = depuisSurgissante() ? origine.fenetre.data() : ctx.fenetre;\n    if (!parent)', 'QWidget *parent = ctx.fenetre;\n    if (!parent)'),
 ('impression-surgissante-fermee', 'hote/impression/impressions.cpp', 'if (*repondue)\n            return;', 'if (true)\n            return;'),
 ('impression-hors-fil', 'hote/impression/impressions.cpp', 'if (!ctx.spouleur->bloquant()) {', 'if (true) {'),
 ('impression-suivi-annuler', 'hote/impression/impressions.cpp', 'if (!document.isEmpty())\n        QFile::remove(std::exchange(document, QString()));', 'if (false)\n        QFile::remove(std::exchange(document, QString()));'),
]
# KORVA_FAUTES_CIBLES (names separated by spaces) runs fewer of them.
cibles = os.environ.get('KORVA_FAUTES_CIBLES', '').split() or ['tests_permissions', 'tests_hote', 'tests_bureau', 'tests_requetes', 'tests_impression']
env = dict(os.environ, QT_QPA_PLATFORM='offscreen', DISPLAY='')
# This one races a worker thread on a busy machine and says nothing of a rule.
sansCourse = '--gtest_filter=-*ChargementDuComposant*'
survivants = []
for nom, fichier, avant, apres in M:
    if filtre and filtre not in nom:
        continue
    chemin = os.path.join(racine, fichier)
    texte = open(chemin).read()
    if avant not in texte:
        print(f'{nom}: NOT FOUND'); survivants.append(nom + ' (not found)'); continue
    open(chemin, 'w').write(texte.replace(avant, apres, 1))
    try:
        b = subprocess.run(['ninja', '-C', build] + cibles, capture_output=True, text=True)
        if b.returncode != 0:
            print(f'{nom}: build failed'); print(b.stdout[-2000:]); survivants.append(nom + ' (build)'); continue
        echecs = []
        for c in cibles:
            r = subprocess.run([os.path.join(build, 'tests', 'hote', c), sansCourse], capture_output=True, text=True, env=env, timeout=600)
            if r.returncode != 0:
                echecs += [l.strip() for l in r.stdout.splitlines() if l.startswith('[  FAILED  ]') and '.' in l]
        print(f'{nom}: {"caught by " + ", ".join(sorted(set(echecs))[:3]) if echecs else "SURVIVED"}', flush=True)
        if not echecs:
            survivants.append(nom)
    finally:
        open(chemin, 'w').write(texte)
subprocess.run(['ninja', '-C', build] + cibles, capture_output=True)
print('survivors:', survivants)
